// The write-off's transaction (WODB57S.so) and its confirmation: one pending document over n
// chosen documents of one customer, on SQLite and PostgreSQL, with 100, 1,000 and 9,999
// documents (the most one document holds). Each iteration starts from no write-off of the
// customer (what earlier ones did is taken back outside the timing).
#include "suite/demo/DemoInstall.h"
#include "suite/jobs/WriteOff.h"
#include "tests/sql/PgCluster.h"
#include "tests/support/TestSupport.h"

#include "platform/db/ADODB.h"

#include <benchmark/benchmark.h>

#include <memory>

using ole::Variant;

namespace {

// The largest benchmark argument, 9999, is below this count, so JobParams can take the first n
// keys.
constexpr int kDocuments = 10000;

struct Setup {
    testing_support::TempDir Dir;
    demo::TDemoLayout Layout;
    db::TADOConnection Conn{nullptr};
    std::vector<std::string> Keys; // the customer's open documents, as the form keys them
};

// One installation per engine for the process (0 SQLite, 1 PostgreSQL); null with the reason.
Setup* Get(int engine, std::string& why) {
    // One slot per engine, created lazily and kept until exit. The engine must be 0 or 1. A failed
    // PostgreSQL lookup is not cached, so each run retries it.
    static std::unique_ptr<Setup> setups[2];
    if (setups[engine]) return setups[engine].get();
    demo::TDemoOptions o;
    o.Data.PasswordIterations = 1000;
    o.BulkDocuments = kDocuments;
    o.Database = demo::TDemoDatabase::SQLite;
    if (engine == 1) {
        sqltest::PgCluster* pg = sqltest::PgCluster::Get();
        if (!pg) {
            why = "no PostgreSQL: " + sqltest::PgCluster::Why();
            return nullptr;
        }
        o.Database = demo::TDemoDatabase::PostgreSQL;
        // Drops the leading "Provider=PostgreSQL;" by its length, so this assumes the cluster's
        // string starts with it.
        o.PgServer = pg->ConnectionString().substr(std::string("Provider=PostgreSQL;").size());
    }
    auto s = std::make_unique<Setup>();
    s->Layout = demo::CreateDemoInstallation(s->Dir.File("inst"), o);
    s->Conn.SetLoginPrompt(false);
    s->Conn.SetConnectionString(s->Layout.ConnectionString);
    s->Conn.Open();
    const Variant rows =
        s->Conn.SelectRows("SELECT TA001, TA002 FROM COMP01..ACRTA WHERE TA004 = :C ORDER BY TA002",
                           "", {{"C", demo::kBulkCustomer}});
    for (int i = 0; i < ole::VarArrayLength(rows); ++i) {
        std::string t = ole::VarToStr(rows[i][0]), n = ole::VarToStr(rows[i][1]);
        // TA001 is padded to at least 4 characters and TA002 to at least 11, with longer values
        // kept. For example, "61" and "123" become "61  123        " (15 characters).
        t.resize(std::max<size_t>(4, t.size()), ' ');
        n.resize(std::max<size_t>(11, n.size()), ' ');
        s->Keys.push_back(t + n);
    }
    setups[engine] = std::move(s);
    return setups[engine].get();
}

// The parameters of a job writing off the first n of the customer's documents.
Variant JobParams(const Setup& s, int n, int job) {
    std::vector<Variant> pairs, keys;
    // Stops at the keys available. If n exceeds Keys.size(), the job gets fewer lines and
    // BM_WriteOff reports it.
    for (int i = 0; i < n && i < int(s.Keys.size()); ++i) {
        pairs.push_back(ole::VarArrayOf({Variant(s.Keys[i]), Variant("客户失联")}));
        keys.push_back(Variant(s.Keys[i]));
    }
    // A 1-based array of ten: slot 7 holds pairs of a key and a reason, and slot 8 holds the same
    // keys alone.
    Variant values = ole::VarArrayCreate({1, 10});
    values[1] = demo::kBulkCustomer;
    values[2] = values[3] = values[4] = values[10] = "";
    values[5] = "20261130";
    values[6] = "6901";
    values[7] = ole::VarArrayOf(pairs);
    values[8] = ole::VarArrayOf(keys);
    values[9] = "N";
    // The job number is zero-padded to six digits, so job 12 ends in 000012, giving each iteration
    // its own document number.
    return ole::VarArrayOf({Variant(rtl::Format("20261213%06d", job)), Variant("KT01"),
                            Variant("ACC01"), values, Variant("COMP01"), Variant("202612130001"),
                            Variant(3)});
}

// Takes back what confirmations added to the customer's documents, then its write-offs.
void Reset(Setup& s) {
    // Runs first, because it reads the lines of confirmed headers (TN019 = 'Y') that the next two
    // statements delete. It subtracts their amounts from the documents and sets TA100 to '2'.
    s.Conn.Execute("UPDATE COMP01..ACRTA SET TA031 = TA031 - X.A, TA098 = TA098 - X.L, TA100 = "
                   "'2' FROM (SELECT TO005, TO006, TO009 AS A, TO010 AS L FROM COMP01..ACRTO "
                   "JOIN COMP01..ACRTN ON TN001 = TO001 AND TN002 = TO002 WHERE TN009 = :C AND "
                   "TN019 = 'Y') AS X WHERE TA001 = X.TO005 AND TA002 = X.TO006",
                   {{"C", demo::kBulkCustomer}});
    // Lines are deleted before headers, because the subquery finds them through the headers'
    // TN002.
    s.Conn.Execute("DELETE FROM COMP01..ACRTO WHERE TO002 IN (SELECT TN002 FROM COMP01..ACRTN "
                   "WHERE TN009 = :C)",
                   {{"C", demo::kBulkCustomer}});
    s.Conn.Execute("DELETE FROM COMP01..ACRTN WHERE TN009 = :C", {{"C", demo::kBulkCustomer}});
}

void BM_WriteOff(benchmark::State& state) {
    std::string why;
    Setup* s = Get(int(state.range(0)), why);
    if (!s) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int n = int(state.range(1));
    int job = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Reset and parameter building run with timing paused, so only WriteOff is measured.
        Reset(*s);
        const Variant params = JobParams(*s, n, ++job);
        state.ResumeTiming();
        const jobs::TWriteOffResult r = jobs::WriteOff(s->Conn, params, {});
        // The line count must equal n. Otherwise the run is marked as an error.
        if (r.Lines != n) state.SkipWithError("not every document was written off");
    }
    // The final Reset leaves the customer without write-offs, because BM_Confirm shares the same
    // Setup.
    Reset(*s);
    // kIsRate divides by elapsed time: 1,000 documents over 5 iterations in 2 s reports 2,500
    // documents/s.
    state.counters["documents/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The confirmation of a write-off over n documents.
void BM_Confirm(benchmark::State& state) {
    std::string why;
    Setup* s = Get(int(state.range(0)), why);
    if (!s) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int n = int(state.range(1));
    int job = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(*s);
        // The write-off is made while paused, so only the confirmation is timed. Its DocType and
        // DocNo select what to confirm.
        const jobs::TWriteOffResult w = jobs::WriteOff(s->Conn, JobParams(*s, n, ++job), {});
        state.ResumeTiming();
        const jobs::TConfirmResult r =
            jobs::ConfirmWriteOff(s->Conn, "COMP01", w.DocType, w.DocNo, "ACC01");
        if (r.Lines != n || !r.Notes.empty()) state.SkipWithError("not every document reduced");
    }
    Reset(*s);
    state.counters["documents/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The product gives six runs (two engines times three sizes). Wall-clock time also covers waits on
// the database server.
BENCHMARK(BM_WriteOff)
    ->ArgNames({"pg", "documents"})
    ->ArgsProduct({{0, 1}, {100, 1000, 9999}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Confirm)
    ->ArgNames({"pg", "documents"})
    ->ArgsProduct({{0, 1}, {100, 1000, 9999}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
