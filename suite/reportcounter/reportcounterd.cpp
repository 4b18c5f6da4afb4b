// reportcounterd: hosts the report counter over the wire and runs the job queue.
//   reportcounterd run              serve in the foreground until SIGINT/SIGTERM
//   reportcounterd status           queue counts, the runners' heartbeats, whether it answers
//   reportcounterd list [--all]     queued and running jobs (--all: every job)
//   reportcounterd cancel <job>     cancels a queued job
//   reportcounterd submit [options] submits test jobs to the server over the wire
// --port N and --instance NAME (after the command) override the profile for any command.
// The installation comes from the registry file ($ORVANE_REGISTRY) and OrvaneS.ini.
#include "platform/db/ADODB.h"
#include "platform/midas/SConnect.h"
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

// Set by OnSignal and polled by Run's wait loop. Because it is a volatile sig_atomic_t, the loop
// sees a write made from inside a signal handler.
volatile std::sig_atomic_t Stopping = 0;

// The handler only raises the flag. All shutdown work happens in Run once the loop notices it.
void OnSignal(int) {
    Stopping = 1;
}

// Returns 2 so that main can pass it straight out as the exit status. Submit uses 2 to ask for
// this message too.
int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s run | status | list [--all] | cancel <job number>\n"
                 "          | submit [--count N] [--program ID] [--mode 0|1|2] [--value TEXT]\n"
                 "       [--port N] [--instance NAME]\n",
                 self);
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

// Condition data of a test job: the environment of a batch job of the demo company, one option
// value (what the job library reads), run mode and start time as given.
ole::Variant TestJobData(const std::string& program, int mode, const std::string& value) {
    using ole::Variant;
    // Bounds are 1 and 12, so the environment is indexed 1 to 12 rather than from 0.
    Variant env = ole::VarArrayCreate({1, 12});
    const double now = rtl::Now();
    env[1] = program;
    env[2] = 12;
    env[3] = 1;
    env[4] = "KT01";
    env[5] = "DEMO";
    env[6] = "COMP01";
    env[7] = Variant::FromDate(now);
    env[8] = program + "S";
    env[9] = "B";
    env[10] = mode;
    env[11] = Variant::FromDate(now);
    env[12] = "";
    // Index 0 holds the environment. Index 1 holds a one-element list of one two-string pair.
    // Index 2 holds a one-element list with the value argument.
    Variant data = ole::VarArrayCreate({0, 2});
    data[0] = env;
    data[1] = ole::VarArrayOf({ole::VarArrayOf({Variant("value"), Variant("ed01")})});
    data[2] = ole::VarArrayOf({Variant(value)});
    return data;
}

// Lets unique_ptr free the connection through Free rather than delete, also when Open or Invoke
// throws.
struct FreeComponent {
    void operator()(vcl::TComponent* c) const { c->Free(); }
};

// Returns 0 when every request got a job number and 1 when any answered ERROR. It returns 2 for
// bad options, which main turns into the usage text.
int Submit(const TCounterConfig& config, const std::vector<const char*>& args) {
    int count = 1, mode = 0;
    std::string program = "QDEMO", value = "200";
    // Options are read as flag and value pairs. For example, "--count 3 --mode" handles --count
    // and leaves the lone --mode to the odd-size check below.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string k = args[i];
        if (k == "--count")
            count = std::atoi(args[i + 1]);
        else if (k == "--program")
            program = args[i + 1];
        else if (k == "--mode")
            mode = std::atoi(args[i + 1]);
        else if (k == "--value")
            value = args[i + 1];
        else
            return 2;
    }
    // A flag without a value makes the count odd, so it is rejected like an unknown flag.
    if (args.size() % 2) return 2;
    std::unique_ptr<midas::TSocketConnection, FreeComponent> conn(
        vcl::Create<midas::TSocketConnection>(nullptr));
    conn->SetAddress(config.Address == "0.0.0.0" ? "127.0.0.1" : config.Address);
    conn->SetPort(config.Port);
    conn->SetServerName(ProgID);
    conn->SetSecret(config.Secret);
    conn->Open();
    // Requests go through the server's dispatch object by method name.
    const ole::Variant app = conn->AppServer();
    // Built once, so all count requests carry identical data, including the same two start times.
    const ole::Variant data = TestJobData(program, mode, value);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Request answers with the job number as text, or with ERROR in any letter case. In that
        // case ErrorDescript gives the reason and the loop carries on with the next request.
        const std::string no = ole::VarToStr(app.Invoke("Request", {data}));
        if (rtl::SameText(no, "ERROR")) {
            std::printf("ERROR %s\n", ole::VarToStr(app.Invoke("ErrorDescript")).c_str());
            ++failed;
        } else {
            std::printf("%s\n", no.c_str());
        }
    }
    return failed ? 1 : 0;
}

