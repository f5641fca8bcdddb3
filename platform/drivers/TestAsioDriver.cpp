/*
 * A driver without hardware that a test advances block by block. The exported functions and the
 * driver objects meet in one Bench under one mutex: the test configures it, a host creates a
 * driver, makes buffers and starts it, and a worker thread then waits for steps. Each step moves
 * fed bytes into an input half, has the host render, and appends the output half to the bench for
 * the test to collect. Configuring comes first, since a driver copies the setup when it is
 * constructed.
 */
#include "TestAsioDriver.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace platform::drivers {
namespace {

// Types not listed count as four bytes, so a type of another width needs its own case.
int BytesPerSample(int type)
{
    switch (type) {
    case asio::kInt16LSB:
    case asio::kInt16MSB:
        return 2;
    case asio::kInt24LSB:
    case asio::kInt24MSB:
        return 3;
    case asio::kFloat64LSB:
    case asio::kFloat64MSB:
        return 8;
    default:
        return 4;
    }
}

// What tests set and read; shared by the driver's thread and the test's.
struct Bench {
    std::mutex mutex;
    std::condition_variable changed;
    TestDriverSetup setup;
    // Blocks still to render: a step request adds to it, the worker takes one off per finished
    // block, and start drops what an earlier run left.
    int stepsWanted = 0;
    bool running = false;
    int switches = 0;
    int threadStarts = 0;
    int liveDrivers = 0; // created and not yet deleted
    // Rendered bytes by channel number. They pile up until the next createBuffers; collecting them
    // removes nothing.
    std::map<int, std::vector<unsigned char>> outputs;
    std::map<int, std::vector<unsigned char>> inputs; // fed bytes, consumed from the front
    // The host's own table, held from createBuffers to disposeBuffers and null otherwise.
    const asio::ASIOCallbacks* callbacks = nullptr;
};

// One bench serves the whole process, so its counts and bytes are not kept apart by unit.
Bench& TheBench()
{
    static Bench bench;
    return bench;
}

class TestAsioDriver final : public asio::IAsioDriver {
public:
    explicit TestAsioDriver(int unit) : unit(unit)
    {
        const std::lock_guard<std::mutex> lock(TheBench().mutex);
        setup = TheBench().setup;
        rate = setup.rate;
        ++TheBench().liveDrivers;
    }
    ~TestAsioDriver() override
    {
        // Both calls lock the bench's mutex themselves, and it is not recursive, so the lock for
        // the count may only follow them.
        stop();
        disposeBuffers();
        const std::lock_guard<std::mutex> lock(TheBench().mutex);
        --TheBench().liveDrivers;
    }

    bool init(void*) override
    {
        if (setup.initFails)
            std::snprintf(error, sizeof error, "The test driver refuses to start");
        return !setup.initFails;
    }
    void getDriverName(char name[32]) override { std::snprintf(name, 32, "Test Driver %d", unit); }
    int getDriverVersion() override { return 7; }
    void getErrorMessage(char message[124]) override { std::snprintf(message, 124, "%s", error); }

