/*
 * Builds and shares the demo installations the work-center tests run on, and carries the fixture's
 * setup. Installation creates one layout per engine on first request and keeps it for the program;
 * for PostgreSQL it first recreates a dedicated database in the test cluster. Open sets
 * ORVANE_REGISTRY to the installation's registry file, clears the window script, and builds a
 * manager whose three services it fetches once per test. TearDown releases the registry guard.
 */
#include "tests/workcenter/WorkCenterFixture.h"

#include "platform/db/ADODB.h"
#include "tests/sql/PgCluster.h"

#include <map>

namespace wctest {

std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

std::string S(const Variant& v) {
    return ole::VarToStr(v);
}

namespace {

struct TInstalled {
    testing_support::TempDir Dir;
    demo::TDemoLayout Layout;
};

// A database of its own in the test cluster, as "Host=...;Database=...;User ID=...".
std::string PgDatabase() {
    db::TADOConnection admin(nullptr);
    admin.SetConnectionString(sqltest::PgCluster::Get()->ConnectionString());
    admin.Execute("DROP DATABASE IF EXISTS workcenter");
    admin.Execute("CREATE DATABASE workcenter");
    std::string settings = sqltest::PgCluster::Get()->ConnectionString();
    // Drops everything up to and including the first ';'. For example,
    // "Provider=X;Host=h;Database=postgres;..." becomes "Host=h;Database=postgres;...".
    settings = settings.substr(settings.find(';') + 1); // without the provider
    // 17 is the length of "Database=postgres", so replace swaps exactly that pair. This relies on
    // the cluster string naming that database.
    const size_t db = settings.find("Database=postgres");
    return settings.replace(db, 17, "Database=workcenter");
}

} // namespace

const demo::TDemoLayout* Installation(Engine engine) {
    // Each installation is held by unique_ptr in a static map, so its TempDir and layout stay
    // alive and the returned pointer stays valid.
    static std::map<Engine, std::unique_ptr<TInstalled>> made;
    auto& slot = made[engine];
    if (!slot) {
        // operator[] left the slot null. When PostgreSQL cannot run the slot stays empty, so every
        // later call checks the cluster again and returns null.
        if (engine == Engine::PostgreSQL && !sqltest::PgCluster::Get()) return nullptr;
        slot = std::make_unique<TInstalled>();
        demo::TDemoOptions o;
        o.Database = engine == Engine::SQLite ? demo::TDemoDatabase::SQLite
                                              : demo::TDemoDatabase::PostgreSQL;
        if (engine == Engine::PostgreSQL) o.PgServer = PgDatabase();
        o.Data.PasswordIterations = 1000;
        o.Data.Invoices = 300;
        o.Data.OtherDocuments = 100;
        slot->Layout = demo::CreateDemoInstallation(slot->Dir.File("inst"), o);
        // The job's server library, as GetFileList finds it.
        testing_support::WriteFile(slot->Layout.Root + "S_PKG/WODB57S.so", "library");
    }
    return &slot->Layout;
}

void WorkCenterBase::Open(Engine engine) {
    L = Installation(engine);
    // GTEST_SKIP returns from Open only, but the recorded skip makes gtest skip the test body
    // after SetUp.
    if (!L) GTEST_SKIP() << "PostgreSQL tests skipped: " << sqltest::PgCluster::Why();
    // The registry variable is set before the configuration and manager below are built.
    FRegistry = std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", L->RegistryFile);
    // The script is one static object, so answers and records left by an earlier test are cleared
    // here.
    Script() = {};
    Config = workcenter::ConfigFromInstallation();
    // Wrapping the manager in a Variant lets the tests make late-bound Get and Invoke calls.
    Manager = Variant(ole::DispatchPtr(workcenter::NewManager(Config)));
    Counter = Manager.Get("Com_Counter");
    Validator = Manager.Get("Com_Validator");
    F2 = Manager.Get("Com_F2Window");
}

void WorkCenterBase::TearDown() {
    FRegistry.reset();
}

// Each call opens its own connection. [0][0] takes the N of the first row, which a COUNT(*) query
// always yields.
int64_t WorkCenterBase::Count(const std::string& sql) {
    db::TADOConnection conn(nullptr);
    conn.SetConnectionString(L->ConnectionString);
    return conn.SelectRows(sql, "N")[0][0].AsInt64();
}

} // namespace wctest
