// The driver list read from the machine's registrations and the host layer
// over the current driver, driven with the test driver.

#include "host/devices/AsioDriverList.h"
#include "host/devices/AsioHost.h"
#include "platform/asio/DriverFactory.h"
#include "support/TestDriverControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::asio::ASIOBufferInfo;
using platform::asio::ASIOChannelInfo;
using platform::asio::ASIODriverInfo;

// Cut to 28 bytes plus three full stops this becomes "A forty byte description for...", which is
// as long as k31Bytes. The two strings sit on either side of the longest name that is kept whole.
const std::string k40Bytes = "A forty byte description for the driver!";
const std::string k31Bytes = "Thirty-one bytes of description";

// The driver list is one object per process, so the fixture writes the registrations before each
// test and deletes the list after it. A test creates the list itself, through EnsureAsioDriverList
// or AsioLoadDriver, and then reads the registrations written here.
class AsioDriverListTest : public testing::Test {
protected:
    void SetUp() override
    {
        control.Configure({});
        // The tests rely on the positions that result: Alpha 0, Beta 1, Long1 2, Long2 3, Refuser
        // 4 and Short 5. The third value is the unit that shows up in the driver's name, so Short
        // at position 5 reports "Test Driver 5" and Long1 at position 2 reports "Test Driver 3".
        UseMachineRegistrations({
            {"Alpha", "Alpha", 1},
            {"Beta", "", 2},
            {"Long1", k40Bytes, 3},
            {"Long2", k40Bytes, 4},
            {"MissingFile", "", 10, true, "/nonexistent/driver.so"},
            {"NoClsid", "No class", -1},
            {"Refuser", "Refuser", 0xFF},
            {"Short", k31Bytes, 5},
            {"Unregistered", "", 9, false},
        });
    }
    // Deleting the list also releases a driver that a test left current, so the next test starts
    // without one.
    void TearDown() override { DeleteAsioDriverList(); }

    static std::string Name(int position)
    {
        // The list must exist before this is called.
        char name[kAsioNameBytes];
        EXPECT_EQ(TheAsioDriverList()->GetName(position, name), 0);
        return name;
    }
    // The unit of the current driver, from its name "Test Driver <unit>".
    static std::string CurrentDriverName()
    {
        // Asking for the name initialises the driver, so this is more than a query: when Init
        // fails, the driver is released and none is current afterwards.
        ASIODriverInfo info{};
        if (AsioHost::Init(&info) != 0)
            return "";
        return info.name;
    }

    TestDriverControl control;
};

TEST_F(AsioDriverListTest, ListsCompleteRegistrationsInRegistryOrder)
{
    ASSERT_TRUE(EnsureAsioDriverList());
    AsioDriverList& list = *TheAsioDriverList();
    // No clsid, no class registration and a missing file are left out.
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(Name(0), "Alpha");
    EXPECT_EQ(Name(1), "Beta"); // the key's name without a description
    // 40 bytes: the first 28 and three full stops, 31 bytes in all.
    EXPECT_EQ(Name(2), k40Bytes.substr(0, 28) + "...");
    EXPECT_EQ(Name(2).size(), 31u);
    // Long1 and Long2 have the same description, so their names cannot be told apart; only the
    // position can.
    EXPECT_EQ(Name(3), Name(2));
    EXPECT_EQ(Name(4), "Refuser");
    EXPECT_EQ(Name(5), k31Bytes); // 31 bytes fit whole

    char names[4][kAsioNameBytes];
    // With room for four of the six names, four are written and 4 is returned. With room for
    // eight, the result is the number of drivers, 6.
    EXPECT_EQ(list.GetNames(names, 4), 4);
    EXPECT_STREQ(names[1], "Beta");
    char all[8][kAsioNameBytes];
    EXPECT_EQ(list.GetNames(all, 8), 6);
    EXPECT_STREQ(all[5], k31Bytes.c_str());
}

