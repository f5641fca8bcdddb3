#pragma once
// The JACK driver driven directly, as a host would, for the tests that
// give it callbacks of their own.

#include "platform/asio/AsioDriver.h"

// Loads the JACK driver of the machine's list, makes buffers for its first
// output pair in blocks of 256 frames with `callbacks` and starts it. Null,
// with the step that failed reported to the test, when it cannot.
platform::asio::IAsioDriver* StartJackDriver(const platform::asio::ASIOCallbacks& callbacks);

// Releases the driver and the driver list.
void ReleaseJackDriver();
