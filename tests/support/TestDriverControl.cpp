/*
 * Drives the test driver's library through functions it exports by name, and writes registration
 * files that list such drivers. The constructor opens the library and looks the functions up; the
 * other methods call through those pointers, which hold only while the library stays loaded.
 * UseMachineRegistrations works without a TestDriverControl object and takes its class ids from
 * TestDriverClassIdText, so a driver's own entry and its class entry agree.
 */
#include "TestDriverControl.h"

#include "TempFolder.h"

#include "platform/asio/ClassId.h"
#include "platform/asio/DriverFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

TestDriverControl::TestDriverControl()
{
    EXPECT_EQ(library.Open(LibraryPath()), 0) << library.LastLoaderError();
    // The casts check nothing: each pointer type has to match the function that the library
    // exports under that name.
    configure = reinterpret_cast<TestDriverConfigure>(library.Find("DorveTestDriverConfigure"));
    step = reinterpret_cast<TestDriverStep>(library.Find("DorveTestDriverStep"));
    takeOutput = reinterpret_cast<TestDriverTakeOutput>(library.Find("DorveTestDriverTakeOutput"));
    feedInput = reinterpret_cast<TestDriverFeedInput>(library.Find("DorveTestDriverFeedInput"));
    sendMessage = reinterpret_cast<TestDriverSendMessage>(
        library.Find("DorveTestDriverSendMessage"));
    counts = reinterpret_cast<TestDriverCounts>(library.Find("DorveTestDriverCounts"));
    liveDrivers = reinterpret_cast<TestDriverLiveDrivers>(
        library.Find("DorveTestDriverLiveDrivers"));
}

std::string TestDriverControl::LibraryPath()
{
    return platform::ProgramFolder() + "ASIO/DorveTestDriver.so";
}

std::vector<unsigned char> TestDriverControl::Output(int channel) const
{
    // Two calls: the result of the first, made without a buffer, sizes the vector that the second
    // is given.
    const int size = takeOutput(channel, nullptr, 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    takeOutput(channel, bytes.data(), size);
    return bytes;
}

std::vector<float> TestDriverControl::OutputFloats(int channel) const
{
    const std::vector<unsigned char> bytes = Output(channel);
    // Four bytes make one float, so 1024 bytes give 256 samples and a remainder of 1 to 3 bytes is
    // dropped. The bytes are copied, not cast, which avoids reading a byte buffer as floats.
    std::vector<float> samples(bytes.size() / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

int TestDriverControl::Switches() const
{
    int switches = 0, starts = 0;
    // The library reports both numbers in one call; this method drops the thread starts, and
    // ThreadStarts drops the switches.
    counts(&switches, &starts);
    return switches;
}

int TestDriverControl::ThreadStarts() const
{
    int switches = 0, starts = 0;
    counts(&switches, &starts);
    return starts;
}

std::string TestDriverClassIdText(int unit)
{
    platform::asio::ClassId id = platform::drivers::kTestDriverClassId;
    // Only the last byte tells units apart, so 0 to 255 give different ids and 256 would give that
    // of 0 again.
    id.data4[7] = static_cast<std::uint8_t>(unit);
    return platform::asio::FormatClassId(id);
}

void UseMachineRegistrations(const std::vector<DriverRegistration>& drivers)
{
    // Removed with its files when the program ends.
    static TempFolder folder;
    // Each call writes a file of its own, machine-1.reg, then machine-2.reg, so an earlier one is
    // never overwritten.
    static int serial = 0;
    const std::filesystem::path path = folder / ("machine-" + std::to_string(++serial) + ".reg");
    std::ofstream out(path, std::ios::trunc);
    out << "[Software\\Classes\\clsid]\n";
    for (const DriverRegistration& d : drivers) {
        out << "[software\\asio\\" << d.keyName << "]\n";
        // A negative unit leaves out the class id, which gives a driver entry with a name but no
        // class.
        if (d.unit >= 0)
            out << "\"clsid\"=sz:\"" << TestDriverClassIdText(d.unit) << "\"\n";
        if (!d.description.empty())
            out << "\"description\"=sz:\"" << d.description << "\"\n";
        // With classRegistered false the driver entry still names its class id, but no library is
        // listed for it.
        if (d.unit >= 0 && d.classRegistered) {
            // Lower case here: the list compares class ids without case.
            std::string id = TestDriverClassIdText(d.unit);
            // std::tolower is undefined for negative values other than EOF, hence the cast to
            // unsigned char.
            for (char& c : id)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out << "[Software\\Classes\\clsid\\" << id << "\\InprocServer32]\n";
            out << "@=sz:\"" << (d.file.empty() ? TestDriverControl::LibraryPath() : d.file)
                << "\"\n";
        }
    }
    platform::asio::UseMachineScopeFile(path);
}
