// A throw-away PostgreSQL cluster owned by a test run: initdb into a fresh folder, a server on a
// private socket folder (no TCP port), stopped and removed at the end. As root the server runs
// as the "postgres" user, since PostgreSQL refuses to run as root.
#pragma once

#include <string>

namespace sqltest {

class PgCluster {
public:
    // The process's cluster, started on first use. Null when none can run here; Why() then
    // says why (for GTEST_SKIP).
    static PgCluster* Get();
    static const std::string& Why();

    // "Provider=PostgreSQL;Host=<socket folder>;Database=postgres;User ID=orvane"
    const std::string& ConnectionString() const { return FConnectionString; }

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster() = default;
    bool Start(std::string& why);
    std::string FBin, FDir, FRunAs, FConnectionString;
    bool FRunning = false;
};

} // namespace sqltest