TEST_F(AsioDriverListTest, RefusesMissingBuffersEntriesAndSecondCreation)
{
    ASSERT_TRUE(EnsureAsioDriverList());
    AsioDriverList& list = *TheAsioDriverList();
    char name[kAsioNameBytes];
    EXPECT_EQ(list.GetName(0, nullptr), kAsioNoBuffer);
    // The valid positions are 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(list.GetName(6, name), kAsioNoEntry);
    EXPECT_EQ(list.GetName(-1, name), kAsioNoEntry);
    EXPECT_EQ(list.OpenDriver(6), kAsioNoEntry);
    EXPECT_EQ(list.OpenDriver(0), 0);
    // Position 0 is already open, so a second open is refused. Closing it makes the same position
    // usable again.
    EXPECT_EQ(list.OpenDriver(0), kAsioDriverExists);
    EXPECT_EQ(list.CloseDriver(0), 0);
    EXPECT_EQ(list.OpenDriver(0), 0);
    // A driver that cannot be created gives the factory's result.
    EXPECT_EQ(list.OpenDriver(4), platform::asio::kClassNotAvailable);
}

TEST_F(AsioDriverListTest, SelectingAShortenedNameAlwaysCreatesTheFirst)
{
    const std::string shortened = k40Bytes.substr(0, 28) + "...";
    // The start position 3 is Long2 with unit 4, yet unit 3 is created. The name is looked up from
    // the front of the list, and Long1 at position 2 has the same shortened name.
    ASSERT_TRUE(AsioLoadDriver(shortened.c_str(), 3));
    EXPECT_EQ(CurrentDriverName(), "Test Driver 3");
    char current[kAsioNameBytes];
    EXPECT_TRUE(TheAsioDriverList()->GetCurrentName(current));
    EXPECT_EQ(current, shortened);
}

TEST_F(AsioDriverListTest, AFailedSelectionRestoresThePreviousDriver)
{
    ASSERT_TRUE(EnsureAsioDriverList());
    AsioDriverList& list = *TheAsioDriverList();
    ASSERT_TRUE(list.SelectDriver("Beta"));
    // Refuser is listed but cannot be created, while "Nobody" further down is not listed at all.
    // Both ways of failing must leave Beta, unit 2, as the current driver.
    EXPECT_FALSE(list.SelectDriver("Refuser"));
    EXPECT_EQ(CurrentDriverName(), "Test Driver 2");
    EXPECT_FALSE(list.SelectDriver("Nobody"));
    EXPECT_EQ(CurrentDriverName(), "Test Driver 2");
    list.ReleaseCurrent();
    char current[kAsioNameBytes];
    EXPECT_FALSE(list.GetCurrentName(current));
    // Without a current driver the call returns false and still writes an empty string, so the
    // caller's buffer holds valid text.
    EXPECT_STREQ(current, "");
    EXPECT_EQ(AsioHost::CurrentDriver(), nullptr);
}

