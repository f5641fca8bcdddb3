// The engine client against the real engine and against two faulty stand-ins
// (fixtures/FakeEngine*.so): registration, loading, binding, the wrappers'
// texts and what is released when.

#include "client/DSPEngineClient.h"
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using dorve::DSPEngineClient;
using dorve::Exception;

// Builds the path from the program's own folder, so the tests do not depend on the working
// directory. The folder must end in a separator, because "fixtures/" is appended directly.
std::string Fixture(const char* name)
{
    return platform::ProgramFolder() + "fixtures/" + name;
}

// The text a call throws, or "(nothing thrown)".
template <typename Call>
std::wstring Thrown(Call&& call)
{
    // An exception of another type is not turned into text; it passes through and fails the test
    // that made the call.
    try {
        call();
    } catch (const Exception& e) {
        return e.text;
    }
    return L"(nothing thrown)";
}

using FakeCallsFn = void (*)(int*, int*, int*);

// A snapshot of the counters inside one loaded fake engine. The counters are statics of that
// library, so they start at 0 again once it has been unloaded and loaded anew.
struct FakeCalls {
    int initialize, stop, clear;
};

FakeCalls CallsOf(void* fake)
{
    FakeCalls calls{};
    // The handle must belong to a fake engine, because the real one is not known to export
    // FakeEngineCalls. The pointers follow the order of the fake's parameters: initialize, stop,
    // clear.
    reinterpret_cast<FakeCallsFn>(dlsym(fake, "FakeEngineCalls"))(&calls.initialize, &calls.stop,
                                                                  &calls.clear);
    return calls;
}

TEST(EngineClient, OneClientPerModule)
{
    DSPEngineClient first;
    EXPECT_EQ(DSPEngineClient::Registered(), &first);
    // The second constructor throws, so no destructor runs for that object; the registration must
    // still point at the first client afterwards.
    EXPECT_EQ(Thrown([] { DSPEngineClient second; }), DSPEngineClient::kSingleInstanceText);
    EXPECT_EQ(DSPEngineClient::Registered(), &first);
    EXPECT_EQ(first.Load(), 0);
    EXPECT_EQ(first.SetSamplingRate(48000), 0);
}

TEST(EngineClient, RegistrationEndsWithTheClient)
{
    {
        DSPEngineClient client;
    }
    // The client ended at the brace above. If its registration stayed behind, the next constructor
    // would throw the single-instance text.
    EXPECT_EQ(DSPEngineClient::Registered(), nullptr);
    DSPEngineClient next;
    EXPECT_EQ(DSPEngineClient::Registered(), &next);
}

TEST(EngineClient, MissingLibraryGivesTheLoaderCode)
{
    DSPEngineClient client(Fixture("NoSuchEngine.dll"));
    EXPECT_EQ(Thrown([&] { client.Load(); }), L"126");
    EXPECT_FALSE(client.IsLoaded());
    EXPECT_EQ(client.api.StopDSP, nullptr);
    // Nothing is bound, so a wrapper refuses instead of calling through null.
    EXPECT_EQ(Thrown([&] { client.StopDSP(); }), DSPEngineClient::kNotLoadedText);
}

