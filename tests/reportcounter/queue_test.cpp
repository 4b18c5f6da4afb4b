// The queue across hosts: the in-process host's runner, leases and their takeover, the wake-up
// of runners in other processes, and three daemons sharing one PostgreSQL queue.
#include "tests/reportcounter/CounterFixture.h"

#include "platform/db/ADODB.h"
#include "platform/midas/SConnect.h"
#include "tests/sql/PgCluster.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace reportcounter;
using ole::Variant;
using rctest::ConditionData;
using rctest::Installation;
using rctest::Jobs;
using rctest::Lines;
using rctest::TJobOrder;
using rctest::WaitFor;

namespace {

using Clock = std::chrono::steady_clock;

Variant Obj(const std::shared_ptr<TJobStore>& store) {
    return Variant(ole::DispatchPtr(NewReportCounter(store)));
}

std::string Request(const Variant& app, const TJobOrder& order) {
    return ole::VarToStr(app.Invoke("Request", {ConditionData(order)}));
}

// A database of its own on the test cluster, so no test sees another's jobs.
std::string FreshPgDatabase(sqltest::PgCluster& pg, const std::string& name) {
    db::TADOConnection c(nullptr);
    c.SetConnectionString(pg.ConnectionString());
    c.Execute("DROP DATABASE IF EXISTS " + name);
    c.Execute("CREATE DATABASE " + name);
    std::string cs = pg.ConnectionString();
    const std::string key = "Database=postgres";
    cs.replace(cs.find(key), key.size(), "Database=" + name);
    return cs;
}

// reportcounterd in a child process on a free port, under a name of its own.
struct Daemon : testing_support::TServerProcess {
    explicit Daemon(const std::string& instance)
        : TServerProcess(RC_DAEMON, {"run", "--port", "0", "--instance", instance}),
          Instance(instance) {}
    std::string Instance;
};

struct FreeComponent {
    void operator()(vcl::TComponent* c) const { c->Free(); }
};
using Connection = std::unique_ptr<midas::TSocketConnection, FreeComponent>;

Connection Connect(unsigned port) {
    Connection conn(vcl::Create<midas::TSocketConnection>(nullptr));
    conn->SetAddress("127.0.0.1");
    conn->SetPort(int(port));
    conn->SetServerName(ProgID);
    conn->SetConnectTimeout(5000);
    conn->SetCallTimeout(60000);
    conn->Open();
    return conn;
}

Variant TestValues(const char* what) {
    Variant values = ole::VarArrayCreate({1, 2});
    values[1] = what;
    values[2] = "20261216";
    return values;
}

void SetColumn(const Installation& inst, const std::string& job, const std::string& assignment,
               const db::TSqlParams& params = {}) {
    db::TADOConnection c(nullptr);
    c.SetConnectionString(inst.ConnectionString());
    db::TSqlParams p = params;
    p.emplace_back("J", job);
    c.Execute("UPDATE RCJOB SET " + assignment + " WHERE JOBNO = :J", p);
}

} // namespace

