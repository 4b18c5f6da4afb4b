/*
 * Starts one throw-away PostgreSQL server for the whole test process and hands out its connection
 * string. Get() makes a single attempt and keeps the result: on success the cluster lives in a
 * function-local static, and on failure Why() keeps the reason. Start() finds the server binaries,
 * picks the user to run them as, makes a private folder with mkdtemp, then runs initdb and pg_ctl
 * with their output appended to setup.log. The destructor stops the server and deletes the folder,
 * and an atexit hook makes it run when the program ends.
 */
#include "tests/sql/PgCluster.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace sqltest {

namespace {

// The newest server binaries installed: $ORVANE_PG_BIN, else /usr/lib/postgresql/<n>/bin.
std::string FindBin() {
    // A set ORVANE_PG_BIN wins outright: without initdb under it the result is empty, and the
    // search below is skipped.
    if (const char* env = std::getenv("ORVANE_PG_BIN"); env && *env)
        return fs::exists(fs::path(env) / "initdb") ? std::string(env) : std::string();
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string name = e.path().filename().string();
        // atoi reads the folder's leading number, so "16" beats "15"; a non-numeric name reads as
        // 0 but can still win, since bestVersion starts at -1.
        const int v = std::atoi(name.c_str());
        if (v > bestVersion && fs::exists(e.path() / "bin" / "initdb")) {
            bestVersion = v;
            best = (e.path() / "bin").string();
        }
    }
    return best;
}

int Run(const std::string& command) {
    const int rc = std::system(command.c_str());
    // -1 means the command could not be started; otherwise the command's exit status is returned.
    return rc == -1 ? -1 : WEXITSTATUS(rc);
}

std::unique_ptr<PgCluster>& Instance() {
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

std::string& Reason() {
    static std::string why;
    return why;
}

} // namespace

PgCluster* PgCluster::Get() {
    static bool tried = false;
    // Only one attempt is ever made, so a failed start is not retried and later calls get null.
    if (!tried) {
        tried = true;
        std::unique_ptr<PgCluster> c(new PgCluster);
        // On failure reset() runs the destructor, which removes any folder already made.
        if (c->Start(Reason()))
            Instance() = std::move(c);
        else
            c.reset();
        // Stopped when the test program ends, whatever the tests did.
        std::atexit([] { Instance().reset(); });
    }
    return Instance().get();
}

const std::string& PgCluster::Why() {
    return Reason();
}

bool PgCluster::Start(std::string& why) {
    FBin = FindBin();
    if (FBin.empty()) {
        why = "no PostgreSQL server binaries (initdb) under /usr/lib/postgresql/*/bin "
              "or $ORVANE_PG_BIN";
        return false;
    }
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            why = "running as root and there is no 'postgres' user to run the server as";
            return false;
        }
        FRunAs = "runuser -u postgres -- ";
    }
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated
    // buffer.
    std::string tmpl = (fs::temp_directory_path() / "orvane-pg-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        why = "cannot make a folder for the cluster under " + fs::temp_directory_path().string();
        return false;
    }
    FDir = buf.data();
    if (!FRunAs.empty()) {
        const passwd* pw = getpwnam("postgres");
        // The folder is handed to postgres so that initdb, run through runuser, can write data and
        // logs in it.
        if (chown(FDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            why = "cannot hand " + FDir + " to the postgres user";
            return false;
        }
    }
    const std::string data = FDir + "/data";
    const std::string quiet = " >>" + FDir + "/setup.log 2>&1";
    // Trust authentication for user orvane lets the connection string below work without a
    // password.
    if (Run(FRunAs + FBin + "/initdb -D " + data +
            " -A trust -U orvane -E UTF8 --locale=C --no-sync" + quiet) != 0) {
        why = "initdb failed (see " + FDir + "/setup.log)";
        return false;
    }
    // -w waits up to 60 s; -k puts the socket in FDir, an empty listen_addresses turns TCP off,
    // and durability is switched off because the data is thrown away.
    if (Run(FRunAs + FBin + "/pg_ctl -D " + data + " -l " + FDir + "/server.log -w -t 60" +
            " -o \"-k " + FDir + " -c listen_addresses='' -c fsync=off" +
            " -c full_page_writes=off -c synchronous_commit=off -c work_mem=32MB -c enable_hashagg=off\" start" +
            quiet) != 0) {
        why = "the server did not start (see " + FDir + "/server.log)";
        return false;
    }
    // Set only once pg_ctl start has succeeded, so the destructor stops only a server that was
    // started.
    FRunning = true;
    FConnectionString = "Provider=PostgreSQL;Host=" + FDir + ";Database=postgres;User ID=orvane";
    return true;
}

PgCluster::~PgCluster() {
    if (FRunning)
        Run(FRunAs + FBin + "/pg_ctl -D " + FDir + "/data -m immediate -w stop >/dev/null 2>&1");
    if (!FDir.empty()) {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
}

} // namespace sqltest
