// A full disk at every point of a recording: before the take's file is
// opened, while the writer writes, while Close writes the rest, and another
// attempt once there is room again or still none. Each case runs in a child
// process whose disk is limited: by a file-size limit, which needs no
// privilege, and, where the tests may mount, by a small tmpfs of its own in
// a private mount namespace. Whatever fails, the file left is a valid WAV
// of whole frames, each as fed and none twice; an earlier take is replaced
// only by a take with frames; a write error reaches the performer at once
// and only once.
//
// Each case prints its row of the recorder's fault table.

#include "RecordedSignal.h"
#include "host/core/CCachedWavFileIO.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"
#include "support/FileContents.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFileView.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// What the disk leaves a take: two pages of a tmpfs.
constexpr std::size_t kRoom = 8192;
constexpr std::size_t kNoLimit = 0;
constexpr unsigned kBufferBytes = 8192; // halves of 1024 16-bit or 512 float frames

const std::string kEarlierTake = "an earlier take, whose bytes must outlive a take without frames";

enum class Retry { kNone, kSecondCloseWithRoom, kDestructorWithRoom, kSecondCloseWithoutRoom };

struct FaultCase {
    const char* what;
    int kind;
    std::size_t room; // kNoLimit, or bytes; a room of 1 means none at all
    int frames;       // fed before Close
    Retry retry;
    const char* target; // in the case's folder
    // What must come of it.
    bool opens;
    bool firstCloseSucceeds;
    int framesLeft; // 0: the earlier take stays, nothing else is left
    bool postedAtOnce;
};

const FaultCase kCases[] = {
    {"enough room", 2, kRoom, 1000, Retry::kNone, "take.wav", true, true, 1000, false},
    {"full before Open", 2, 1, 0, Retry::kNone, "take.wav", false, true, 0, false},
    {"full during the run, 16-bit", 1, kRoom, 3072, Retry::kNone, "take.wav", true, true, 2037,
     true},
    {"full during the run, float", 2, kRoom, 1536, Retry::kNone, "take.wav", true, true, 1018,
     true},
    {"full during the final flush, no retry", 2, kRoom, 1023, Retry::kNone, "take.wav", true, false,
     1018, false},
    {"full during the final flush, second Close with room", 2, kRoom, 1023,
     Retry::kSecondCloseWithRoom, "take.wav", true, false, 1023, false},
    {"full during the final flush, destructor with room", 2, kRoom, 1023,
     Retry::kDestructorWithRoom, "take.wav", true, false, 1023, false},
    {"full during the final flush, second Close without room", 2, kRoom, 1023,
     Retry::kSecondCloseWithoutRoom, "take.wav", true, false, 1018, false},
    {"missing folder", 1, kNoLimit, 100, Retry::kNone, "missing/take.wav", false, true, 0, false},
    {"run refused after Open", 1, kNoLimit, 0, Retry::kNone, "take.wav", true, true, 0, false},
};

// A disk that fills: Limit leaves `room` bytes to the take, Lift makes room.
class Disk {
public:
    virtual ~Disk() = default;
    virtual void Limit(std::size_t room) = 0;
    virtual void Lift() = 0;
};

