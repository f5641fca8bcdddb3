#pragma once
// A parameterised suite of effect runs that loads the plug-in and calls its
// Initialize once for all its cases, as the host does at start-up.

#include "EffectRender.h"

#include <gtest/gtest.h>

template <typename Param>
class PluginSuite : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite()
    {
        plugin = new PluginLibrary();
        ASSERT_EQ(plugin->Initialize(), 0) << plugin->LastErrorText();
    }
    static void TearDownTestSuite()
    {
        delete plugin;
        plugin = nullptr;
    }

    static inline PluginLibrary* plugin = nullptr;
};
