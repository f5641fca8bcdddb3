#pragma once
// A JACK server with the dummy backend for one test: started under a name
// of its own (so tests can run side by side), made the default server of
// this process's clients, stopped when the object goes or the test process
// ends. It runs with real-time scheduling where the machine grants it, so
// that a busy machine does not make it drop cycles; where it is not
// granted, the test's output says so.

#include <string>
#include <sys/types.h>

class JackServer {
public:
    struct Setup {
        int rate = 48000;
        int period = 256;
        int captures = 2;
        int playbacks = 2;
    };

    explicit JackServer(const Setup& setup);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Whether the server came up and takes clients.
    bool Running() const { return running; }
    // Whether its process thread runs with real-time scheduling.
    bool RealTime() const;
    // Ends the server at once, as a crash would.
    void Kill();
    // Starts it again under the same name.
    bool Restart();

private:
    bool Launch();
    void Reap();

    Setup setup;
    std::string name;
    pid_t pid = -1;
    bool running = false;
    bool killed = false;
};