    int start() override
    {
        if (setup.startFails || channels.empty() || worker.joinable())
            return asio::kAsioInvalidMode;
        {
            // Set before the thread exists: Run returns as soon as it finds running false.
            const std::lock_guard<std::mutex> lock(TheBench().mutex);
            TheBench().running = true;
            TheBench().stepsWanted = 0;
        }
        worker = std::thread([this] { Run(); });
        return asio::kAsioOk;
    }
    int stop() override
    {
        if (!worker.joinable())
            return asio::kAsioOk;
        {
            // This lock must end before the join, because the worker needs the mutex to wake and
            // see the flag. A block in progress is finished first.
            const std::lock_guard<std::mutex> lock(TheBench().mutex);
            TheBench().running = false;
        }
        TheBench().changed.notify_all();
        worker.join();
        return asio::kAsioOk;
    }
    int getChannels(int* inputs, int* outputs) override
    {
        *inputs = setup.inputs;
        *outputs = setup.outputs;
        return asio::kAsioOk;
    }
    int getLatencies(int* input, int* output) override
    {
        *input = *output = setup.preferred;
        return asio::kAsioOk;
    }
    int getBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity) override
    {
        *minSize = setup.minSize;
        *maxSize = setup.maxSize;
        *preferred = setup.preferred;
        *granularity = setup.granularity;
        return asio::kAsioOk;
    }
    int canSampleRate(double r) override
    {
        // The current rate is accepted whatever the setup says. Starting at 44100 with
        // accepts48000, a change to 48000 works, but 44100 is refused from then on.
        return r == rate || (r == 48000.0 && setup.accepts48000) ? asio::kAsioOk
                                                                 : asio::kAsioNoClock;
    }
    int getSampleRate(double* r) override
    {
        *r = rate;
        return asio::kAsioOk;
    }
    int setSampleRate(double r) override
    {
        if (canSampleRate(r) != asio::kAsioOk)
            return asio::kAsioNoClock;
        rate = r;
        return asio::kAsioOk;
    }
    int getChannelInfo(asio::ASIOChannelInfo* info) override
    {
        const int count = info->isInput ? setup.inputs : setup.outputs;
        if (info->channel < 0 || info->channel >= count)
            return asio::kAsioInvalidParameter;
        info->isActive = 0;
        // One match in both direction and number is enough to set the flag; an input and an output
        // may share a number.
        for (const Channel& c : channels)
            info->isActive |= c.isInput == (info->isInput != 0) && c.channel == info->channel;
        info->channelGroup = 0;
        info->type = setup.sampleType;
        std::snprintf(info->name, sizeof info->name, "%s %d",
                      info->isInput ? setup.inputPrefix : setup.outputPrefix, info->channel + 1);
        return asio::kAsioOk;
    }
    int createBuffers(asio::ASIOBufferInfo* infos, int count, int frames,
                      const asio::ASIOCallbacks* callbacks) override
    {
        if (!channels.empty() || frames < setup.minSize || frames > setup.maxSize)
            return asio::kAsioInvalidMode;
        const std::size_t bytes = static_cast<std::size_t>(frames)
                                  * static_cast<std::size_t>(BytesPerSample(setup.sampleType));
        // Both halves of each channel lie back to back in one allocation. Two channels of 256
        // frames in 16 bits give bytes = 512 and 2048 in total, with channel entry 1 at offsets
        // 1024 and 1536. The host and the channel list keep pointers into it, so it must not be
        // resized while they are in use.
        storage.assign(static_cast<std::size_t>(count) * 2 * bytes, 0);
        for (int i = 0; i < count; ++i) {
            const int limit = infos[i].isInput ? setup.inputs : setup.outputs;
            if (infos[i].channelNum < 0 || infos[i].channelNum >= limit) {
                // Dropping the entries made so far leaves the driver without buffers, so a
                // corrected call is not turned away by the check at the top.
                channels.clear();
                return asio::kAsioInvalidParameter;
            }
            unsigned char* first = storage.data() + static_cast<std::size_t>(i) * 2 * bytes;
            channels.push_back(
                {infos[i].isInput != 0, infos[i].channelNum, {first, first + bytes}});
            infos[i].buffers[0] = first;
            infos[i].buffers[1] = first + bytes;
        }
        bufferBytes = bytes;
        const std::lock_guard<std::mutex> lock(TheBench().mutex);
        TheBench().callbacks = callbacks;
        // Fed input stays, so a test may feed it before the buffers are made.
        TheBench().outputs.clear();
        TheBench().switches = 0;
        TheBench().threadStarts = 0;
        return asio::kAsioOk;
    }
    int disposeBuffers() override
    {
        // The worker walks the channel list, so it must have ended before the list is cleared.
        stop();
        channels.clear();
        const std::lock_guard<std::mutex> lock(TheBench().mutex);
        TheBench().callbacks = nullptr;
        return asio::kAsioOk;
    }
    int outputReady() override
    {
        return setup.outputReadySupported ? asio::kAsioOk : asio::kAsioNotPresent;
    }

private:
    struct Channel {
        bool isInput;
        int channel;
        unsigned char* halves[2];
    };

    void Run()
    {
        Bench& bench = TheBench();
        std::unique_lock<std::mutex> lock(bench.mutex);
        // Read once for the whole run; disposeBuffers joins this thread before it clears the
        // bench's pointer.
        const asio::ASIOCallbacks* host = bench.callbacks;
        if (host->audioThreadStarted != nullptr) {
            // The mutex is free during calls into the host, so the exported functions can take it
            // meanwhile.
            lock.unlock();
            host->audioThreadStarted();
            lock.lock();
        }
        // Counted even when the host has no audioThreadStarted, since a step request waits for
        // this count.
        ++bench.threadStarts;
        bench.changed.notify_all();
        int index = 0;
        for (;;) {
            // A stop wins over steps still wanted: those are left unrendered.
            bench.changed.wait(lock, [&] { return !bench.running || bench.stepsWanted > 0; });
            if (!bench.running)
                return;
            for (const Channel& c : channels) {
                if (!c.isInput)
                    continue;
                std::vector<unsigned char>& fed = bench.inputs[c.channel];
                const std::size_t n = std::min(fed.size(), bufferBytes);
                // Zeros fill what the feed cannot: 200 fed bytes for a 512-byte half leave 312
                // zeros behind them.
                std::fill(c.halves[index], c.halves[index] + bufferBytes, 0);
                std::copy_n(fed.begin(), n, c.halves[index]);
                fed.erase(fed.begin(), fed.begin() + static_cast<std::ptrdiff_t>(n));
            }
            lock.unlock();
            host->bufferSwitch(index, 0);
            lock.lock();
            // Collected from the half the host has just rendered, before the index flips.
            for (const Channel& c : channels) {
                if (!c.isInput) {
                    std::vector<unsigned char>& out = bench.outputs[c.channel];
                    out.insert(out.end(), c.halves[index], c.halves[index] + bufferBytes);
                }
            }
            index ^= 1;
            ++bench.switches;
            // Lowered only after the output is stored, so a caller that waits for zero finds its
            // blocks' bytes in the bench.
            --bench.stepsWanted;
            bench.changed.notify_all();
        }
    }

