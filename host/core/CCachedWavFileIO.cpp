#include "CCachedWavFileIO.h"

#include "OutputRange.h"
#include "platform/FileError.h"
#include "platform/PostedMessages.h"
#include "platform/ThreadPriority.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

// The bytes written from `position` on before an error (errno then set).
std::size_t WriteAllAt(int fd, const std::uint8_t* data, std::size_t count, std::uint64_t position)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t written = ::pwrite(fd, data + done, count - done,
                                         static_cast<off_t>(position + done));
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

// Float recording: a NaN or an infinity becomes 0. Done on the writer's
// side of the ring, so the audio thread's work stays a plain store.
void ZeroNonFinite(std::uint8_t* floats, unsigned bytes) noexcept
{
    for (unsigned at = 0; at + 4 <= bytes; at += 4) {
        std::uint32_t bits;
        std::memcpy(&bits, floats + at, 4);
        if ((bits & 0x7F800000u) == 0x7F800000u)
            std::memset(floats + at, 0, 4);
    }
}

// A new file beside `target`, made only where nothing of its name exists,
// under a name nobody can know beforehand: the target's name, a dot and
// eight random letters. -1 with errno set when none can be made.
int CreateBeside(const std::string& target, std::string& created)
{
    static constexpr char kLetters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 64; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        std::string name = target + '.';
        for (const unsigned char r : random)
            name += kLetters[r % 62];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The reason a file already at the target may not be replaced, or 0.
int RefusalToReplace(const std::string& name, const struct stat& target)
{
    if (S_ISDIR(target.st_mode))
        return EISDIR;
    if (!S_ISREG(target.st_mode))
        return EINVAL;
    return ::access(name.c_str(), W_OK) == 0 ? 0 : errno;
}

} // namespace

CCachedWavFileIO::CCachedWavFileIO(std::function<void()> beforeHalfWrite)
    : beforeHalfWrite(std::move(beforeHalfWrite))
{
}

CCachedWavFileIO::~CCachedWavFileIO()
{
    if (!Close())
        Abandon();
}

unsigned CCachedWavFileIO::RingBytes(unsigned storedBytes, int sampleKind, int blockFrames)
{
    const unsigned frameBytes = kChannels * (sampleKind == kInt16 ? 2u : 4u);
    return std::max(storedBytes, 2u * frameBytes * static_cast<unsigned>(std::max(blockFrames, 0)));
}

int CCachedWavFileIO::GetState() const
{
    switch (phase.load(std::memory_order_acquire)) {
    case Phase::kClosed:
        return kClosed;
    case Phase::kRecording:
    case Phase::kStopping:
        return kRecording;
    default:
        return kFailed;
    }
}

bool CCachedWavFileIO::OpenForRecording(int kind, const std::string& name, unsigned bufferBytes)
{
    if (phase.load(std::memory_order_acquire) != Phase::kClosed && !Close())
        return false;
    Reset();
    errorText.clear();
    sampleKind = kind == kInt16 ? kInt16 : kFloat32;
    const unsigned sampleBytes = sampleKind == kInt16 ? 2 : 4;
    blockAlign = kChannels * sampleBytes;
    fileName = name;
    const std::wstring notOpened = std::wstring(LoadHostString(kIdsRecordingFileNotOpened)) + L"\n";

    targetPath = name;
    struct stat target { };
    const bool replacing = ::stat(name.c_str(), &target) == 0;
    if (replacing) {
        if (const int refusal = RefusalToReplace(name, target)) {
            Fail(notOpened + platform::FileErrorText(refusal, name));
            return false;
        }
        std::error_code error;
        const std::filesystem::path resolved = std::filesystem::canonical(name, error);
        if (!error)
            targetPath = resolved.string();
    }
    fd = CreateBeside(targetPath, takePath);
    if (fd < 0) {
        Fail(notOpened + platform::FileErrorText(errno, name));
        return false;
    }
    // The take that replaces a file keeps who may read it.
    if (replacing)
        (void)::fchmod(fd, target.st_mode & 0777);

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
    if (WriteAllAt(fd, header, kHeaderBytes, 0) != kHeaderBytes) {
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
    phase.store(Phase::kRecording, std::memory_order_release);
    try {
        writer = std::thread(&CCachedWavFileIO::WriterThread, this);
    } catch (const std::system_error&) {
        Fail(LoadHostString(kIdsFileNotOpened));
        return false;
    }
    return true;
}

void CCachedWavFileIO::Fail(std::wstring text)
{
    errorText = std::move(text);
    Abandon();
    buffer.reset();
    phase.store(Phase::kOpenFailed, std::memory_order_release);
}

void CCachedWavFileIO::Abandon() noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    // A take with frames that could not be put in place stays where it is.
    if (dataBytesInFile == 0 && !takePath.empty())
        ::unlink(takePath.c_str());
    takePath.clear();
}

