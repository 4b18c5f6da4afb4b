// LISTEN on a PostgreSQL queue: one connection of its own, waited on with poll() beside a pipe
// that Stop writes to, so a notice wakes the runners within a round trip.
#include "suite/reportcounter/ReportCounter.h"

#include "platform/db/SqlEngine.h"

#include <libpq-fe.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace reportcounter {

namespace {

// Waits for the stop pipe up to ms; true when stopping.
bool StopRequested(int fd, int ms) {
    // Any byte on the pipe, which Stop writes, ends the wait at once and answers true; running out
    // the ms answers false.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

PGconn* ConnectListener(const std::string& connectionString, std::string& why) {
    const db::sql::TConnectionSettings s = db::sql::ParseConnectionString(connectionString);
    // Each key falls back to the next as its default, so Host is used first, then Server, then
    // Data Source.
    const std::string host = s.Get("Host", s.Get("Server", s.Get("Data Source")));
    const std::string port = s.Get("Port", "5432");
    const std::string db = s.Get("Database", s.Get("Initial Catalog"));
    const std::string user = s.Get("User ID", s.Get("User"));
    const std::string password = s.Get("Password");
    const std::string timeout = s.Get("Connect Timeout", "10");
    const char* keys[] = {
        "host", "port", "dbname", "user", "password", "connect_timeout", "application_name",
        nullptr};
    const char* values[] = {host.c_str(),     port.c_str(),    db.c_str(),     user.c_str(),
                            password.c_str(), timeout.c_str(), "orvane-rcjob", nullptr};
    // Empty settings become null so libpq applies its own defaults. The error message below shows
    // an empty host as localhost.
    for (int i = 0; keys[i]; ++i)
        if (!*values[i]) values[i] = nullptr;
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        why = "cannot connect to " + (host.empty() ? std::string("localhost") : host) + ":" + port +
              "/" + db + ": " + (c ? rtl::Trim(PQerrorMessage(c)) : "out of memory");
        PQfinish(c);
        return nullptr;
    }
    // The connection is handed back only once LISTEN succeeds; a connection without it would never
    // see a notice.
    PGresult* r = PQexec(c, (std::string("LISTEN ") + TPgListener::Channel()).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        why = "LISTEN failed: " + rtl::Trim(PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

} // namespace

TPgListener::TPgListener(std::string connectionString, std::function<void()> onNotify,
                         std::function<void(const std::string&)> onError)
    : FConnectionString(std::move(connectionString)), FOnNotify(std::move(onNotify)),
      FOnError(std::move(onError)) {}

TPgListener::~TPgListener() {
    Stop();
}

void TPgListener::Start() {
    // A second Start while the thread runs does nothing.
    if (FThread.joinable()) return;
    // The pipe must exist before the thread starts, since Listen polls FPipe[0] from its first
    // wait.
    if (::pipe2(FPipe, O_CLOEXEC) != 0)
        throw rtl::EOleError("listener: pipe failed (errno " + std::to_string(errno) + ")");
    FThread = std::thread([this] { Listen(); });
}

void TPgListener::Stop() {
    if (FThread.joinable()) {
        const char b = 1;
        // The byte is never read, so every later poll on the pipe returns at once. Listen
        // therefore leaves from its inner loop and from its retry waits alike.
        while (::write(FPipe[1], &b, 1) < 0 && errno == EINTR) {
        }
        FThread.join();
    }
    // Closing comes after the join, and resetting to -1 makes a second Stop, such as the
    // destructor's, close nothing twice.
    for (int& fd : FPipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void TPgListener::Listen() {
    while (true) {
        std::string why;
        PGconn* c = ConnectListener(FConnectionString, why);
        if (!c) {
            FOnError(why);
            if (StopRequested(FPipe[0], 2000)) return;
            continue;
        }
        // Jobs submitted while nobody listened are found by this look.
        FOnNotify();
        bool stop = false;
        while (!stop) {
            pollfd p[2] = {{PQsocket(c), POLLIN, 0}, {FPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                why = "poll failed (errno " + std::to_string(errno) + ")";
                break;
            }
            // Stop is checked before input, so a stop wins over a notice that arrives in the same
            // wake.
            if (p[1].revents) {
                stop = true;
                break;
            }
            if (!PQconsumeInput(c)) {
                why = "connection lost: " + rtl::Trim(PQerrorMessage(c));
                break;
            }
            bool any = false;
            // All pending notices are drained, and any number of them give a single FOnNotify
            // call.
            while (PGnotify* n = PQnotifies(c)) {
                PQfreemem(n);
                any = true;
            }
            if (any) FOnNotify();
        }
        PQfinish(c);
        // A requested stop leaves without reporting. A failure reports why, then reconnects after
        // one second.
        if (stop) return;
        FOnError(why);
        if (StopRequested(FPipe[0], 1000)) return;
    }
}

} // namespace reportcounter