// The file-size limit: a write past it fails with EFBIG, as a full disk's
// would with ENOSPC.
class FileSizeLimit : public Disk {
public:
    FileSizeLimit()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
    }
    void Limit(std::size_t room) override
    {
        rlimit limit = saved;
        limit.rlim_cur = room == 1 ? 0 : room;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    void Lift() override { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved{};
};

// A tmpfs of 64 kB mounted over the folder, filled but for `room` bytes.
// A second link to the earlier take keeps its page in use when the take
// replaces it, so the room stays what it was.
class SmallTmpfs : public Disk {
public:
    SmallTmpfs(const fs::path& folder, const fs::path& target)
        : filler(folder / "filler"), link(folder / "earlier take's second link"), target(target)
    {
    }
    static std::string Mount(const fs::path& folder)
    {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return std::string("mount: ") + std::strerror(errno);
        return {};
    }
    void Limit(std::size_t room) override
    {
        if (room == 1)
            room = 0;
        std::error_code noEarlierTake;
        fs::create_hard_link(target, link, noEarlierTake);
        struct statvfs disk { };
        statvfs(filler.parent_path().c_str(), &disk);
        const std::size_t available = disk.f_bavail * disk.f_frsize;
        std::ofstream(filler, std::ios::binary) << std::string(available - room, 'x');
    }
    void Lift() override
    {
        fs::remove(filler);
        fs::remove(link);
    }

private:
    fs::path filler;
    fs::path link;
    fs::path target;
};

// Runs `body` in a child process; what it returns, or "" when it died.
std::string InChild(const std::function<std::string()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string out;
        try {
            out = body();
        } catch (const std::exception& e) {
            out = std::string("exception\t") + e.what() + "\n";
        }
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(pipeEnds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// The child's findings, one "key<TAB>value" line each.
class Report {
public:
    void Put(const std::string& key, const std::string& value)
    {
        std::string line = value;
        for (char& c : line)
            if (c == '\n')
                c = '|';
        text += key + '\t' + line + '\n';
    }
    void Put(const std::string& key, long long value) { Put(key, std::to_string(value)); }
    std::string text;

    static std::map<std::string, std::string> Parse(const std::string& text)
    {
        std::map<std::string, std::string> fields;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos)
                fields[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return fields;
    }
};

std::string PostedTexts()
{
    std::string texts;
    while (const auto text = platform::TakePostedMessageText())
        texts += (texts.empty() ? "" : "|") + platform::ToUtf8(*text);
    return texts;
}

// The case as a performer meets it, in the child: an earlier take at the
// target, the disk filled, a run, the recorder closed (and again, or
// destroyed), then what is left.
std::string RunCase(const FaultCase& c, Disk& disk, const fs::path& folder)
{
    Report report;
    const fs::path target = folder / c.target;
    if (target.parent_path() == folder)
        std::ofstream(target, std::ios::binary) << kEarlierTake;
    if (c.room != kNoLimit)
        disk.Limit(c.room);
    {
        auto recorder = std::make_unique<CCachedWavFileIO>();
        report.Put("open", recorder->OpenForRecording(c.kind, target.string(), kBufferBytes));
        report.Put("openText", platform::ToUtf8(recorder->ErrorText()));
        Feed(*recorder, c.frames, 100);
        report.Put("postedBeforeClose", PostedTexts());
        report.Put("close", recorder->Close());
        report.Put("closeText", platform::ToUtf8(recorder->ErrorText()));
        switch (c.retry) {
        case Retry::kNone:
            break;
        case Retry::kSecondCloseWithRoom:
            disk.Lift();
            report.Put("secondClose", recorder->Close());
            break;
        case Retry::kDestructorWithRoom:
            disk.Lift();
            break;
        case Retry::kSecondCloseWithoutRoom:
            report.Put("secondClose", recorder->Close());
            break;
        }
        recorder.reset();
        report.Put("postedAfterClose", PostedTexts());
    }
    disk.Lift();

    int others = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        others += entry.path() != target;
    report.Put("otherFiles", others);
    report.Put("exists", fs::exists(target));
    if (!fs::exists(target))
        return report.text;
    report.Put("earlierTakeKept", FileContents(target) == kEarlierTake);
    const WavFileView file(target);
    if (file.bytes.size() >= 44) {
        const unsigned blockAlign = c.kind == CCachedWavFileIO::kInt16 ? 4 : 8;
        report.Put("fileBytes", static_cast<long long>(file.bytes.size()));
        report.Put("riff", file.U32(4));
        report.Put("data", file.U32(40));
        report.Put("wholeFrames", static_cast<long long>((file.bytes.size() - 44) / blockAlign));
        report.Put("framesAsFed", FramesAsFed(file, c.kind));
        report.Put("soxiFrames",
                   CommandOutput("soxi -s " + Quoted(target.string()) + " 2>/dev/null"));
    }
    return report.text;
}

std::string ReasonOf(bool tmpfs)
{
    return tmpfs ? "No space left on device" : "File too large";
}

void CheckCase(const FaultCase& c, const fs::path& folder, bool tmpfs,
               std::map<std::string, std::string> r)
{
    const std::string target = (folder / c.target).string();
    const unsigned blockAlign = c.kind == CCachedWavFileIO::kInt16 ? 4 : 8;
    EXPECT_EQ(r["open"], c.opens ? "1" : "0");
    EXPECT_EQ(r["close"], c.firstCloseSucceeds ? "1" : "0");
    if (c.framesLeft > 0) {
        // The take, in the target's place, a valid WAV of whole frames as fed.
        EXPECT_EQ(r["exists"], "1");
        EXPECT_EQ(r["earlierTakeKept"], "0");
        const long long dataBytes = static_cast<long long>(c.framesLeft) * blockAlign;
        EXPECT_EQ(r["fileBytes"], std::to_string(44 + dataBytes));
        EXPECT_EQ(r["riff"], std::to_string(36 + dataBytes));
        EXPECT_EQ(r["data"], std::to_string(dataBytes));
        EXPECT_EQ(r["framesAsFed"], std::to_string(c.framesLeft));
        EXPECT_EQ(r["soxiFrames"], std::to_string(c.framesLeft));
    } else if (std::string(c.target).find('/') == std::string::npos) {
        EXPECT_EQ(r["earlierTakeKept"], "1") << "the earlier take's bytes";
    } else {
        EXPECT_EQ(r["exists"], "0");
    }
    EXPECT_EQ(r["otherFiles"], "0") << "nothing left beside the target";

    const std::string fullDisk = target + ": " + ReasonOf(tmpfs);
    if (!c.opens) {
        const std::string expected = c.room == kNoLimit
                                         ? platform::ToUtf8(LoadHostString(2202)) + "|" + target
                                               + ": No such file or directory"
                                         : fullDisk;
        EXPECT_EQ(r["openText"], expected);
    }
    // A writer's error is posted before Close and never shown again.
    EXPECT_EQ(r["postedBeforeClose"], c.postedAtOnce ? fullDisk : "");
    EXPECT_EQ(r["postedAfterClose"], "");
    if (c.opens) {
        EXPECT_EQ(r["closeText"], c.firstCloseSucceeds ? "" : fullDisk);
    }
    switch (c.retry) {
    case Retry::kSecondCloseWithRoom:
        EXPECT_EQ(r["secondClose"], "1");
        break;
    case Retry::kSecondCloseWithoutRoom:
        EXPECT_EQ(r["secondClose"], "0");
        break;
    default:
        break;
    }
}

void PrintRow(const char* disk, const FaultCase& c, std::map<std::string, std::string> r)
{
    std::ostringstream row;
    row << "| " << disk << " | " << c.what << " | " << (c.kind == 1 ? "16-bit" : "float")
        << " | open " << r["open"] << " | close " << r["close"];
    if (r.count("secondClose"))
        row << ", again " << r["secondClose"];
    row << " | ";
    if (r["exists"] != "1")
        row << "no file";
    else if (r["earlierTakeKept"] == "1")
        row << "earlier take, bytes unchanged";
    else
        row << r["wholeFrames"] << " frames, " << r["fileBytes"] << " bytes, RIFF " << r["riff"]
            << ", data " << r["data"] << ", soxi -s " << r["soxiFrames"] << ", as fed "
            << r["framesAsFed"];
    row << " | posted at once: " << (r["postedBeforeClose"].empty() ? "-" : r["postedBeforeClose"])
        << " | shown at the end: "
        << (r["closeText"].empty() ? (r["openText"].empty() ? "-" : r["openText"]) : r["closeText"])
        << " | others left " << r["otherFiles"] << " |";
    std::cout << row.str() << std::endl;
}

TEST(RecorderFaults, UnderAFileSizeLimit)
{
    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string out = InChild([&] {
            FileSizeLimit disk;
            return RunCase(c, disk, folder.Path());
        });
        ASSERT_FALSE(out.empty()) << "the child died";
        const auto report = Report::Parse(out);
        ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
        CheckCase(c, folder.Path(), false, report);
        PrintRow("file-size limit", c, report);
    }
}

TEST(RecorderFaults, OnASmallTmpfs)
{
    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string out = InChild([&] {
            if (const std::string refused = SmallTmpfs::Mount(folder.Path()); !refused.empty())
                return "skip\t" + refused + "\n";
            SmallTmpfs disk(folder.Path(), folder / c.target);
            return RunCase(c, disk, folder.Path());
        });
        ASSERT_FALSE(out.empty()) << "the child died";
        const auto report = Report::Parse(out);
        if (report.count("skip"))
            GTEST_SKIP() << "no private tmpfs here: " << report.at("skip");
        ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
        CheckCase(c, folder.Path(), true, report);
        PrintRow("64 kB tmpfs", c, report);
    }
}

} // namespace