// The in-process library runs what it queued, also after its object is gone (the form closes
// after a background submission), and leaves the queue to a daemon whose heartbeat is fresh.
TEST(ReportCounterQueue, InProcessHostRunsTheQueueUnlessADaemonIsAlive) {
    {
        Installation inst({}, "LocalRunner=auto\r\n");
        std::string no;
        {
            const Variant app = ole::CreateOleObject(ProgID);
            no = Request(app, {});
        }
        TJobStore store(inst.Config());
        EXPECT_TRUE(WaitFor([&] { return Jobs(store)[no].Status == "done"; }, 10000));
        EXPECT_EQ(Lines(inst, "start", no).size(), 1u);
        // Named after the process, so that it never takes a daemon's claims for its own.
        EXPECT_EQ(Jobs(store)[no].Owner, "test#" + std::to_string(::getpid()));
        // Idle and without objects, the runner leaves, its heartbeat row with it.
        EXPECT_TRUE(WaitFor([&] { return store.Nodes().empty(); }, 5000));
    }
    {
        Installation inst({}, "LocalRunner=auto\r\n");
        TCounterConfig dc = inst.Config();
        dc.Instance = "daemon-1";
        auto daemonStore = std::make_shared<TJobStore>(dc);
        daemonStore->Heartbeat(*daemonStore->Connect(), "daemon");
        std::string no;
        {
            const Variant app = ole::CreateOleObject(ProgID);
            no = Request(app, {});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_EQ(Jobs(*daemonStore)[no].Status, "queued");
        TJobRunner daemon(daemonStore);
        daemon.Start();
        EXPECT_TRUE(WaitFor([&] { return Jobs(*daemonStore)[no].Status == "done"; }, 10000));
        EXPECT_EQ(Jobs(*daemonStore)[no].Owner, "daemon-1");
        EXPECT_EQ(Lines(inst, "start", no).size(), 1u);
    }
    {
        // LocalRunner=yes: both hosts run the queue together, each job once.
        Installation inst({}, "LocalRunner=yes\r\n");
        TCounterConfig dc = inst.Config();
        dc.Instance = "daemon-1";
        auto daemonStore = std::make_shared<TJobStore>(dc);
        TJobRunner daemon(daemonStore);
        daemon.Start();
        std::vector<std::string> numbers;
        {
            const Variant app = ole::CreateOleObject(ProgID);
            for (int i = 0; i < 30; ++i)
                numbers.push_back(Request(app, {}));
        }
        EXPECT_TRUE(WaitFor([&] { return daemonStore->List(false).empty(); }, 20000));
        std::map<std::string, int> starts;
        for (auto& l : inst.JobLog())
            if (l[0] == "start") ++starts[l[1]];
        for (const std::string& no : numbers)
            EXPECT_EQ(starts[no], 1) << no;
    }
}

// A runner that stops renewing loses its job once the lease expires: exactly one other runner
// takes it back, a live lease is left alone, and the late owner's finish is not recorded.
TEST(ReportCounterQueue, ExpiredLeaseIsTakenOverOnce) {
    Installation inst;
    TCounterConfig g = inst.Config(), a = inst.Config(), b = inst.Config();
    g.Instance = "ghost";
    a.Instance = "a";
    b.Instance = "b";
    auto ghost = std::make_shared<TJobStore>(g), storeA = std::make_shared<TJobStore>(a),
         storeB = std::make_shared<TJobStore>(b);
    const Variant app = Obj(ghost);
    Request(app, {});
    Request(app, {});
    auto gc = ghost->Connect();
    TJobStore::TClaim lost, kept;
    ASSERT_TRUE(ghost->ClaimNext(*gc, lost));
    ASSERT_TRUE(ghost->ClaimNext(*gc, kept));
    SetColumn(inst, lost.JobNo, "LEASE = '20000101000000'");
    SetColumn(inst, kept.JobNo, "LEASE = '99991231235959'");

    auto ca = storeA->Connect(), cb = storeB->Connect();
    EXPECT_EQ(storeA->TakeOverExpired(*ca), std::vector<std::string>{lost.JobNo});
    EXPECT_TRUE(storeB->TakeOverExpired(*cb).empty());
    TJobRunner ra(storeA), rb(storeB);
    EXPECT_EQ(ra.RunDue() + rb.RunDue(), 1);
    auto jobs = Jobs(*ghost);
    EXPECT_EQ(jobs[lost.JobNo].Status, "done");
    EXPECT_EQ(jobs[lost.JobNo].Owner, "a");
    EXPECT_EQ(jobs[kept.JobNo].Status, "running");
    EXPECT_EQ(jobs[kept.JobNo].Owner, "ghost");

    const double now = rtl::Now();
    EXPECT_FALSE(ghost->FinishRun(*gc, lost, false, "late", now, now));
    ASSERT_EQ(ghost->RunsOf(lost.JobNo).size(), 1u);
    EXPECT_EQ(ghost->RunsOf(lost.JobNo)[0].second, "done");
    EXPECT_TRUE(ghost->FinishRun(*gc, kept, true, "", now, now));
    EXPECT_EQ(Jobs(*ghost)[kept.JobNo].Status, "done");
}

// Two daemons on one PostgreSQL queue; the one running a job is killed. Its lease was renewed
// while it lived; once it expires the other daemon runs the job again, once.
TEST(ReportCounterQueue, PostgresDaemonKilledUnderAJobIsTakenOverOnce) {
    sqltest::PgCluster* pg = sqltest::PgCluster::Get();
    if (!pg) GTEST_SKIP() << sqltest::PgCluster::Why();
    Installation inst(FreshPgDatabase(*pg, "rc_takeover"), "LeaseSeconds=2\r\n");
    std::map<std::string, std::unique_ptr<Daemon>> daemons;
    for (const char* name : {"d1", "d2"})
        daemons[name] = std::make_unique<Daemon>(name);
    TJobOrder slow;
    slow.Mode = 1;
    slow.What = "slow:60000";
    std::string job;
    {
        Connection conn = Connect(daemons["d1"]->Port());
        job = Request(conn->AppServer(), slow);
    }
    ASSERT_EQ(job.size(), 14u);
    ASSERT_TRUE(WaitFor([&] { return !Lines(inst, "start", job).empty(); }, 15000));
    TJobStore store(inst.Config());
    const std::string owner = Jobs(store)[job].Owner;
    ASSERT_TRUE(daemons.count(owner)) << owner;
    // Longer than a lease: the owner's heartbeat keeps the job its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(Lines(inst, "start", job).size(), 1u);
    EXPECT_EQ(Jobs(store)[job].Owner, owner);

    // The rerun is quick (an idempotent job finishing what was done before).
    SetColumn(inst, job, "VALS = :V", {{"V", EncodeData(TestValues("ok"))}});
    daemons[owner]->Kill();
    EXPECT_TRUE(WaitFor([&] { return Jobs(store)[job].Status == "done"; }, 20000));
    EXPECT_EQ(Lines(inst, "start", job).size(), 2u);
    EXPECT_EQ(Lines(inst, "end", job).size(), 1u);
    EXPECT_EQ(store.RunsOf(job).size(), 1u);
    EXPECT_NE(Jobs(store)[job].Owner, owner);
}

namespace {

// Submission to start of the job, in milliseconds, n times: the runner on a store of its own
// (as in another process) or on the submitting store. gap: at most this long between jobs,
// so that submissions fall anywhere in a poll's period.
std::vector<double> WakeLatencies(const std::string& connectionString, const std::string& profile,
                                  bool sameStore, int n, int gapMs) {
    Installation inst(connectionString, profile);
    TCounterConfig rc = inst.Config();
    rc.Instance = "runner";
    auto runnerStore = std::make_shared<TJobStore>(rc);
    auto submitStore = sameStore ? runnerStore : std::make_shared<TJobStore>(inst.Config());
    TJobRunner runner(runnerStore);
    runner.Start();
    WaitFor([&] { return !runnerStore->Nodes().empty(); }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the listener connects
    const Variant app = Obj(submitStore);
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs * ((i * 7) % 11) / 10));
        const auto t0 = Clock::now();
        const std::string no = Request(app, {});
        while (Lines(inst, "start", no).empty() && Clock::now() - t0 < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        WaitFor([&] { return Jobs(*submitStore)[no].Status == "done"; }, 10000);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("submit -> start, %s: median %.1f ms, max %.1f ms (%zu jobs)\n", what,
                ms[ms.size() / 2], ms.back(), ms.size());
}

} // namespace

// A runner in another process starts a job at once on PostgreSQL (NOTIFY), not at its next
// poll. RC_WAKE_COMPARE=1 also measures the poll alone and the other hosts, for the figures.
TEST(ReportCounterQueue, PostgresSubmissionWakesRunnersElsewhere) {
    sqltest::PgCluster* pg = sqltest::PgCluster::Get();
    if (!pg) GTEST_SKIP() << sqltest::PgCluster::Why();
    const bool compare = std::getenv("RC_WAKE_COMPARE") != nullptr;
    const int n = compare ? 20 : 5;
    const std::vector<double> notified =
        WakeLatencies(FreshPgDatabase(*pg, "rc_wake"), "PollMs=5000\r\n", false, n, 50);
    Report("PostgreSQL, other process, LISTEN/NOTIFY (poll 5000 ms)", notified);
    EXPECT_LT(notified[n / 2], 2500);
    if (!compare) return;
    Report("PostgreSQL, other process, poll 500 ms (Notify=0)",
           WakeLatencies(FreshPgDatabase(*pg, "rc_wake"), "PollMs=500\r\nNotify=0\r\n", false, n,
                         500));
    Report("PostgreSQL, same process",
           WakeLatencies(FreshPgDatabase(*pg, "rc_wake"), "PollMs=5000\r\n", true, n, 50));
    Report("SQLite, same process", WakeLatencies({}, "PollMs=5000\r\n", true, n, 50));
    Report("SQLite, other process, poll 500 ms",
           WakeLatencies({}, "PollMs=500\r\n", false, n, 500));
}

// Three daemons on loopback share one PostgreSQL queue: 16 clients submit through them, and
// every job runs exactly once. RC_QUEUE_JOBS sets the jobs per client (1000 for the figures).
TEST(ReportCounterQueue, ThreeDaemonsShareOnePostgresQueue) {
    sqltest::PgCluster* pg = sqltest::PgCluster::Get();
    if (!pg) GTEST_SKIP() << sqltest::PgCluster::Why();
#if defined(__SANITIZE_ADDRESS__)
    int perClient = 15;
#else
    int perClient = 40;
#endif
    if (const char* env = std::getenv("RC_QUEUE_JOBS")) perClient = std::max(1, std::atoi(env));
    constexpr int clients = 16;
    const size_t total = size_t(clients) * perClient;
    Installation inst(FreshPgDatabase(*pg, "rc_three"));
    std::vector<std::unique_ptr<Daemon>> daemons;
    for (const char* name : {"q1", "q2", "q3"})
        daemons.push_back(std::make_unique<Daemon>(name));

    const auto t0 = Clock::now();
    std::mutex m;
    std::set<std::string> numbers;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            Connection conn = Connect(daemons[i % 3]->Port());
            const Variant app = conn->AppServer();
            const Variant data = ConditionData({});
            for (int k = 0; k < perClient; ++k) {
                const std::string no = ole::VarToStr(app.Invoke("Request", {data}));
                std::lock_guard lock(m);
                numbers.insert(no);
            }
        });
    for (auto& t : threads)
        t.join();
    const double submitted = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(numbers.size(), total);
    TJobStore store(inst.Config());
    db::TADOConnection c(nullptr);
    c.SetConnectionString(inst.ConnectionString());
    // A count, not the list: the test's own polling must not take the daemons' processor.
    const auto left = [&] {
        return c
            .SelectRows("SELECT COUNT(*) FROM RCJOB WHERE STATUS IN ('queued', 'running')",
                        "")[0][0]
            .AsInt64();
    };
    EXPECT_TRUE(WaitFor([&] { return left() == 0; }, 60000 + int(total) * 20));
    const double ran = std::chrono::duration<double>(Clock::now() - t0).count();

    std::map<std::string, int> starts, byOwner;
    for (auto& l : inst.JobLog())
        if (l[0] == "start") ++starts[l[1]];
    for (auto& [no, row] : Jobs(store)) {
        EXPECT_EQ(row.Status, "done") << no;
        ++byOwner[row.Owner];
    }
    EXPECT_EQ(starts.size(), total);
    for (auto& [no, count] : starts)
        EXPECT_EQ(count, 1) << no;
    const Variant runs = c.SelectRows("SELECT COUNT(*), COUNT(DISTINCT JOBNO) FROM RCRUN", "");
    EXPECT_EQ(runs[0][0].AsInt64(), int64_t(total));
    EXPECT_EQ(runs[0][1].AsInt64(), int64_t(total));
    for (auto& d : daemons)
        EXPECT_GT(byOwner[d->Instance], 0) << d->Instance;
    std::printf("%zu jobs from %d clients through 3 daemons: submitted in %.1f s (%.0f/s), all "
                "run once in %.1f s (%.0f/s); runs per daemon:",
                total, clients, submitted, double(total) / submitted, ran, double(total) / ran);
    for (auto& [owner, n] : byOwner)
        std::printf(" %s %d", owner.c_str(), n);
    std::printf("\n");
}