// The store's schema is checked before the factory and runner exist. The listener starts only
// after both, and signals are handled only once it is up.
int Run(TCounterConfig config) {
    auto store = TJobStore::Shared(config);
    store->Connect(); // the schema, and a clear failure before anything listens
    // Every counter object the server creates shares this one store with the runner.
    ole::RegisterComFactory(ProgID, [store] { return ole::DispatchPtr(NewReportCounter(store)); });
    TJobRunner runner(store);
    runner.Start();
    midas::TServerConfig sc;
    sc.Address = config.Address;
    sc.Port = uint16_t(config.Port);
    sc.Secret = config.Secret;
    // The report counter's ProgID is the only class this server serves.
    sc.Classes.push_back({ProgID, {}});
    midas::TSocketServer server(sc);
    server.Start();
    // Prints the port actually bound, which differs from config.Port when 0 asked for any free
    // port. The flush makes the line visible at once when stdout is a pipe.
    std::printf("PORT %u\n", unsigned(server.Port()));
    std::fflush(stdout);
    LogLine(config, "reportcounterd " + config.Instance + " listening on " + config.Address + ":" +
                        std::to_string(server.Port()));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Checks every 100 ms, so shutdown begins within about a tenth of a second of SIGINT or
    // SIGTERM.
    while (!Stopping)
        ::usleep(100 * 1000);
    // The listener goes down before the runner stops.
    server.Stop();
    runner.Stop();
    LogLine(config, "reportcounterd " + config.Instance + " stopped");
    return 0;
}

} // namespace

// Exit status is 0 on success, 1 on a failed run, cancel or thrown exception, and 2 with the usage
// text for a bad command line.
int main(int argc, char** argv) {
    if (argc < 2) return Usage(argv[0]);
    const std::string cmd = argv[1];
    try {
        TCounterConfig config = ConfigFromInstallation();
        std::vector<const char*> args;
        // --port and --instance are taken from anywhere after the command, and the rest keep their
        // order. For example, "list --all --port 9000" leaves args as just "--all". A trailing
        // --port with no value stays in args.
        for (int i = 2; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
                config.Port = std::atoi(argv[++i]);
            } else if (!std::strcmp(argv[i], "--instance") && i + 1 < argc) {
                config.Instance = argv[++i];
                config.InstanceGiven = true;
            } else {
                args.push_back(argv[i]);
            }
        }
        // The default name follows the port given; any free port (0) gets one of its own.
        if (!config.InstanceGiven) {
            // The buffer starts empty and gethostname may use one byte less, so the name stays
            // terminated if it is cut short.
            char host[256] = "";
            ::gethostname(host, sizeof host - 1);
            // For example, host app1 with port 9000 gives "app1:9000", while port 0 with pid 4321
            // gives "app1:pid4321".
            config.Instance =
                std::string(host) + ":" +
                (config.Port ? std::to_string(config.Port) : "pid" + std::to_string(::getpid()));
        }
        if (cmd == "run") return args.empty() ? Run(config) : Usage(argv[0]);
        if (cmd == "submit") {
            const int rc = Submit(config, args);
            return rc == 2 ? Usage(argv[0]) : rc;
        }
        // These commands read the job store directly instead of going through the server.
        TJobStore store(config);
        if (cmd == "status") {
            // Map lookups start at zero, so a status with no jobs prints 0. Statuses other than
            // the five listed are counted but not printed.
            std::map<std::string, int> counts;
            for (const TJobRow& j : store.List(true))
                ++counts[j.Status];
            std::printf("server %s:%d %s\n", config.Address.c_str(), config.Port,
                        Answers(config.Address, config.Port) ? "answers" : "does not answer");
            for (const char* s : {"queued", "running", "done", "failed", "cancelled"})
                std::printf("%-9s %d\n", s, counts[s]);
            for (const TJobStore::TNode& n : store.Nodes())
                std::printf("runner %s (%s, %s pid %d) %s, last heartbeat %s\n", n.Instance.c_str(),
                            n.Kind.c_str(), n.Host.c_str(), n.Pid, n.Alive ? "alive" : "silent",
                            n.Beat.c_str());
            return 0;
        }
        if (cmd == "list") {
            // --all counts only when it is the only argument. Any other extra arguments give the
            // default list.
            const bool all = args.size() == 1 && !std::strcmp(args[0], "--all");
            for (const TJobRow& j : store.List(all))
                std::printf("%s %-8s %-10s %s mode %d runs %d next %s by %s %s\n", j.JobNo.c_str(),
                            j.Program.c_str(), j.Status.c_str(), j.Kind.c_str(), j.RunMode,
                            j.RunCount, j.NextRun.empty() ? "-" : j.NextRun.c_str(),
                            j.Owner.empty() ? "-" : j.Owner.c_str(), j.Message.c_str());
            return 0;
        }
        // Cancel needs exactly one argument, the job number. Any other form falls through to the
        // usage text.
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
