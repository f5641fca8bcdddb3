/*
 * Reads the listing line by line, keeping the last unindented line as the port that the indented
 * lines after it belong to; a port without connections adds no pair.
 */
#include "JackConnections.h"

#include "ShellCommand.h"

#include <sstream>

std::vector<std::pair<std::string, std::string>> JackConnections()
{
    std::vector<std::pair<std::string, std::string>> connections;
    std::istringstream listing(CommandOutput("jack_lsp -c 2> /dev/null"));
    std::string port;
    std::string text;
    while (std::getline(listing, text)) {
        if (text.empty())
            continue;
        if (text[0] != ' ' && text[0] != '\t')
            port = text;
        else
            connections.emplace_back(port, text.substr(text.find_first_not_of(" \t")));
    }
    return connections;
}
