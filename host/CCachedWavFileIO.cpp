#include "CCachedWavFileIO.h"

#include "platform/FileError.h"
#include "platform/ThreadPriority.h"
#include "resources/HostStrings.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kChannels = 2;
constexpr unsigned kRiffSizeAt = 4;
constexpr unsigned kDataLengthAt = 40;
// The sizes are 32-bit fields: a recording stops before its file would
// need more.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (CCachedWavFileIO::kHeaderBytes - 8);

void Put16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// The bytes written before an error (errno then set).
std::size_t WriteAll(int fd, const std::uint8_t* data, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t written = ::write(fd, data + done, count - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

bool WriteAt(int fd, unsigned position, std::uint32_t value)
{
    std::uint8_t bytes[4];
    Put32(bytes, value);
    return ::pwrite(fd, bytes, 4, position) == 4;
}

// 16-bit recording: 32768 times the sample, limited to -32767..32766 and
// truncated toward zero; NaN records as 0 rather than reach the conversion.
std::int16_t ToInt16(float x) noexcept
{
    float v = x * 32768.0f;
    if (v > 32766.0f)
        v = 32766.0f;
    if (v < -32767.0f)
        v = -32767.0f;
    return std::isnan(v) ? std::int16_t{0} : static_cast<std::int16_t>(v);
}

} // namespace

CCachedWavFileIO::CCachedWavFileIO(std::function<void()> beforeHalfWrite)
    : beforeHalfWrite(std::move(beforeHalfWrite))
{
}

CCachedWavFileIO::~CCachedWavFileIO()
{
    Close();
    if (fd >= 0)
        ::close(fd); // a recording that could not be finished
}

bool CCachedWavFileIO::OpenForRecording(int kind, const std::string& name, unsigned bufferBytes)
{
    if (open && !Close())
        return false;
    errorText.clear();
    writerError.clear();
    sampleKind = kind == kInt16 ? kInt16 : kFloat32;
    const unsigned sampleBytes = sampleKind == kInt16 ? 2 : 4;
    blockAlign = kChannels * sampleBytes;
    fileName = name;

    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail(std::wstring(LoadHostString(kIdsRecordingFileNotOpened)) + L"\n"
             + platform::FileErrorText(errno, name));
        return false;
    }
    std::uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, sampleKind == kInt16 ? 1 : 3);
    Put16(header + 22, kChannels);
    Put32(header + 24, kRate);
    Put32(header + 28, kRate * blockAlign);
    Put16(header + 32, blockAlign);
    Put16(header + 34, sampleBytes * 8);
    std::memcpy(header + 36, "data", 4);
    if (WriteAll(fd, header, kHeaderBytes) != kHeaderBytes) {
        Fail(platform::FileErrorText(errno, name));
        return false;
    }

    // Each half holds whole frames of either kind, so the ring never splits
    // a sample at its end and every half written leaves whole frames.
    bufferSize = bufferBytes / 16 * 16;
    if (bufferSize == 0)
        bufferSize = 16;
    buffer.reset(new (std::nothrow) std::uint8_t[bufferSize]);
    if (!buffer) {
        Fail(LoadHostString(kIdsOutOfMemory));
        return false;
    }
    halfSize = bufferSize / 2;
    audioOffset = 0;
    writeOffset.store(0, std::memory_order_relaxed);
    halfFlag.store(0, std::memory_order_relaxed);
    dataBytesInFile = 0;
    open = true;
    state.store(kRecording, std::memory_order_release);
    runFlag.store(true, std::memory_order_release);
    try {
        writer = std::thread(&CCachedWavFileIO::WriterThread, this);
    } catch (const std::system_error&) {
        open = false;
        Fail(LoadHostString(kIdsFileNotOpened));
        return false;
    }
    return true;
}

void CCachedWavFileIO::Fail(std::wstring text)
{
    errorText = std::move(text);
    buffer.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    runFlag.store(false, std::memory_order_release);
    state.store(kFailed, std::memory_order_release);
}

void CCachedWavFileIO::StoreBlock(const float* outputPlanes, int frames) noexcept
{
    for (int i = 0; i < frames; ++i) {
        StoreSample(outputPlanes[i]);
        StoreSample(outputPlanes[frames + i]);
    }
}