// The list alone creates and releases drivers, so at most one exists, it is
// the one the host layer reaches, and no way out leaves one behind.
TEST_F(AsioDriverListTest, HoldsAtMostTheCurrentDriverAndReleasesItOnEveryWayOut)
{
    ASSERT_TRUE(EnsureAsioDriverList());
    AsioDriverList& list = *TheAsioDriverList();
    char current[kAsioNameBytes];
    // The steps run in this order on one list, and each starts from the state the one before it
    // left. "release twice", for example, tests a second release only because "release" stands
    // right before it. A new step must fit the state at its place.
    const struct {
        const char* step;
        void (*run)(AsioDriverList&);
        const char* currentName; // "" for none
        const char* driverName;  // what Init reports
    } steps[] = {
        {"load", [](AsioDriverList& l) { EXPECT_TRUE(l.SelectDriver("Alpha")); }, "Alpha",
         "Test Driver 1"},
        {"switch", [](AsioDriverList& l) { EXPECT_TRUE(l.SelectDriver("Beta")); }, "Beta",
         "Test Driver 2"},
        {"open another position", [](AsioDriverList& l) { EXPECT_EQ(l.OpenDriver(5), 0); },
         k31Bytes.c_str(), "Test Driver 5"},
        {"close a position that is not current",
         [](AsioDriverList& l) { EXPECT_EQ(l.CloseDriver(0), 0); }, k31Bytes.c_str(),
         "Test Driver 5"},
        {"close the current position", [](AsioDriverList& l) { EXPECT_EQ(l.CloseDriver(5), 0); },
         "", ""},
        {"release with none current", [](AsioDriverList& l) { l.ReleaseCurrent(); }, "", ""},
        {"load again", [](AsioDriverList& l) { EXPECT_TRUE(l.SelectDriver("Alpha")); }, "Alpha",
         "Test Driver 1"},
        {"release", [](AsioDriverList& l) { l.ReleaseCurrent(); }, "", ""},
        {"release twice", [](AsioDriverList& l) { l.ReleaseCurrent(); }, "", ""},
        {"exit with none current", [](AsioDriverList&) { AsioHost::Exit(); }, "", ""},
        {"fail to load", [](AsioDriverList& l) { EXPECT_FALSE(l.SelectDriver("Refuser")); }, "",
         ""},
        {"fail to open", [](AsioDriverList& l) { EXPECT_NE(l.OpenDriver(4), 0); }, "", ""},
        {"load, then exit",
         [](AsioDriverList& l) {
             EXPECT_TRUE(l.SelectDriver("Beta"));
             // Exit goes through the host layer, not the list. The checks after the step show that
             // the list then reports no current driver either.
             AsioHost::Exit();
         },
         "", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run(list);
        // Whether a driver should exist follows from the expected name, so one flag sets the live
        // count (0 or 1), the result of GetCurrentName and whether the host layer has a driver.
        const bool any = *step.currentName != '\0';
        EXPECT_EQ(control.LiveDrivers(), any ? 1 : 0);
        EXPECT_EQ(list.GetCurrentName(current), any);
        EXPECT_STREQ(current, step.currentName);
        EXPECT_EQ(AsioHost::CurrentDriver() != nullptr, any);
        // This comes last because it calls Init, which could change the state that the checks
        // above look at.
        EXPECT_EQ(CurrentDriverName(), step.driverName);
    }

    // Deleting the list releases its driver; a second delete finds nothing.
    ASSERT_TRUE(list.SelectDriver("Alpha"));
    DeleteAsioDriverList();
    EXPECT_EQ(control.LiveDrivers(), 0);
    EXPECT_EQ(AsioHost::CurrentDriver(), nullptr);
    DeleteAsioDriverList();
    EXPECT_EQ(TheAsioDriverList(), nullptr);
}

TEST_F(AsioDriverListTest, LoadingTriesOnlyFromTheStartPosition)
{
    // Without a name: the first creatable driver from the start on.
    EXPECT_TRUE(AsioLoadDriver(nullptr, 4)); // Refuser fails, Short follows
    EXPECT_EQ(CurrentDriverName(), "Test Driver 5");
    // A name is not replaced by another driver: Refuser cannot be created, and the creatable
    // drivers around it are not tried.
    EXPECT_FALSE(AsioLoadDriver("Refuser", 0));
    EXPECT_FALSE(AsioLoadDriver("Alpha", 1)); // Alpha stands before 1
    // The start must be a position in the list: 6 equals the count and -1 lies before the first
    // entry, so both load nothing.
    EXPECT_FALSE(AsioLoadDriver(nullptr, 6));
    EXPECT_FALSE(AsioLoadDriver(nullptr, -1));
}

// This test does not use the fixture, so it deletes the list itself.
TEST(AsioDriverListWithoutDrivers, IsEmptyAndLoadsNothing)
{
    UseMachineRegistrations({});
    ASSERT_TRUE(EnsureAsioDriverList());
    EXPECT_EQ(TheAsioDriverList()->GetCount(), 0);
    EXPECT_FALSE(AsioLoadDriver(nullptr, 0));
    // The list has to go before the registrations change, so that the next one is read from the
    // new place.
    DeleteAsioDriverList();
    // Here the registration file itself does not exist, while above it merely held no drivers.
    // Both cases give an empty list, not a failed creation.
    platform::asio::UseMachineScopeFile("/nonexistent/machine.reg");
    ASSERT_TRUE(EnsureAsioDriverList());
    EXPECT_EQ(TheAsioDriverList()->GetCount(), 0);
    DeleteAsioDriverList();
}

TEST(AsioHostWithoutDriver, EveryCallAnswersNoDriverAndFillsItsOutputs)
{
    // The answers below hold only without a driver, so one left behind by an earlier test ends
    // this test here.
    ASSERT_EQ(AsioHost::CurrentDriver(), nullptr);
    ASIODriverInfo info{};
    // The old name and version are put in so that the checks show they were overwritten.
    std::strcpy(info.name, "stale");
    info.driverVersion = 9;
    EXPECT_EQ(AsioHost::Init(&info), kAsioNoDriver);
    EXPECT_STREQ(info.name, "No ASIO Driver");
    EXPECT_EQ(info.driverVersion, 0);

    // The outputs start at 5 and are set back to 5 between calls, so a sum of 0 shows that the
    // call itself wrote them.
    int a = 5, b = 5, c = 5, d = 5;
    EXPECT_EQ(AsioHost::GetChannels(&a, &b), kAsioNoDriver);
    EXPECT_EQ(a + b, 0);
    a = b = 5;
    EXPECT_EQ(AsioHost::GetLatencies(&a, &b), kAsioNoDriver);
    EXPECT_EQ(a + b, 0);
    a = b = 5;
    EXPECT_EQ(AsioHost::GetBufferSize(&a, &b, &c, &d), kAsioNoDriver);
    EXPECT_EQ(a + b + c + d, 0);

    ASIOChannelInfo channel{};
    EXPECT_EQ(AsioHost::GetChannelInfo(&channel), kAsioNoDriver);
    EXPECT_EQ(channel.channelGroup, -1);
    EXPECT_EQ(channel.type, 0);
    EXPECT_STREQ(channel.name, "None");

    int dummy = 0;
    // The pointers start out valid, so the nulls below must come from the refused call. A caller
    // then holds no buffer address that belongs to no driver.
    ASIOBufferInfo buffers[2] = {{1, 0, {&dummy, &dummy}}, {0, 0, {&dummy, &dummy}}};
    EXPECT_EQ(AsioHost::CreateBuffers(buffers, 2, 256, nullptr), kAsioNoDriver);
    EXPECT_EQ(buffers[0].buffers[0], nullptr);
    EXPECT_EQ(buffers[1].buffers[1], nullptr);

    double rate = 1.0;
    EXPECT_EQ(AsioHost::GetSampleRate(&rate), kAsioNoDriver);
    EXPECT_EQ(AsioHost::CanSampleRate(48000.0), kAsioNoDriver);
    EXPECT_EQ(AsioHost::SetSampleRate48000(), kAsioNoDriver);
    EXPECT_EQ(AsioHost::Start(), kAsioNoDriver);
    EXPECT_EQ(AsioHost::Stop(), kAsioNoDriver);
    EXPECT_EQ(AsioHost::DisposeBuffers(), kAsioNoDriver);
    EXPECT_EQ(AsioHost::OutputReady(), kAsioNoDriver);
    // Exit has no driver to release here and must simply return.
    AsioHost::Exit();
}

TEST_F(AsioDriverListTest, AFailedInitLeavesNoDriverCurrent)
{
    platform::drivers::TestDriverSetup setup;
    setup.initFails = true;
    control.Configure(setup);
    // Loading succeeds because this driver can be created; it refuses later, in Init. Refuser, by
    // contrast, already fails at creation.
    ASSERT_TRUE(AsioLoadDriver("Alpha", 0));
    ASIODriverInfo info{};
    EXPECT_EQ(AsioHost::Init(&info), kAsioNoDriver);
    // The driver's text still reaches the caller although the driver is released within the same
    // call.
    EXPECT_STREQ(info.errorMessage, "The test driver refuses to start");
    EXPECT_EQ(AsioHost::CurrentDriver(), nullptr);
    EXPECT_EQ(control.LiveDrivers(), 0) << "the driver is released, not only unreachable";
    EXPECT_EQ(AsioHost::Start(), kAsioNoDriver);
}

TEST_F(AsioDriverListTest, InitReportsTheDriver)
{
    ASSERT_TRUE(AsioLoadDriver("Alpha", 0));
    ASIODriverInfo info{};
    ASSERT_EQ(AsioHost::Init(&info), 0);
    EXPECT_STREQ(info.name, "Test Driver 1");
    EXPECT_EQ(info.driverVersion, 7);
    EXPECT_STREQ(info.errorMessage, "No ASIO Driver Error");
    AsioHost::Exit();
    // Exit gives up the driver but not the list, which stays until TearDown.
    EXPECT_EQ(AsioHost::CurrentDriver(), nullptr);
}

} // namespace