void CCachedWavFileIO::StoreBlock(const float* outputPlanes, int frames) noexcept
{
    for (int i = 0; i < frames; ++i) {
        StoreSample(outputPlanes[i]);
        StoreSample(outputPlanes[frames + i]);
    }
    writeOffset.store(audioOffset, std::memory_order_release);
}

void CCachedWavFileIO::StoreSample(float x) noexcept
{
    if (phase.load(std::memory_order_relaxed) != Phase::kRecording)
        return;
    if (sampleKind == kInt16) {
        // The wave devices' range: what a 16-bit take holds is what they
        // would have played.
        const std::int16_t v = ToInt16Sample(x * kMmeOutputRange.gain);
        std::memcpy(buffer.get() + audioOffset, &v, 2);
        audioOffset += 2;
    } else {
        std::memcpy(buffer.get() + audioOffset, &x, 4);
        audioOffset += 4;
    }
    if (audioOffset == halfSize || audioOffset == bufferSize)
        HandOverHalf();
}

// The half just filled goes to the writer, which is woken at once. The
// next half was handed over a half ago; it must be out before it is filled
// again.
void CCachedWavFileIO::HandOverHalf() noexcept
{
    const unsigned filled = halvesFilled.load(std::memory_order_relaxed) + 1;
    halvesFilled.store(filled, std::memory_order_release);
    writerWakeups.fetch_add(1, std::memory_order_release);
    writerWakeups.notify_one();
    if (audioOffset == bufferSize)
        audioOffset = 0;
    while (filled - halvesWritten.load(std::memory_order_acquire) == 2
           && phase.load(std::memory_order_acquire) == Phase::kRecording)
        sched_yield();
}

// Sleeps until the audio thread has handed over more than the `written`
// halves, or Close stops the writer: false then.
bool CCachedWavFileIO::WaitForHalf(unsigned written)
{
    for (;;) {
        const unsigned wakeups = writerWakeups.load(std::memory_order_acquire);
        if (phase.load(std::memory_order_acquire) != Phase::kRecording)
            return false;
        if (halvesFilled.load(std::memory_order_acquire) != written)
            return true;
        writerWakeups.wait(wakeups, std::memory_order_acquire);
    }
}

void CCachedWavFileIO::WriterThread()
{
    platform::SetCurrentThreadBelowNormal();
    for (unsigned written = 0;; ++written) {
        const bool ready = WaitForHalf(written);
        if (beforeHalfWrite)
            beforeHalfWrite();
        if (!ready || phase.load(std::memory_order_acquire) != Phase::kRecording)
            break; // Close writes the rest
        std::uint8_t* data = buffer.get() + (written % 2) * halfSize;
        if (sampleKind == kFloat32)
            ZeroNonFinite(data, halfSize);
        int error = 0;
        std::size_t bytes = 0;
        if (dataBytesInFile + halfSize > kMaxDataBytes) {
            error = EFBIG;
        } else {
            bytes = WriteAllAt(fd, data, halfSize, kHeaderBytes + dataBytesInFile);
            if (bytes != halfSize)
                error = errno;
        }
        dataBytesInFile += bytes;
        if (error != 0) {
            // The performer learns at once that the take has stopped; the
            // sound goes on. Close writes nothing more.
            platform::PostMessageText(platform::FileErrorText(error, fileName));
            phase.store(Phase::kWriteFailed, std::memory_order_release);
            break;
        }
        halvesWritten.store(written + 1, std::memory_order_release);
    }
}