void CCachedWavFileIO::StoreSample(float x) noexcept
{
    if (state.load(std::memory_order_relaxed) != kRecording)
        return;
    if (sampleKind == kInt16) {
        const std::int16_t v = ToInt16(x);
        std::memcpy(buffer.get() + audioOffset, &v, 2);
        audioOffset += 2;
    } else {
        std::memcpy(buffer.get() + audioOffset, &x, 4);
        audioOffset += 4;
    }
    if (audioOffset == bufferSize) {
        // The writer sees the whole buffer filled and writes the first half,
        // which must be out before this thread fills it again.
        writeOffset.store(audioOffset, std::memory_order_release);
        WaitWhileHalfFlagIs(0);
        audioOffset = 0;
    } else if (audioOffset == halfSize) {
        // The second half of the previous pass must be out first. A writer
        // still waiting for it waits for the offset to drop below the half,
        // so it is shown one byte short until then.
        writeOffset.store(halfSize - 1, std::memory_order_release);
        WaitWhileHalfFlagIs(1);
    }
    writeOffset.store(audioOffset, std::memory_order_release);
}

void CCachedWavFileIO::WaitWhileHalfFlagIs(int flag) noexcept
{
    while (halfFlag.load(std::memory_order_acquire) == flag
           && state.load(std::memory_order_acquire) == kRecording)
        sched_yield();
}

void CCachedWavFileIO::WriterThread()
{
    platform::SetCurrentThreadBelowNormal();
    int half = 0;
    for (;;) {
        for (;;) {
            const unsigned offset = writeOffset.load(std::memory_order_acquire);
            const bool ready = half == 0 ? offset >= halfSize : offset < halfSize;
            if (ready || !runFlag.load(std::memory_order_acquire))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (beforeHalfWrite)
            beforeHalfWrite();
        if (!runFlag.load(std::memory_order_acquire))
            break; // Close writes the rest
        int error = 0;
        std::size_t written = 0;
        if (dataBytesInFile + halfSize > kMaxDataBytes) {
            error = EFBIG;
        } else {
            written = WriteAll(fd, buffer.get() + half * halfSize, halfSize);
            if (written != halfSize)
                error = errno;
        }
        dataBytesInFile += written;
        if (error != 0) {
            writerError = platform::FileErrorText(error, fileName);
            state.store(kFailed, std::memory_order_release);
            break;
        }
        half = 1 - half;
        halfFlag.store(half, std::memory_order_release);
    }
}

bool CCachedWavFileIO::Close()
{
    runFlag.store(false, std::memory_order_release);
    if (writer.joinable())
        writer.join();
    if (!writerError.empty()) {
        errorText = writerError;
        writerError.clear();
    }
    if (!open) {
        Reset();
        return true;
    }
    if (!FinishFile()) {
        errorText = platform::FileErrorText(errno, fileName);
        return false;
    }
    ::close(fd);
    fd = -1;
    Reset();
    return true;
}

bool CCachedWavFileIO::FinishFile()
{
    if (state.load(std::memory_order_acquire) == kRecording) {
        // From the half the writer would have written next up to the write
        // offset, around the end of the ring when it was a half behind.
        const unsigned start = static_cast<unsigned>(halfFlag.load(std::memory_order_acquire))
                               * halfSize;
        const unsigned end = writeOffset.load(std::memory_order_acquire);
        const unsigned first = end >= start ? end - start : bufferSize - start;
        const unsigned second = end >= start ? 0 : end;
        if (dataBytesInFile + first + second > kMaxDataBytes) {
            errno = EFBIG;
            return false;
        }
        if (WriteAll(fd, buffer.get() + start, first) != first
            || WriteAll(fd, buffer.get(), second) != second)
            return false;
        dataBytesInFile += first + second;
    } else {
        // A failed writer may have left part of a frame: the file keeps the
        // whole frames it holds.
        dataBytesInFile -= dataBytesInFile % blockAlign;
        if (::ftruncate(fd, static_cast<off_t>(kHeaderBytes + dataBytesInFile)) != 0)
            return false;
    }
    const std::uint64_t fileLength = kHeaderBytes + dataBytesInFile;
    return WriteAt(fd, kRiffSizeAt, static_cast<std::uint32_t>(fileLength - 8))
           && WriteAt(fd, kDataLengthAt, static_cast<std::uint32_t>(fileLength - kHeaderBytes));
}

void CCachedWavFileIO::Reset()
{
    open = false;
    sampleKind = kInt16;
    state.store(kClosed, std::memory_order_release);
    blockAlign = bufferSize = halfSize = audioOffset = 0;
    writeOffset.store(0, std::memory_order_relaxed);
    halfFlag.store(0, std::memory_order_relaxed);
    dataBytesInFile = 0;
    buffer.reset();
}
