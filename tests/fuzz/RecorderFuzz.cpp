// libFuzzer target: any bytes as a recording. They choose the sample kind,
// the buffer, a file-size limit that fills the disk somewhere (before Open,
// while the writer writes, in Close's final flush, or not at all), how the
// recording is closed (once, again with room or without, by the
// destructor), and blocks of samples, NaN and infinities among them.
// Whatever happens, the target then holds either the earlier take's bytes
// unchanged or a valid WAV of whole frames, each as fed (a float that is
// not finite as 0), none twice: all that was fed, or all that the limit let
// in; and nothing else is left in the folder.

#include "host/core/CCachedWavFileIO.h"
#include "platform/PostedMessages.h"
#include "tests/support/FileContents.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kEarlierTake = "an earlier take";

fs::path folder;
rlimit unlimited{};

[[noreturn]] void Fault(const char* what)
{
    setrlimit(RLIMIT_FSIZE, &unlimited); // room for the crash's own files
    std::fprintf(stderr, "recorder fault: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fault(what);
}

float Sample(std::uint8_t byte)
{
    const float specials[] = {
        std::numeric_limits<float>::quiet_NaN(),  -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(),   -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::max(),        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(), -0.0f};
    return byte < 8 ? specials[byte] : static_cast<float>(byte - 128) / 100.0f;
}

// The bytes the file must hold for a sample.
void AppendExpected(std::vector<std::uint8_t>& expected, int kind, float x)
{
    if (kind == CCachedWavFileIO::kInt16) {
        float v = x * 32768.0f;
        v = v > 32766.0f ? 32766.0f : v;
        v = v < -32767.0f ? -32767.0f : v;
        const std::int16_t stored = std::isnan(v) ? 0 : static_cast<std::int16_t>(v);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&stored);
        expected.insert(expected.end(), bytes, bytes + 2);
    } else {
        const float stored = std::isfinite(x) ? x : 0.0f;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&stored);
        expected.insert(expected.end(), bytes, bytes + 4);
    }
}

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const char* base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/recorder-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Fault("no folder for the recordings");
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(folder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int kind = (data[0] & 1) != 0 ? CCachedWavFileIO::kFloat32 : CCachedWavFileIO::kInt16;
    const int retry = (data[0] >> 1) & 3;
    const unsigned bufferBytes = 16u * (1 + data[1] % 64);
    const std::size_t limit = static_cast<std::size_t>(data[2]) * 24; // 0: no limit
    const unsigned blockAlign = kind == CCachedWavFileIO::kInt16 ? 4 : 8;
    // Enough for several laps of the ring, few enough that the writer's
    // polling does not dominate.
    const std::size_t maxFrames = 4 * bufferBytes / blockAlign;

    const fs::path target = folder / "take.wav";
    std::ofstream(target, std::ios::binary | std::ios::trunc) << kEarlierTake;

    // A write past the limit fails with EFBIG instead of ending the
    // process (libFuzzer puts its own handler in place after start-up).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = unlimited;
    limited.rlim_cur = limit;
    if (limit != 0)
        setrlimit(RLIMIT_FSIZE, &limited);
    std::vector<std::uint8_t> expected;
    std::size_t frames = 0;
    bool opened = false;
    {
        auto recorder = std::make_unique<CCachedWavFileIO>();
        opened = recorder->OpenForRecording(kind, target.string(), bufferBytes);
        std::vector<float> planes;
        for (std::size_t at = 3; at < size && frames < maxFrames;) {
            const int n = static_cast<int>(
                std::min<std::size_t>({data[at++] % 33u, (size - at) / 2, maxFrames - frames}));
            planes.assign(2 * n, 0.0f);
            for (int i = 0; i < n; ++i) {
                planes[i] = Sample(data[at + 2 * i]);
                planes[n + i] = Sample(data[at + 2 * i + 1]);
                AppendExpected(expected, kind, planes[i]);
                AppendExpected(expected, kind, planes[n + i]);
            }
            at += 2 * n;
            frames += n;
            recorder->StoreBlock(planes.data(), n);
        }
        const bool closed = recorder->Close();
        if (!closed && retry == 1) {
            setrlimit(RLIMIT_FSIZE, &unlimited);
            recorder->Close();
        } else if (!closed && retry == 2) {
            setrlimit(RLIMIT_FSIZE, &unlimited);
        } else if (!closed && retry == 3) {
            Check(!recorder->Close(), "a second Close without room succeeded");
        }
    }
    setrlimit(RLIMIT_FSIZE, &unlimited);
    while (platform::TakePostedMessageText()) {
    }

    std::size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    Check(entries == 1, "a file left beside the target");
    const std::string file = FileContents(target);
    if (file == kEarlierTake) {
        // Only a take without a frame leaves the earlier one.
        const bool noRoom = limit != 0 && limit < 44 + blockAlign;
        Check(!opened || frames == 0 || noRoom, "a take with frames was not put in place");
        return 0;
    }
    Check(opened, "a recording that did not open replaced the target");
    Check(file.size() >= 44 + blockAlign, "a take without a frame replaced the target");
    const std::size_t dataBytes = file.size() - 44;
    Check(dataBytes % blockAlign == 0, "a frame cut short");
    Check(U32(file, 4) == file.size() - 8, "RIFF size");
    Check(U32(file, 40) == dataBytes, "data size");
    Check(dataBytes <= expected.size()
              && std::memcmp(file.data() + 44, expected.data(), dataBytes) == 0,
          "frames not as fed");
    const std::size_t room = limit == 0 ? 0 : (limit - 44) / blockAlign * blockAlign;
    Check(dataBytes == expected.size() || (limit != 0 && dataBytes == room),
          "neither all that was fed nor all the limit let in");
    return 0;
}
