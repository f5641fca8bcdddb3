#pragma once
// The connections of the default JACK server, as its own tool jack_lsp -c
// lists them: each port followed by the ports connected to it, so every
// connection comes twice, once from each end.

#include <string>
#include <utility>
#include <vector>

// (port, connected port), in the tool's order.
std::vector<std::pair<std::string, std::string>> JackConnections();