    int unit;
    TestDriverSetup setup;
    double rate;
    char error[124] = "";
    std::vector<Channel> channels;
    std::vector<unsigned char> storage;
    std::size_t bufferBytes = 0;
    std::thread worker;
};

} // namespace
} // namespace platform::drivers

using platform::drivers::Bench;
using platform::drivers::TheBench;

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// where the build hides symbols.
#define TEST_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

TEST_DRIVER_EXPORT int DorveCreateAsioDriver(const platform::asio::ClassId* classId,
                                             platform::asio::IAsioDriver** driver)
{
    const platform::asio::ClassId& family = platform::drivers::kTestDriverClassId;
    // Three fields select the family and the last byte of data4 becomes the unit, with 0xFF
    // refused. The other bytes of data4 are not compared.
    if (classId == nullptr || driver == nullptr || classId->data1 != family.data1
        || classId->data2 != family.data2 || classId->data3 != family.data3
        || classId->data4[7] == 0xFF)
        return platform::asio::kClassNotAvailable;
    *driver = new (std::nothrow) platform::drivers::TestAsioDriver(classId->data4[7]);
    return *driver != nullptr ? 0 : platform::asio::kOutOfMemory;
}

TEST_DRIVER_EXPORT void DorveTestDriverConfigure(const platform::drivers::TestDriverSetup* setup)
{
    const std::lock_guard<std::mutex> lock(TheBench().mutex);
    TheBench().setup = *setup;
    // Drops input fed earlier, so feeding comes after configuring.
    TheBench().inputs.clear();
}

// Blocks until the wanted blocks are rendered. False means that nothing was running, or that a
// stop came with steps left.
TEST_DRIVER_EXPORT bool DorveTestDriverStep(int count)
{
    Bench& bench = TheBench();
    std::unique_lock<std::mutex> lock(bench.mutex);
    if (!bench.running)
        return false;
    // The thread first reports its start.
    bench.changed.wait(lock, [&] { return bench.threadStarts > 0 || !bench.running; });
    bench.stepsWanted += count;
    bench.changed.notify_all();
    bench.changed.wait(lock, [&] { return bench.stepsWanted == 0 || !bench.running; });
    return bench.stepsWanted == 0;
}

// Returns the full length held, which may exceed the bytes copied; a size of 0 just asks for the
// length. A channel without output gives 0.
TEST_DRIVER_EXPORT int DorveTestDriverTakeOutput(int channel, void* bytes, int size)
{
    const std::lock_guard<std::mutex> lock(TheBench().mutex);
    const std::vector<unsigned char>& out = TheBench().outputs[channel];
    const std::size_t n = std::min(out.size(), static_cast<std::size_t>(std::max(size, 0)));
    std::copy_n(out.begin(), n, static_cast<unsigned char*>(bytes));
    return static_cast<int>(out.size());
}

TEST_DRIVER_EXPORT void DorveTestDriverFeedInput(int channel, const void* bytes, int size)
{
    const std::lock_guard<std::mutex> lock(TheBench().mutex);
    const auto* first = static_cast<const unsigned char*>(bytes);
    std::vector<unsigned char>& fed = TheBench().inputs[channel];
    fed.insert(fed.end(), first, first + size);
}

TEST_DRIVER_EXPORT int DorveTestDriverSendMessage(int selector, int value)
{
    const platform::asio::ASIOCallbacks* host = nullptr;
    {
        // Only the pointer is read under the lock; the host's handler runs on the caller's thread
        // with the mutex free. Without buffers the answer is -1.
        const std::lock_guard<std::mutex> lock(TheBench().mutex);
        host = TheBench().callbacks;
    }
    return host != nullptr ? host->asioMessage(selector, value, nullptr, nullptr) : -1;
}

TEST_DRIVER_EXPORT void DorveTestDriverCounts(int* switches, int* threadStarts)
{
    // One lock for both, so the two counts belong to the same moment.
    const std::lock_guard<std::mutex> lock(TheBench().mutex);
    *switches = TheBench().switches;
    *threadStarts = TheBench().threadStarts;
}

TEST_DRIVER_EXPORT int DorveTestDriverLiveDrivers()
{
    const std::lock_guard<std::mutex> lock(TheBench().mutex);
    return TheBench().liveDrivers;
}
