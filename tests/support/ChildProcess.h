// A server program started in a child process for a test: it announces "PORT <n>" on its
// standard output once it listens. Killed (and reaped) with the object.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class TServerProcess {
public:
    // Starts program with args; throws std::runtime_error when it cannot start or does not
    // announce its port.
    TServerProcess(const std::string& program, const std::vector<std::string>& args);
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    unsigned Port() const { return FPort; }
    // Stops the process and waits until it is stopped; Continue lets it go on.
    void Stop();
    void Continue();
    void Kill();

private:
    pid_t FPid = 0;
    unsigned FPort = 0;
};

} // namespace testing_support
