/*
 * Takes the driver through loading, init, createBuffers and start, in that order, and gives up at
 * the first step that fails.
 */
#include "JackDriverStart.h"

#include "host/devices/AsioDriverList.h"
#include "host/devices/AsioHost.h"

#include <gtest/gtest.h>

platform::asio::IAsioDriver* StartJackDriver(const platform::asio::ASIOCallbacks& callbacks)
{
    if (!AsioLoadDriver("JACK", 0)) {
        ADD_FAILURE() << "the JACK driver does not load";
        return nullptr;
    }
    platform::asio::IAsioDriver& driver = *AsioHost::CurrentDriver();
    platform::asio::ASIOBufferInfo buffers[2] = {{0, 0, {}}, {0, 1, {}}};
    if (!driver.init(nullptr) || driver.createBuffers(buffers, 2, 256, &callbacks) != 0
        || driver.start() != 0) {
        // The driver is already loaded here, so it is released before the caller gets null and has
        // nothing left to undo.
        ADD_FAILURE() << "the JACK driver does not start";
        ReleaseJackDriver();
        return nullptr;
    }
    return &driver;
}

void ReleaseJackDriver()
{
    AsioHost::Exit();
    DeleteAsioDriverList();
}
