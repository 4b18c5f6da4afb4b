// The receivables statement of step 2 for one customer with 10,000 and 100,000 open documents,
// fetched into variant rows through the connection, against the bare engine preparing and
// stepping through the same (adapted) statement. Figures: the connection at most 1.3x the bare
// engine; 100,000 rows at most 11x the time of 10,000.
#include "platform/db/ADODB.h"
#include "tests/sql/PgCluster.h"
#include "tests/sql/SqlFixture.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// One customer per size, in one database per engine.
std::string Customer(int documents) {
    // Gives "N10000" and "N100000", one customer per benchmark size.
    return "N" + std::to_string(documents);
}

// The other four filter arguments are left empty.
std::string Statement(int documents) {
    return sqltest::CompanySql(sqltest::ReceivablesSql(Customer(documents), "", "", "", ""));
}

// One database per engine with both customers, made once for the whole run.
struct TSetup {
    // Stays empty for PostgreSQL, where nothing on disk is removed.
    std::string Dir;
    std::unique_ptr<db::TADOConnection> Conn;
    ~TSetup() {
        // The connection is closed before its directory is deleted.
        Conn.reset();
        if (!Dir.empty()) std::filesystem::remove_all(Dir);
    }
};

db::TADOConnection* Connection(bool pg, benchmark::State& state) {
    // One slot per engine, kept until exit, when ~TSetup cleans up. A missing cluster leaves the
    // slot empty, and each call skips again.
    static std::map<bool, std::unique_ptr<TSetup>> made;
    auto& slot = made[pg];
    if (slot) return slot->Conn.get();
    auto setup = std::make_unique<TSetup>();
    setup->Conn = std::make_unique<db::TADOConnection>(nullptr);
    if (pg) {
        sqltest::PgCluster* cluster = sqltest::PgCluster::Get();
        if (!cluster) {
            state.SkipWithError(("no PostgreSQL: " + sqltest::PgCluster::Why()).c_str());
            return nullptr;
        }
        setup->Conn->SetConnectionString(cluster->ConnectionString());
    } else {
        char tmpl[] = "/tmp/orvane-sqlbench-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array.
        setup->Dir = mkdtemp(tmpl);
        setup->Conn->SetConnectionString("Provider=SQLite;Data Source=" + setup->Dir +
                                         "/system.db;Create=True");
    }
    sqltest::CreateFixture(*setup->Conn);
    // Both customers' documents go into the same tables, so each statement filters one customer
    // out of the combined data.
    for (int documents : {10000, 100000})
        sqltest::AddOpenDocuments(*setup->Conn, Customer(documents), documents);
    // Gives the planner statistics after the bulk inserts.
    if (pg) setup->Conn->Execute("ANALYZE");
    slot = std::move(setup);
    return slot->Conn.get();
}

void Check(benchmark::State& state, int rows, int documents) {
    // Compares the row count of the last iteration only.
    if (rows != documents) state.SkipWithError("the statement did not give one row per document");
}

void BM_Connection(benchmark::State& state, bool pg, bool freeInside) {
    const int documents = int(state.range(0));
    db::TADOConnection* conn = Connection(pg, state);
    if (!conn) return;
    const std::string sql = Statement(documents);
    int rows = 0;
    for (auto _ : state) {
        ole::Variant result = conn->SelectRows(sql, sqltest::kReceivablesFields);
        rows = ole::VarArrayLength(result);
        benchmark::DoNotOptimize(result);
        // With freeInside true, the previous result is released by the assignment inside timing.
        // Otherwise it is released here while paused.
        if (!freeInside) {
            // Handing the rows over, not freeing them, is the fetch.
            state.PauseTiming();
            result = ole::Variant();
            state.ResumeTiming();
        }
    }
    Check(state, rows, documents);
    state.counters["rows"] = rows;
}

// SQLite itself: prepare, step through every row reading its values.
void BM_BareSqlite(benchmark::State& state) {
    const int documents = int(state.range(0));
    db::TADOConnection* conn = Connection(false, state);
    if (!conn) return;
    const std::string sql =
        db::sql::AdaptSql(Statement(documents), db::sql::TSqlEngine::SQLite).Text;
    // 12 is the length of "Data Source=". The path then runs up to the next ';', so
    // ".../system.db;Create=True" gives ".../system.db".
    const std::string file = std::string(
        conn->ConnectionString().substr(conn->ConnectionString().find("Data Source=") + 12));
    const std::string path = file.substr(0, file.find(';'));
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    // COMP01.db is expected beside system.db and is attached under COMP01, so names qualified with
    // COMP01 resolve.
    const std::string attach = "ATTACH DATABASE '" +
                               (std::filesystem::path(path).parent_path() / "COMP01.db").string() +
                               "' AS COMP01";
    sqlite3_exec(raw, attach.c_str(), nullptr, nullptr, nullptr);
    // The settings the engine opens its connections with.
    sqlite3_exec(raw, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Preparation sits inside the loop, so each run pays for it.
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            break;
        }
        rows = 0;
        const int cols = sqlite3_column_count(st);
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            // Each value read once, by its own kind, as any consumer must.
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sum += int64_t(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    // Adds the byte length plus the first byte. An empty text contributes 0 plus
                    // its terminating zero.
                    sum += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                    break;
                default:
                    break;
                }
            }
        }
        // The sum keeps the value reads from being optimized away.
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    Check(state, rows, documents);
    state.counters["rows"] = rows;
}

// libpq itself: the statement executed, every row's cells visited.
void BM_BarePostgres(benchmark::State& state) {
    const int documents = int(state.range(0));
    if (!Connection(true, state)) return;
    const std::string sql =
        db::sql::AdaptSql(Statement(documents), db::sql::TSqlEngine::PostgreSQL).Text;
    const std::string cs = sqltest::PgCluster::Get()->ConnectionString();
    // Takes the text between "Host=" and the next ';', so "Host=/tmp/pg;Port=5" gives "/tmp/pg".
    const std::string host =
        cs.substr(cs.find("Host=") + 5, cs.find(';', cs.find("Host=")) - cs.find("Host=") - 5);
    PGconn* raw = PQconnectdb(("host=" + host + " dbname=postgres user=orvane").c_str());
    int rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexec(raw, sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        rows = PQntuples(r);
        const int cols = PQnfields(r);
        size_t bytes = 0;
        // Visits every cell's byte length, as the SQLite loop reads every value.
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < cols; ++c)
                bytes += size_t(PQgetlength(r, i, c));
        benchmark::DoNotOptimize(bytes);
        PQclear(r);
    }
    PQfinish(raw);
    Check(state, rows, documents);
    state.counters["rows"] = rows;
}

// Each bare engine is followed by its connection variants at both sizes. The _kept variants free
// the rows with timing paused.
BENCHMARK(BM_BareSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Connection, SQLite, false, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Connection, SQLite_kept, false, false)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePostgres)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Connection, PostgreSQL, true, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Connection, PostgreSQL_kept, true, false)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
