#include "JackServer.h"

#include "ShellCommand.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How long a server may take to come up on a loaded machine.
constexpr auto kStartLimit = std::chrono::seconds(20);

// Asked of another process, so that a test program that leaves JACK to the
// driver under test never loads the JACK library itself: the library keeps
// process-wide state that such a program watches.
bool TakesClients(const std::string& name)
{
    return CommandOutput("jack_wait --check --server " + Quoted(name) + " 2> /dev/null")
           == "running";
}

} // namespace

bool JackServer::RealTime() const
{
    if (pid <= 0)
        return false;
    DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (tasks == nullptr)
        return false;
    bool realTime = false;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const int policy = sched_getscheduler(std::atoi(task->d_name)) & ~SCHED_RESET_ON_FORK;
        realTime = realTime || policy == SCHED_FIFO || policy == SCHED_RR;
    }
    closedir(tasks);
    return realTime;
}

JackServer::JackServer(const Setup& setup) : setup(setup)
{
    static int serial = 0;
    name = "dorve-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    // Clients never start a server of their own.
    setenv("JACK_NO_START_SERVER", "1", 1);
    running = Launch();
}

JackServer::~JackServer()
{
    // JACK keeps a table of 8 servers in /dev/shm (the test's own, see
    // sound_sandbox.sh), and a killed server's entry is given back only
    // when a server of the same name starts; one started and stopped in
    // order leaves the table as the test found it.
    if (killed && pid <= 0)
        Launch();
    if (pid > 0) {
        kill(pid, SIGTERM);
        Reap();
    }
}

void JackServer::Kill()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        Reap();
        killed = true;
    }
    running = false;
}

bool JackServer::Restart()
{
    Kill();
    running = Launch();
    killed = !running;
    return running;
}

void JackServer::Reap()
{
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

bool JackServer::Launch()
{
    const std::string rate = std::to_string(setup.rate);
    const std::string period = std::to_string(setup.period);
    const std::string captures = std::to_string(setup.captures);
    const std::string playbacks = std::to_string(setup.playbacks);
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // A test that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        // A client late on a loaded machine (sanitizers, other tests) gets
        // 5 s instead of the default half second before the server counts
        // an xrun and drops its block: the tests compare what was played.
        execlp("jackd", "jackd", "-R", "-t", "5000", "-n", name.c_str(), "-d", "dummy", "-r",
               rate.c_str(), "-p", period.c_str(), "-C", captures.c_str(), "-P", playbacks.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        if (TakesClients(name)) {
            if (!RealTime())
                std::fprintf(stderr,
                             "JackServer: the machine grants no real-time scheduling: the server"
                             " %s runs without it, and other work may make it drop cycles\n",
                             name.c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
