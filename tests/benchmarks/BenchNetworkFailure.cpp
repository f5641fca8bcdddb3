/*
 * Prints the failure text to stderr and aborts the benchmark.
 */
#include "support/Network.h"

#include <cstdio>
#include <cstdlib>

void ReportNetworkFailure(const std::wstring& text)
{
    std::fprintf(stderr, "%ls\n", text.c_str());
    std::abort();
}
