/*
 * Hands command lines to the shell, which is why text put into one goes through Quoted first.
 */
#include "ShellCommand.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

int RunCommand(const std::string& commandLine)
{
    const int status = std::system(commandLine.c_str());
    // A command ended by a signal, or a failure of system() itself, leaves no exit status and
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // The text it's becomes 'it'\''s': the quotes close, an escaped quote follows and they
        // open again.
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

std::string CommandOutput(const std::string& commandLine)
{
    std::string out;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
