#pragma once
// Direct recording of the performance into a WAV file: stereo at 48000 Hz,
// 16-bit integers or 32-bit floats, a 44-byte header whose two sizes are
// filled when the recording closes.
//
// A take is written into a file of its own beside the target, made under a
// name nobody can know beforehand, and takes the target's place only when
// Close finds a frame in it: until then a file already at the target is
// untouched, and a take without frames leaves nothing behind. Whatever
// fails, the file left is a valid WAV of the whole frames it holds, each as
// it was given (a float that is not finite is recorded as 0, as the 16-bit
// rule makes it 0 or a limit).
//
// Threads: OpenForRecording and Close on the user-interface thread;
// StoreBlock on the audio thread (through the render routine); the file is
// written by the recorder's own writer thread at below-normal priority. The
// buffer is a ring of two halves: the audio thread fills one while the
// writer writes the other. No lock: the count of halves filled is written
// only by the audio thread, the count of halves written only by the writer.
// The audio thread wakes the writer as soon as it has filled a half, so the
// writer has the whole time of the next half to write it. The audio thread
// waits (yielding) only when it would overwrite a half the writer has not
// written yet, so no sample is lost or written twice, and never once the
// writer has failed. The half the writer owns is also where it zeroes
// floats that are not finite, so the audio thread stores floats as they
// come.
//
// A write error of the writer thread is posted to the user-interface thread
// at once (platform/PostedMessages): the sound goes on, the recording stops
// there. Nothing here shows a message; every other failure leaves its text
// in ErrorText() (read it after Close) for the caller to show.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CCachedWavFileIO {
public:
    enum State : int { kClosed = 0, kRecording = 1, kFailed = 3 };
    enum SampleKind : int { kInt16 = 1, kFloat32 = 2 };
    static constexpr unsigned kHeaderBytes = 44;

    // `beforeHalfWrite`, when given, runs on the writer thread each time
    // its wait for a half ends, before it looks whether Close stops it and writes
    // (tests slow the writer down with it).
    explicit CCachedWavFileIO(std::function<void()> beforeHalfWrite = {});
    ~CCachedWavFileIO(); // closes a recording still open; never throws
    CCachedWavFileIO(const CCachedWavFileIO&) = delete;
    CCachedWavFileIO& operator=(const CCachedWavFileIO&) = delete;

    // The ring for a recording buffer of `storedBytes` (the setting), fed
    // blocks of up to `blockFrames` frames: never smaller than two such
    // blocks, so that each half the writer is handed gives it at least a
    // block's time before the audio thread needs it again.
    static unsigned RingBytes(unsigned storedBytes, int sampleKind, int blockFrames);

    // Sample kind 1 records 16-bit integers, any other 32-bit floats. The
    // buffer is rounded down to a multiple of 16 bytes (at least 16), so that
    // each half holds whole frames. An existing link is followed: the take
    // replaces the file it names. False with the message in ErrorText(),
    // leaving no file and the target as it was: 2202 and the platform's text
    // when the take's file cannot be made (a missing folder) or the target
    // cannot be replaced (a folder, a device, a file the user may not
    // write), the platform's text when the header cannot be written, 3000
    // without memory for the buffer, 2200 when the writer thread cannot
    // start.
    bool OpenForRecording(int sampleKind, const std::string& fileName, unsigned bufferBytes);

    // Audio thread: records one block of planar output (left plane, then
    // right plane, `frames` each), frame by frame, left before right.
    void StoreBlock(const float* outputPlanes, int frames) noexcept;

    // The audio thread has stopped storing. Stops the writer, writes what
    // it had not written yet (nothing more after a failed writer), drops a
    // frame cut short, fills in the two sizes and puts the take in the
    // target's place when it holds a frame; a take without frames is
    // removed and the target left alone. False with the platform's text
    // when something could not be written: the file is already a valid WAV
    // of the whole frames it holds, in the target's place when there is
    // one, and the recording stays open so that another Close (or the
    // destructor) writes what is missing, after those frames. When the take
    // cannot take the target's place, the message names the file that
    // holds it.
    bool Close();

    // kClosed, kRecording, or kFailed (opening or writing failed, or a
    // Close could not finish).
    int GetState() const;
    const std::wstring& ErrorText() const { return errorText; }

private:
    // The recording's life cycle.
    enum class Phase : int {
        kClosed,      // nothing open
        kRecording,   // the audio thread stores, the writer writes
        kStopping,    // Close is stopping the writer
        kWriteFailed, // the writer could not write: nothing more is stored
        kOpenFailed,  // OpenForRecording failed: nothing is open
        kUnsettled,   // the writer has stopped; Close has still to finish the file
    };

    void StoreSample(float x) noexcept;
    void HandOverHalf() noexcept;
    void WriterThread();
    bool WaitForHalf(unsigned written);
    void StopWriter();
    bool WritePending();
    bool Settle();
    void Fail(std::wstring text);
    void Abandon() noexcept;
    void Reset();

    std::function<void()> beforeHalfWrite;
    std::atomic<Phase> phase{Phase::kClosed};
    int sampleKind = kInt16;
    unsigned blockAlign = 0;
    unsigned bufferSize = 0;
    unsigned halfSize = 0;
    unsigned audioOffset = 0; // the audio thread's own: where the next sample goes
    // Where the next sample goes, as of the end of the last block stored
    // (for Close).
    std::atomic<unsigned> writeOffset{0};
    // Counts since the recording opened: halves handed to the writer (the
    // audio thread's) and halves in the file (the writer's).
    std::atomic<unsigned> halvesFilled{0};
    std::atomic<unsigned> halvesWritten{0};
    // Changes whenever the writer has something to look at: a half filled,
    // or Close stopping it. The writer sleeps on it.
    std::atomic<unsigned> writerWakeups{0};
    std::uint64_t dataBytesInFile = 0; // the writer's, then Close's
    // The part of the ring that Close has still to write, once the writer
    // has stopped.
    unsigned pendingStart = 0;
    unsigned pendingBytes = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
    int fd = -1;
    std::string fileName;   // as given, for the messages
    std::string targetPath; // the file the take replaces
    std::string takePath;   // the take's own file; empty once it is in place
    std::wstring errorText;
    std::thread writer;
};
