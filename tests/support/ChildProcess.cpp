/*
 * Runs a server program as a child whose standard output is a pipe, reads the "PORT <n>" line it
 * writes first, and keeps its pid for later signals. The constructor either returns with the port
 * read, or kills and reaps the child and throws. Kill clears the pid, so the destructor after an
 * explicit Kill does nothing.
 */
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

TServerProcess::TServerProcess(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed here, or fscanf would block forever
    // instead of seeing end of file when the child exits without announcing.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        FPid = 0;
        throw std::runtime_error("cannot start " + program);
    }
    FILE* f = fdopen(out[0], "r");
    const bool ok = f && std::fscanf(f, "PORT %u", &FPort) == 1;
    if (f) std::fclose(f);
    if (!ok) {
        Kill();
        throw std::runtime_error(program + " did not announce its port");
    }
}

TServerProcess::~TServerProcess() {
    Kill();
}

void TServerProcess::Stop() {
    ::kill(FPid, SIGSTOP);
    waitpid(FPid, nullptr, WUNTRACED);
}

void TServerProcess::Continue() {
    ::kill(FPid, SIGCONT);
}

void TServerProcess::Kill() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
}

} // namespace testing_support
