// reportcounterd: hosts the report counter over the wire and runs the job queue.
//   reportcounterd run              serve in the foreground until SIGINT/SIGTERM
//   reportcounterd status           queue counts and whether the server answers
//   reportcounterd list [--all]     queued and running jobs (--all: every job)
//   reportcounterd cancel <job>     cancels a queued job
// --port N (after the command) overrides the profile's port for any command.
// The installation comes from the registry file ($ORVANE_REGISTRY) and OrvaneS.ini.
#include "platform/db/ADODB.h"
#include "platform/midas/Server.h"
#include "suite/reportcounter/ReportCounter.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace reportcounter;

namespace {

volatile std::sig_atomic_t Stopping = 0;

void OnSignal(int) {
    Stopping = 1;
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s run | status | list [--all] | cancel <job number>  [--port N]\n", self);
    return 2;
}

bool Answers(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::inet_pton(AF_INET, address == "0.0.0.0" ? "127.0.0.1" : address.c_str(),
                                &a.sin_addr) == 1 &&
                    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

int Run(TCounterConfig config) {
    auto store = TJobStore::Shared(config);
    store->Connect(); // the schema, and a clear failure before anything listens
    ole::RegisterComFactory(ProgID, [store] { return ole::DispatchPtr(NewReportCounter(store)); });
    TJobRunner runner(store);
    runner.Start();
    midas::TServerConfig sc;
    sc.Address = config.Address;
    sc.Port = uint16_t(config.Port);
    sc.Secret = config.Secret;
    sc.Classes.push_back({ProgID, {}});
    midas::TSocketServer server(sc);
    server.Start();
    std::printf("PORT %u\n", unsigned(server.Port()));
    std::fflush(stdout);
    LogLine(config, "reportcounterd " + config.Instance + " listening on " + config.Address + ":" +
                        std::to_string(server.Port()));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!Stopping)
        ::usleep(100 * 1000);
    server.Stop();
    runner.Stop();
    LogLine(config, "reportcounterd " + config.Instance + " stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(argv[0]);
    const std::string cmd = argv[1];
    try {
        TCounterConfig config = ConfigFromInstallation();
        std::vector<const char*> args;
        for (int i = 2; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
                config.Port = std::atoi(argv[++i]);
            else
                args.push_back(argv[i]);
        }
        if (cmd == "run") return args.empty() ? Run(config) : Usage(argv[0]);
        TJobStore store(config);
        if (cmd == "status") {
            std::map<std::string, int> counts;
            for (const TJobRow& j : store.List(true))
                ++counts[j.Status];
            std::printf("server %s:%d %s\n", config.Address.c_str(), config.Port,
                        Answers(config.Address, config.Port) ? "answers" : "does not answer");
            for (const char* s : {"queued", "running", "done", "failed", "cancelled"})
                std::printf("%-9s %d\n", s, counts[s]);
            return 0;
        }
        if (cmd == "list") {
            const bool all = args.size() == 1 && !std::strcmp(args[0], "--all");
            for (const TJobRow& j : store.List(all))
                std::printf("%s %-8s %-10s %s mode %d runs %d next %s %s\n", j.JobNo.c_str(),
                            j.Program.c_str(), j.Status.c_str(), j.Kind.c_str(), j.RunMode,
                            j.RunCount, j.NextRun.empty() ? "-" : j.NextRun.c_str(),
                            j.Message.c_str());
            return 0;
        }
        if (cmd == "cancel" && args.size() == 1) {
            if (store.Cancel(args[0])) {
                std::printf("job %s cancelled\n", args[0]);
                return 0;
            }
            std::fprintf(stderr, "job %s is not queued or running\n", args[0]);
            return 1;
        }
        return Usage(argv[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reportcounterd: %s\n", e.what());
        return 1;
    }
}
