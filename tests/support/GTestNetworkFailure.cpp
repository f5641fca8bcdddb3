/*
 * Turns a network failure into a non-fatal GoogleTest failure, so the test continues.
 */
#include "Network.h"

#include <gtest/gtest.h>

void ReportNetworkFailure(const std::wstring& text)
{
    ADD_FAILURE() << text;
}
