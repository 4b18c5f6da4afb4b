// Durable Request submissions per second: the report counter's queue on SQLite and on
// PostgreSQL, with 1, 4 and 16 clients submitting at once (each its own automation object, as
// each connection of reportcounterd has). Commits of concurrent clients are grouped.
#include "suite/reportcounter/ReportCounter.h"
#include "tests/sql/PgCluster.h"

#include "platform/db/ADODB.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

using namespace reportcounter;
using ole::Variant;

namespace {

// Builds one request of three parts: a 1-based 12-slot environment array, ten caption and
// control-name pairs, and ten values. Each thread reuses its copy for every Request.
Variant Data() {
    Variant env = ole::VarArrayCreate({1, 12});
    env[1] = "WODB57";
    env[2] = 12;
    env[3] = 10;
    env[4] = "COMP01";
    env[5] = "alice";
    env[6] = "COMP01";
    // The timestamp is taken once when Data is built, not per request.
    env[7] = Variant::FromDate(rtl::Now());
    env[8] = "WODB57S";
    env[9] = "B";
    env[10] = 0;
    env[11] = Variant::FromDate(rtl::Now());
    env[12] = "";
    Variant texts = ole::VarArrayCreate({1, 10}), values = ole::VarArrayCreate({1, 10});
    for (int i = 1; i <= 10; ++i) {
        texts[i] = ole::VarArrayOf(
            {Variant("caption " + std::to_string(i)), Variant("ed0" + std::to_string(i))});
        values[i] = "value " + std::to_string(i);
    }
    return ole::VarArrayOf({env, texts, values});
}

// One store per engine for the process; its tables emptied once.
// 0 SQLite, 1 SQLite without waiting for the disk, 2 PostgreSQL.
std::shared_ptr<TJobStore> Store(int kind, std::string& why) {
    // Up to 64 threads call Store at once before their loops, so creation is serialized.
    static std::mutex m;
    static std::shared_ptr<TJobStore> stores[3];
    std::lock_guard lock(m);
    if (stores[kind]) return stores[kind];
    const bool pg = kind == 2;
    TCounterConfig c;
    // Only kind 1 turns synchronous commits off.
    c.SyncCommits = kind != 1;
    if (pg) {
        sqltest::PgCluster* cluster = sqltest::PgCluster::Get();
        if (!cluster) {
            why = "no PostgreSQL: " + sqltest::PgCluster::Why();
            return nullptr;
        }
        c.ConnectionString = cluster->ConnectionString();
    } else {
        // The file name carries the pid and kind, so the two SQLite kinds and concurrent processes
        // never share a file.
        const std::string file =
            (std::filesystem::temp_directory_path() /
             ("rcbench_" + std::to_string(::getpid()) + "_" + std::to_string(kind) + ".db"))
                .string();
        // A leftover file is removed and then recreated with Create=True. The store receives the
        // string without Create.
        std::filesystem::remove(file);
        db::TADOConnection create(nullptr);
        create.SetConnectionString("Provider=SQLite;Data Source='" + file + "';Create=True");
        create.Open();
        c.ConnectionString = "Provider=SQLite;Data Source='" + file + "'";
    }
    auto s = std::make_shared<TJobStore>(c);
    auto conn = s->Connect();
    // Tables are emptied only when the store is made, so later thread-count runs add to rows left
    // by earlier ones.
    conn->Execute("DELETE FROM RCJOB");
    conn->Execute("DELETE FROM RCSEQ");
    stores[kind] = s;
    return s;
}

void BM_Request(benchmark::State& state, int kind) {
    std::string why;
    auto store = Store(kind, why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Each thread gets its own automation object over the shared store.
    const Variant app(ole::DispatchPtr(NewReportCounter(store)));
    const Variant data = Data();
    for (auto _ : state) {
        const Variant no = app.Invoke("Request", {data});
        // A returned "ERROR" marks failure, and the description is read from the same object.
        if (no.AsString() == "ERROR") {
            state.SkipWithError(app.Invoke("ErrorDescript").AsString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Each Threads call adds a run, giving 1, 4, 16 and 64 concurrent clients. The nosync variant
// skips 4.
BENCHMARK_CAPTURE(BM_Request, SQLite, 0)
    ->Threads(1)
    ->Threads(4)
    ->Threads(16)
    ->Threads(64)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Request, SQLite_nosync, 1)
    ->Threads(1)
    ->Threads(16)
    ->Threads(64)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Request, PostgreSQL, 2)
    ->Threads(1)
    ->Threads(4)
    ->Threads(16)
    ->Threads(64)
    ->UseRealTime();
