#pragma once
// Running programs that are not ours from a test: sox and soxi make and
// read back files, JACK's tools tell what a server holds.

#include <string>

// Runs a shell command line built by the test (paths quoted with Quoted());
// its exit status.
int RunCommand(const std::string& commandLine);
std::string Quoted(const std::string& text);
// The standard output of a command line, trailing newline removed.
std::string CommandOutput(const std::string& commandLine);