// Stops the writer, from any phase but a failed write's.
void CCachedWavFileIO::StopWriter()
{
    Phase recording = Phase::kRecording;
    phase.compare_exchange_strong(recording, Phase::kStopping, std::memory_order_acq_rel);
    writerWakeups.fetch_add(1, std::memory_order_release);
    writerWakeups.notify_one();
    if (writer.joinable())
        writer.join();
}

bool CCachedWavFileIO::Close()
{
    StopWriter();
    switch (phase.load(std::memory_order_acquire)) {
    case Phase::kClosed:
    case Phase::kOpenFailed:
        Reset();
        return true;
    case Phase::kStopping: {
        // From the half the writer would have written next up to the write
        // offset, around the end of the ring when it was a half behind.
        const unsigned written = halvesWritten.load(std::memory_order_acquire);
        pendingStart = written % 2 * halfSize;
        pendingBytes = (halvesFilled.load(std::memory_order_acquire) - written) * halfSize
                       + writeOffset.load(std::memory_order_acquire) % halfSize;
        break;
    }
    default: // a failed writer leaves nothing more to write
        break;
    }
    phase.store(Phase::kUnsettled, std::memory_order_release);
    int error = WritePending() ? 0 : errno;
    const bool settled = Settle();
    if (!settled && error == 0)
        error = errno;
    if (settled && dataBytesInFile > 0 && !takePath.empty()) {
        // In the target's place at last; when it cannot be, the performer
        // is told where the take is.
        if (::rename(takePath.c_str(), targetPath.c_str()) == 0) {
            takePath.clear();
        } else {
            errorText = platform::FileErrorText(errno, fileName) + L"\n"
                        + LoadHostString(kIdsRecordingKeptIn) + L"\n"
                        + platform::FromUtf8(takePath);
            return false;
        }
    }
    if (error != 0) {
        errorText = platform::FileErrorText(error, fileName);
        return false;
    }
    // No frame: no take, the target as it was.
    Abandon();
    Reset();
    return true;
}

// Writes the rest of the ring after the frames already in the file. A
// frame cut short by an error does not count: the next attempt writes it
// again at its own place.
bool CCachedWavFileIO::WritePending()
{
    while (pendingBytes > 0) {
        const unsigned chunk = std::min(pendingBytes, bufferSize - pendingStart);
        std::uint8_t* data = buffer.get() + pendingStart;
        if (sampleKind == kFloat32)
            ZeroNonFinite(data, chunk);
        const unsigned room = static_cast<unsigned>(
            std::min<std::uint64_t>(chunk, kMaxDataBytes - dataBytesInFile));
        const std::size_t written = WriteAllAt(fd, data, room, kHeaderBytes + dataBytesInFile);
        const int error = written < room ? errno : EFBIG;
        const unsigned kept = static_cast<unsigned>(written) / blockAlign * blockAlign;
        dataBytesInFile += kept;
        pendingStart = (pendingStart + kept) % bufferSize;
        pendingBytes -= kept;
        if (written < chunk) {
            errno = error;
            return false;
        }
    }
    return true;
}

// Makes the file a valid WAV of the whole frames it holds, on the disk
// when it holds one.
bool CCachedWavFileIO::Settle()
{
    dataBytesInFile -= dataBytesInFile % blockAlign;
    const std::uint64_t fileLength = kHeaderBytes + dataBytesInFile;
    if (::ftruncate(fd, static_cast<off_t>(fileLength)) != 0
        || !WriteAt(fd, kRiffSizeAt, static_cast<std::uint32_t>(fileLength - 8))
        || !WriteAt(fd, kDataLengthAt, static_cast<std::uint32_t>(dataBytesInFile)))
        return false;
    // On the disk before it replaces anything.
    return dataBytesInFile == 0 || ::fsync(fd) == 0;
}

void CCachedWavFileIO::Reset()
{
    pendingStart = pendingBytes = 0;
    takePath.clear();
    targetPath.clear();
    sampleKind = kInt16;
    phase.store(Phase::kClosed, std::memory_order_release);
    blockAlign = bufferSize = halfSize = audioOffset = 0;
    writeOffset.store(0, std::memory_order_relaxed);
    halvesFilled.store(0, std::memory_order_relaxed);
    halvesWritten.store(0, std::memory_order_relaxed);
    dataBytesInFile = 0;
    buffer.reset();
}
