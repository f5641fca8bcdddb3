/*
 * Hands out the current client's render entry, testing and using one loaded pointer.
 */
#include "ActiveEngineClient.h"

std::atomic<dorve::DSPEngineClient*> activeEngineClient{nullptr};

dorve::exports::DoSample ActiveDoSample()
{
    dorve::DSPEngineClient* client = activeEngineClient.load();
    return client != nullptr ? client->api.DoSample : nullptr;
}
