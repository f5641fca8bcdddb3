#pragma once
// Running sox and soxi from a test: files made and read back by a program
// that is not ours.

#include <string>

// Runs a shell command line built by the test (paths quoted with Quoted());
// its exit status.
int RunCommand(const std::string& commandLine);
std::string Quoted(const std::string& text);
// The standard output of a command line, trailing newline removed.
std::string CommandOutput(const std::string& commandLine);