TEST(EngineClient, MissingExportKeepsTheLibraryAndStopsWhatWasFound)
{
    // The test holds its own reference so the counters outlive the client's.
    void* fake = dlopen(Fixture("FakeEngineNoExport.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlopen counts references and gives one instance per library, so the calls the client makes
    // show in the counters read through this handle.
    ASSERT_NE(fake, nullptr);
    {
        DSPEngineClient client(Fixture("FakeEngineNoExport.dll"));
        // The fake leaves out GetPropIndexByIndexName, so binding ends with 127. Initialize must
        // not have been called by then, which the count of 0 below confirms.
        EXPECT_EQ(Thrown([&] { client.Load(); }), L"127");
        EXPECT_TRUE(client.IsLoaded());
        EXPECT_EQ(client.api.GetPropIndexByIndexName, nullptr);
        EXPECT_NE(client.api.StopDSP, nullptr);
        const FakeCalls before = CallsOf(fake);
        EXPECT_EQ(before.initialize, 0);
        EXPECT_EQ(before.stop, 0);
    }
    const FakeCalls after = CallsOf(fake);
    EXPECT_EQ(after.initialize, 0);
    // Destroying the client calls StopDSP and ClearCalcObjects once each through the pointers that
    // were bound, although loading never completed.
    EXPECT_EQ(after.stop, 1);
    EXPECT_EQ(after.clear, 1);
    dlclose(fake);
}

TEST(EngineClient, FailingInitializeGivesTheEngineTextAndReleasesTheLibrary)
{
    // The client is given the .dll name and opens the .so beside it; the test needs the real file
    // name for its own dlopen below.
    const std::string path = Fixture("FakeEngineInitFails.so");
    DSPEngineClient client(Fixture("FakeEngineInitFails.dll"));
    const std::wstring text = Thrown([&] { client.Load(); });
    std::wstring expected;
    // The fake offers 300 digits but writes at most bufferSize - 1 of them. 255 digits therefore
    // mean a buffer of 256 characters with its terminator, and the last digit is 4 (254 % 10).
    for (int i = 0; i < 255; ++i)
        expected += static_cast<wchar_t>(L'0' + i % 10);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(client.IsLoaded());
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, so null shows that
    // the failed Load gave up its reference.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(EngineClient, WrappersThrowTheEngineText)
{
    DSPEngineClient client;
    ASSERT_EQ(client.Load(), 0);
    ASSERT_EQ(client.SetSamplingRate(48000), 0);
    int sendClass = -1;
    ASSERT_EQ(client.api.GetClassIndexByName(L"AUDIO_SEND", &sendClass), 0);
    ASSERT_EQ(client.api.MakeCalcObject(sendClass), 0);
    // The send's input has neither a patch nor a constant.
    EXPECT_EQ(Thrown([&] { client.PrepareDSP(); }),
              L"入力属性がパッチングされていません(AUDIO_SEND)");
    // Check turns a negative result into the engine's text. No object is involved here, so the
    // parentheses stay empty, unlike the class name in the text above.
    EXPECT_EQ(Thrown([&] { client.Check(client.api.MakeCalcObject(-1)); }),
              L"インデックスが無効です()");
    // Check passes a result that is not negative straight through. Index 1 also shows that the
    // refused call above used up no index.
    EXPECT_EQ(client.Check(client.api.MakeCalcObject(sendClass)), 1);
    EXPECT_EQ(client.StopDSP(), 0);
    EXPECT_EQ(client.ClearCalcObjects(), 0);
}

TEST(EngineClient, LoadingAgainEmptiesTheEngine)
{
    DSPEngineClient client;
    ASSERT_EQ(client.Load(), 0);
    int sendClass = -1;
    ASSERT_EQ(client.api.GetClassIndexByName(L"AUDIO_SEND", &sendClass), 0);
    ASSERT_EQ(client.api.MakeCalcObject(sendClass), 0);
    ASSERT_EQ(client.api.MakeCalcObject(sendClass), 1);
    EXPECT_EQ(client.Load(), 0);
    // Indices 0 and 1 were in use before the second Load. Getting 0 again shows that the objects
    // are gone, while the class index found earlier still holds.
    EXPECT_EQ(client.api.MakeCalcObject(sendClass), 0);
}

TEST(EngineClient, LoadingAgainWhileANetworkRunsKeepsTheClientAndTheRun)
{
    DSPEngineClient client;
    ASSERT_EQ(client.Load(), 0);
    ASSERT_EQ(client.SetSamplingRate(48000), 0);
    ASSERT_EQ(client.PrepareDSP(), 0); // an empty network runs
    // The refusal comes from the engine while it runs. It must neither unbind the functions nor
    // end the run, so DoSample still answers 0 below.
    EXPECT_EQ(Thrown([&] { client.Load(); }), L"信号処理実行中はこの関数をコールできません()");
    EXPECT_TRUE(client.IsLoaded());
    float in = 0.0f, out = 0.0f;
    EXPECT_EQ(client.api.DoSample(&in, &out, 1), 0);
    EXPECT_EQ(client.StopDSP(), 0);
    EXPECT_EQ(client.Load(), 0);
}

TEST(EngineClient, ReleasingStopsAndClearsTheSharedEngine)
{
    // A second handle on the engine (as the plug-in's client holds) keeps
    // it loaded while the client goes away.
    platform::DynamicLibrary other;
    ASSERT_EQ(other.Open("DORVE.dll"), 0);
    // These pointers come from the second handle, so they can still be called after the client has
    // dropped its own.
    auto prepare = reinterpret_cast<dorve::exports::PrepareDSP>(other.Find("PrepareDSP"));
    auto makeObject = reinterpret_cast<dorve::exports::MakeCalcObject>(
        other.Find("MakeCalcObject"));
    {
        DSPEngineClient client;
        ASSERT_EQ(client.Load(), 0);
        ASSERT_EQ(client.SetSamplingRate(48000), 0);
        // The run is started past the client, yet the client's SetSamplingRate is refused: both
        // handles reach the same engine state.
        ASSERT_EQ(prepare(), 0); // an empty network runs
        EXPECT_EQ(Thrown([&] { client.SetSamplingRate(44100); }),
                  L"信号処理実行中はこの関数をコールできません()");
        // The destructor still runs at the brace below, on a client that has already been
        // released.
        client.Release();
        EXPECT_FALSE(client.IsLoaded());
    }
    // Stopped (structural calls work again) and cleared (indices from 0).
    EXPECT_EQ(makeObject(0), 0);
}

} // namespace
