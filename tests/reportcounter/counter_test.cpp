// The report counter: its members as the form calls them, the queue's run modes, periodic
// runs, failures, concurrent submissions, the daemon over loopback and several runners on one
// PostgreSQL queue.
#include "tests/reportcounter/CounterFixture.h"

#include "platform/db/ADODB.h"
#include "platform/db/DBClient.h"
#include "platform/midas/SConnect.h"
#include "services/Schedule.h"
#include "tests/sql/PgCluster.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

using namespace reportcounter;
using ole::Variant;
using rctest::ConditionData;
using rctest::Installation;
using rctest::Jobs;
using rctest::Lines;
using rctest::TJobOrder;
using rctest::WaitFor;

namespace {

// One hour as a fraction of a day, the unit that the date doubles from rtl::Now and EncodeDate
// use.
constexpr double Hour = 1.0 / 24;

// A clock the test moves; it starts on 16 December 2026 at 07:00.
struct FakeClock {
    // The time lives in a shared atomic, so every clock made by Fn reads the value that Set or
    // Advance stored, including clocks read from runner threads.
    std::shared_ptr<std::atomic<double>> T =
        std::make_shared<std::atomic<double>>(rtl::EncodeDate(2026, 12, 16) + 7 * Hour);
    // The lambda captures the shared_ptr rather than this, so a clock stays valid after its
    // FakeClock is gone.
    TClock Fn() const {
        auto t = T;
        return [t] { return t->load(); };
    }
    void Set(double v) { T->store(v); }
    void Advance(double days) { T->store(T->load() + days); }
    double Now() const { return T->load(); }
};

// Gives a counter bound to the given store as a dispatch variant, so the test calls members by
// name and a TJobRunner can work on the same store.
Variant Obj(const std::shared_ptr<TJobStore>& store) {
    return Variant(ole::DispatchPtr(NewReportCounter(store)));
}

// The answer is the job number as text, or "ERROR" when the data is refused.
std::string Request(const Variant& app, const TJobOrder& order) {
    return ole::VarToStr(app.Invoke("Request", {ConditionData(order)}));
}

} // namespace

// Schemes, the provider, rights and the small members, through the in-process library.
TEST(ReportCounter, SchemesRightsAndProviderInProcess) {
    Installation inst;
    const Variant app = ole::CreateOleObject(ProgID);
    app.Invoke("LoadTable", {ole::VarArrayOf({Variant("alice"), Variant("WODB57")})});
    auto insert = [&](const char* name, const char* values, bool overwrite) {
        return ole::VarToStr(
            app.Invoke("InsertConTable",
                       {ole::VarArrayOf({Variant(name), Variant("alice"), Variant("20261216"),
                                         Variant("WODB57"), Variant("ed01.text;"), Variant(values),
                                         Variant(overwrite)})}));
    };
    // An empty answer means success: a second insert of s1 without overwrite is refused, the
    // insert with overwrite replaces its values by B002, and s2 is a separate scheme.
    EXPECT_EQ(insert("s1", "A001\r\n", false), "");
    EXPECT_NE(insert("s1", "X\r\n", false).find("already exists"), std::string::npos);
    EXPECT_EQ(insert("s1", "B002\r\n", true), "");
    EXPECT_EQ(insert("s2", "C003\r\n", false), "");
    auto key = [](const char* name) {
        return ole::VarArrayOf({Variant(name), Variant("alice"), Variant("WODB57")});
    };
    // Renaming s1 onto the existing s2 is refused, while renaming it to s3 succeeds, leaving s2
    // and s3, which the provider lists in that order.
    EXPECT_NE(
        ole::VarToStr(app.Invoke("ChangeConName", {key("s1"), key("s2")})).find("already exists"),
        std::string::npos);
    EXPECT_EQ(ole::VarToStr(app.Invoke("ChangeConName", {key("s1"), key("s3")})), "");

    // The client dataset reads the schemes through the provider, as the scheme list does.
    db::TClientDataSet cds(nullptr);
    cds.SetProviderName("pvdConSave");
    cds.SetAppServer(db::DispatchAppServer(app.AsDispatch()));
    cds.Open();
    // Two records: s2, and s3, which carries s1's overwritten values and its scheme text.
    ASSERT_EQ(cds.RecordCount(), 2);
    cds.First();
    EXPECT_EQ(cds.FieldByName("NCONDITION")->AsString(), "s2");
    cds.Next();
    EXPECT_EQ(cds.FieldByName("NCONDITION")->AsString(), "s3");
    EXPECT_EQ(cds.FieldByName("VCONDITION")->AsString(), "B002\r\n");
    EXPECT_EQ(cds.FieldByName("SCONDITION")->AsString(), "ed01.text;");
    EXPECT_EQ(cds.FieldByName("CREATE_DATE")->AsString(), "20261216");
    EXPECT_EQ(cds.FieldByName("CREATOR")->AsString(), "alice");
    EXPECT_EQ(cds.FieldByName("PROGRAMME")->AsString(), "WODB57");

    // The first delete answers empty; the second, for a key that is now gone, answers an error
    // text.
    EXPECT_EQ(ole::VarToStr(app.Invoke("DeleteConTable", {key("s3")})), "");
    EXPECT_NE(ole::VarToStr(app.Invoke("DeleteConTable", {key("s3")})), "");

    // Rights: everything for a user without a row; the row's parts otherwise.
    const Variant powerArgs =
        ole::VarArrayOf({Variant("COMP01"), Variant("alice"), Variant("WODB57"), Variant("")});
    Variant p = app.Invoke("GetPower", {powerArgs});
    // With no KTRMD row, item 1 has six comma-separated parts and item 5's count at [0] is 0.
    ASSERT_EQ(ole::VarArrayHighBound(p, 1), 5);
    EXPECT_EQ(rtl::SplitString(ole::VarToStr(p[1]), ",").size(), 6u);
    EXPECT_EQ(p[5][0].AsInteger(), 0);
    {
        db::TADOConnection c(nullptr);
        c.SetConnectionString(inst.ConnectionString());
        // KT01 belongs to COMP01 and KT02 to COMP02; the company asked for is COMP01.
        c.Execute("INSERT INTO KTRMB (MB001, MB002, MB003) VALUES ('KT01', 'one', 'COMP01')");
        c.Execute("INSERT INTO KTRMB (MB001, MB002, MB003) VALUES ('KT02', 'two', 'COMP02')");
        // alice's row for another company is not hers here.
        c.Execute("INSERT INTO KTRMD (MD001, MD002, MD003, MD004, MD005, MD006, MD007, MD008) "
                  "VALUES ('alice', 'WODB57', 'KT02', 'Q,N,N,NNNNNNNN,,', '', '', '', '')");
        // A row for KT02 only does not apply to COMP01, so the rights stay the full Y set.
        p = app.Invoke("GetPower", {powerArgs});
        EXPECT_EQ(ole::VarToStr(p[1]), "Y,Y,Y,YYYYYYYYYY,,");
        c.Execute("INSERT INTO KTRMD (MD001, MD002, MD003, MD004, MD005, MD006, MD007, MD008) "
                  "VALUES ('alice', 'WODB57', 'KT01', 'P,Y,N,YYYYYYNN,5,6', 'i2', 'i3', 'L', "
                  "'B1;B2')");
    }
    // The KT01 row applies: item 1 is MD004's text, item 4 is MD007, and item 5 splits MD008
    // 'B1;B2' into a count of 2 at [0] with B2 at [2].
    p = app.Invoke("GetPower", {powerArgs});
    EXPECT_EQ(ole::VarToStr(p[1]), "P,Y,N,YYYYYYNN,5,6");
    EXPECT_EQ(ole::VarToStr(p[4]), "L");
    ASSERT_EQ(p[5][0].AsInteger(), 2);
    EXPECT_EQ(ole::VarToStr(p[5][2]), "B2");
    EXPECT_EQ(app.Invoke("SQLType").AsInteger(), 1);
}

// Condition data the queue must refuse: "ERROR", the reason, and nothing stored.
TEST(ReportCounter, BadConditionDataIsRefusedWhole) {
    Installation inst;
    const Variant app = ole::CreateOleObject(ProgID);
    // Each case starts from the default data and changes one thing, so the reason must name that
    // item.
    auto with = [](const std::function<void(Variant&)>& change) {
        Variant d = ConditionData({});
        change(d);
        return d;
    };
    // Kind "b" with Mode 2 asks for a periodic job; without Periodic set, ConditionData builds
    // only three elements, which the first such case expects to be refused.
    TJobOrder periodic;
    periodic.Kind = "b";
    periodic.Mode = 2;
    const struct {
        const char* name;
        Variant data;
        const char* reason;
    } cases[] = {
        {"no array", Variant("x"), "not an array"},
        {"short environment", with([](Variant& d) {
             // An environment of items 1..8 instead of 1..12.
             d[0] = ole::VarArrayCreate({1, 8});
         }),
         "items 1 to 12"},
        {"program id a number", with([](Variant& d) { d[0][1] = 57; }), "item 1"},
        {"program id too long", with([](Variant& d) { d[0][1] = std::string(21, 'W'); }),
         "longer than 20"},
        {"user id too long", with([](Variant& d) { d[0][5] = std::string(21, 'u'); }),
         "item 5 (user id)"},
        {"company database an array",
         with([](Variant& d) { d[0][6] = ole::VarArrayOf({Variant("COMP01")}); }), "item 6"},
        {"kind of two letters", with([](Variant& d) { d[0][9] = "BB"; }), "item 9"},
        {"receivers a number", with([](Variant& d) { d[0][12] = 5; }), "item 12"},
        {"option values no array", with([](Variant& d) { d[2] = "x"; }), "[2]"},
        {"100 MB of text", with([](Variant& d) { d[2][1] = std::string(100u << 20, 'x'); }),
         "more than"},
        {"run mode text", with([](Variant& d) { d[0][10] = "abc"; }), "item 10"},
        {"run mode 7", with([](Variant& d) { d[0][10] = 7; }), "not 0, 1 or 2"},
        {"start time text", with([](Variant& d) { d[0][11] = "tomorrow"; }), "item 11"},
        {"receivers not XML", with([](Variant& d) { d[0][12] = "<Root><R1 ID='a'"; }), "not XML"},
        {"receivers other root", with([](Variant& d) { d[0][12] = "<Other/>"; }), "<Root>"},
        {"periodic without arrays", ConditionData(periodic), "periodic"},
        {"unknown cycle",
         [&] {
             TJobOrder s = periodic;
             // A cycle array that the schedule does not accept.
             s.Periodic = schedule::PeriodicArray(8, 0, ole::VarArrayOf({Variant(9), Variant(1)}),
                                                  schedule::NoEnd("20261216"));
             return ConditionData(s);
         }(),
         "periodic array"},
        {"end before start",
         [&] {
             TJobOrder s = periodic;
             // The end date lies before the start date.
             s.Periodic = schedule::PeriodicArray(8, 0, schedule::DaysCycle(1),
                                                  schedule::EndByDate("20261216", "20261201"));
             return ConditionData(s);
         }(),
         "ends before"},
    };
    // Every case must answer "ERROR", and ErrorDescript must contain its fragment; the case name
    // and the description are printed on failure.
    for (const auto& c : cases) {
        EXPECT_EQ(ole::VarToStr(app.Invoke("Request", {c.data})), "ERROR") << c.name;
        const std::string why = ole::VarToStr(app.Invoke("ErrorDescript"));
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    // The store is still empty after all the refusals; a valid request then gets a 14-character
    // number whose first 8 characters match Stamp of now.
    TJobStore store(inst.Config());
    EXPECT_TRUE(store.List(true).empty());
    const std::string no = Request(app, {});
    EXPECT_EQ(no.size(), 14u);
    EXPECT_EQ(no.substr(0, 8), Stamp(rtl::Now()).substr(0, 8));
}

// Work queue, real time and timed runs; statuses, the run parameters and the notices.
TEST(ReportCounter, RunModesStatusesAndNotices) {
    Installation inst;
    FakeClock clock;
    // The counter and the runner share this store and see the fake clock through it.
    auto store = std::make_shared<TJobStore>(inst.Config(clock.Fn()));
    const Variant app = Obj(store);
    TJobRunner runner(store);
    TJobOrder queued, timed, realTime;
    timed.Mode = 2;
    // The timed job becomes due one hour after the fake now, so the first RunDue leaves it queued.
    timed.Start = clock.Now() + Hour;
    realTime.Mode = 1;
    // Only this order has receivers; R1 and R3 each lead to a notice row read from ADMTC below.
    realTime.Receivers = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>"
                         "<R1 ID=\"bob\" Name=\"Bob\" Type=\"1\" Msg=\"YNN\"/>"
                         "<R3 ID=\"carol\" Name=\"\" Msg=\"YYN\"/></Root>";
    // Numbers follow the order of requests, so the first ends in 000001.
    const std::string q = Request(app, queued), t = Request(app, timed), r = Request(app, realTime);
    EXPECT_EQ(q, "20261216000001");
    EXPECT_EQ(Jobs(*store)[q].Status, "queued");
    // A queued job can be cancelled once; the second Cancel answers false.
    const std::string cancelled = Request(app, queued);
    EXPECT_TRUE(store->Cancel(cancelled));
    EXPECT_FALSE(store->Cancel(cancelled));

    EXPECT_EQ(runner.RunDue(), 2);
    auto starts = inst.JobLog();
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0][1], r); // real time first, then the work queue
    EXPECT_EQ(starts[2][1], q);
    // [job, company, user, values, company db, sub-job, product id]
    EXPECT_EQ(starts[2], (std::vector<std::string>{"start", q, "COMP01", "alice", "ok", "20261216",
                                                   "COMP01", "202612160001", "3", "7"}));
    auto jobs = Jobs(*store);
    EXPECT_EQ(jobs[q].Status, "done");
    EXPECT_EQ(jobs[r].Status, "done");
    EXPECT_EQ(jobs[t].Status, "queued");
    EXPECT_EQ(jobs[cancelled].Status, "cancelled");
    EXPECT_TRUE(Lines(inst, "start", cancelled).empty());

    // Two hours later the timed job is due and is the only one run.
    clock.Advance(2 * Hour);
    EXPECT_EQ(runner.RunDue(), 1);
    EXPECT_EQ(Jobs(*store)[t].Status, "done");

    db::TADOConnection c(nullptr);
    c.SetConnectionString(inst.ConnectionString());
    // The notice rows are sorted by TC001, so row 0 is the one for the first receiver.
    const Variant n =
        c.SelectRows("SELECT TC001, TC002, TC003, TC005, TC007, TC009, FLAG FROM ADMTC "
                     "ORDER BY TC001");
    ASSERT_EQ(ole::VarArrayLength(n), 2);
    EXPECT_EQ(ole::VarToStr(n[0][0]), "20261216000001");
    EXPECT_EQ(ole::VarToStr(n[1][0]), "20261216000002");
    EXPECT_EQ(ole::VarToStr(n[0][1]), "alice");
    EXPECT_NE(ole::VarToStr(n[0][2]).find("<Root><R1 ID=\"bob\""), std::string::npos);
    EXPECT_NE(ole::VarToStr(n[1][2]).find("ID=\"carol\""), std::string::npos);
    EXPECT_EQ(ole::VarToStr(n[0][4]), r);
    EXPECT_EQ(ole::VarToStr(n[0][5]), "4");
}

// A daily job ending after three runs: each run at its time, with its date field moved.
TEST(ReportCounter, PeriodicDailyJob) {
    Installation inst;
    FakeClock clock;
    auto store = std::make_shared<TJobStore>(inst.Config(clock.Fn()));
    TJobRunner runner(store);
    TJobOrder s;
    s.Kind = "b";
    s.Mode = 2;
    // The first run is due at 08:00, while the fake clock stands at 07:00, so the first RunDue
    // runs nothing.
    s.Start = rtl::EncodeDate(2026, 12, 16) + 8 * Hour;
    s.Periodic = schedule::PeriodicArray(8, 0, schedule::DaysCycle(1),
                                         schedule::EndAfterRuns("20261216", 3));
    // Option 2 follows the run date.
    s.Dynamic = ole::VarArrayOf({Variant(1), Variant(std::string("1\x03"
                                                                 "ed05\x03Y\x03"
                                                                 "0\x03"
                                                                 "1\x03"
                                                                 "0\x03"
                                                                 "0\x03"
                                                                 "D\x03"
                                                                 "2"))});
    const std::string job = Request(Obj(store), s);
    ASSERT_EQ(job.size(), 14u);
    EXPECT_EQ(runner.RunDue(), 0); // 07:00
    std::vector<std::string> dates;
    for (int day = 0; day < 4; ++day) {
        // Day 0 to 2 at 08:30 each run once; on day 3 nothing runs, since the job ends after three
        // runs.
        clock.Set(rtl::EncodeDate(2026, 12, 16) + day + 8.5 * Hour);
        EXPECT_EQ(runner.RunDue(), day < 3 ? 1 : 0) << day;
    }
    // Field 5 is option value 2 and field 7 the sub-job, whose last four digits count the runs:
    // 0001, 0002, 0003.
    for (auto& l : Lines(inst, "start", job))
        dates.push_back(l[5] + "/" + l[7]);
    EXPECT_EQ(dates, (std::vector<std::string>{"20261216/202612160001", "20261217/202612160002",
                                               "20261218/202612160003"}));
    const TJobRow row = Jobs(*store)[job];
    EXPECT_EQ(row.Status, "done");
    EXPECT_EQ(row.RunCount, 3);
    EXPECT_EQ(store->RunsOf(job).size(), 3u);
}

// Missing library, a library without the export, a job that raises: failed with the reason.
TEST(ReportCounter, FailedRunsKeepTheirReason) {
    Installation inst;
    FakeClock clock;
    auto store = std::make_shared<TJobStore>(inst.Config(clock.Fn()));
    const Variant app = Obj(store);
    TJobRunner runner(store);
    TJobOrder missing, noExport, raises;
    missing.Program = "NOLIB";
    noExport.Program = "NOEXP";
    raises.What = "fail:disk full";
    // Each job number is paired with the fragment its failure message must contain; NOLIB has no
    // library, so NOLIBS.so is not found.
    const std::pair<std::string, const char*> jobs[] = {
        {Request(app, missing), "NOLIBS.so not found"},
        {Request(app, noExport), "no export GetSvrController"},
        {Request(app, raises), "disk full"},
    };
    // All three are due and counted by RunDue even though each run fails.
    EXPECT_EQ(runner.RunDue(), 3);
    auto rows = Jobs(*store);
    for (const auto& [job, reason] : jobs) {
        EXPECT_EQ(rows[job].Status, "failed") << reason;
        EXPECT_NE(rows[job].Message.find(reason), std::string::npos) << rows[job].Message;
        ASSERT_EQ(store->RunsOf(job).size(), 1u);
        EXPECT_EQ(store->RunsOf(job)[0].second, "failed");
    }

    // A direct run: registered, executed synchronously, its end recorded.
    auto exec = [&](const std::string& job, const char* what) {
        // ExecSvrDLL takes twelve arguments; the second value holds what the test job should do,
        // and the sub-job is the first 8 characters of the number plus 0001.
        Variant values = ole::VarArrayCreate({1, 2});
        values[1] = what;
        values[2] = "20261216";
        return app.Invoke("ExecSvrDLL",
                          {Variant(job), Variant("JOBOK"), Variant(""), Variant("COMP01"),
                           Variant("alice"), Variant("JOBOKS"), Variant("B"), Variant("COMP01"),
                           values, Variant(1), Variant(job.substr(0, 8) + "0001"), Variant(3)});
    };
    // Request1 answers a job that is already running rather than queued.
    const std::string direct =
        ole::VarToStr(app.Invoke("Request1", {ConditionData({}), Variant("WS01")}));
    EXPECT_EQ(Jobs(*store)[direct].Status, "running");
    // A raising job comes back through Invoke as an exception, ErrorDescript holds its message,
    // and the job is marked failed.
    EXPECT_THROW(exec(direct, "fail:no customer"), std::exception);
    EXPECT_NE(ole::VarToStr(app.Invoke("ErrorDescript")).find("no customer"), std::string::npos);
    EXPECT_EQ(Jobs(*store)[direct].Status, "failed");
    const std::string direct2 =
        ole::VarToStr(app.Invoke("Request1", {ConditionData({}), Variant("WS01")}));
    exec(direct2, "ok");
    // UpdateStatus1 records the end with its message, after which the job reads done with that
    // message.
    app.Invoke("UpdateStatus1",
               {Variant(direct2), Variant("I;000001; "), Variant::FromDate(clock.Now())});
    EXPECT_EQ(Jobs(*store)[direct2].Status, "done");
    EXPECT_EQ(Jobs(*store)[direct2].Message, "I;000001; ");
    EXPECT_EQ(runner.RunDue(), 0); // direct runs never reach the queue's runner
}

// Many clients at once: every job number unique, nothing lost.
TEST(ReportCounter, ConcurrentRequestsGetUniqueNumbers) {
#if defined(__SANITIZE_ADDRESS__)
    // Fewer requests under AddressSanitizer, where each call runs slower.
    constexpr int perClient = 150;
#else
    constexpr int perClient = 1000;
#endif
    constexpr int clients = 16;
    Installation inst;
    std::vector<std::vector<std::string>> numbers(clients);
    std::vector<std::thread> threads;
    // Each thread has its own object and writes only numbers[i], so no lock is needed.
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            const Variant app = ole::CreateOleObject(ProgID);
            const Variant data = ConditionData({});
            for (int k = 0; k < perClient; ++k)
                numbers[i].push_back(ole::VarToStr(app.Invoke("Request", {data})));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> unique;
    for (auto& v : numbers)
        for (auto& n : v) {
            EXPECT_EQ(n.size(), 14u) << n;
            unique.insert(n);
        }
    // Every number is distinct, and the store holds exactly clients × perClient rows, e.g. 16 ×
    // 1000 = 16,000 without the sanitizer.
    EXPECT_EQ(unique.size(), size_t(clients * perClient));
    EXPECT_EQ(TJobStore(inst.Config()).List(true).size(), size_t(clients * perClient));
}

namespace {

// reportcounterd in a child process, on any free port.
struct Daemon : testing_support::TServerProcess {
    // Port 0 lets the daemon pick a free port; Port is copied from TServerProcess::Port() once the
    // process has started.
    Daemon()
        : TServerProcess(RC_DAEMON, {"run", "--port", "0"}), Port(int(TServerProcess::Port())) {}
    int Port;
};

struct FreeComponent {
    // Components are released through Free, not delete.
    void operator()(vcl::TComponent* c) const { c->Free(); }
};

} // namespace

// Submissions over loopback; a daemon killed under a running job runs it again after restart.
TEST(ReportCounter, DaemonOverLoopbackRecoversInterruptedJobs) {
    Installation inst;
    auto daemon = std::make_unique<Daemon>();
    std::unique_ptr<midas::TSocketConnection, FreeComponent> conn(
        vcl::Create<midas::TSocketConnection>(nullptr));
    conn->SetAddress("127.0.0.1");
    conn->SetPort(daemon->Port);
    conn->SetServerName(ProgID);
    conn->SetConnectTimeout(5000);
    conn->SetCallTimeout(20000);
    conn->Open();
    const Variant app = conn->AppServer();
    TJobOrder quick, slow;
    quick.Mode = 1;
    slow.Mode = 1;
    slow.What = "slow:60000";
    const std::string q = Request(app, quick);
    ASSERT_EQ(q.size(), 14u);
    // The daemon runs the real time job itself; the test waits first for its end line and then for
    // the store to show done.
    EXPECT_TRUE(WaitFor([&] { return !Lines(inst, "end", q).empty(); }, 15000));
    TJobStore store(inst.Config());
    EXPECT_TRUE(WaitFor([&] { return Jobs(store)[q].Status == "done"; }, 5000));

    // slow:60000 keeps the job running for a minute, so killing the daemon after its start line
    // leaves it in the running state.
    const std::string s = Request(app, slow);
    ASSERT_TRUE(WaitFor([&] { return !Lines(inst, "start", s).empty(); }, 15000));
    conn->Close();
    daemon->Kill();
    EXPECT_EQ(Jobs(store)[s].Status, "running");
    {
        // The job's second run is quick: its option value is changed under the queue, as a
        // rerun of an idempotent job would finish.
        db::TADOConnection c(nullptr);
        c.SetConnectionString(inst.ConnectionString());
        Variant values = ole::VarArrayCreate({1, 2});
        values[1] = "ok";
        values[2] = "20261216";
        // The stored values are encoded the same way EncodeData does, so the rerun reads "ok" and
        // ends at once.
        c.Execute("UPDATE RCJOB SET VALS = :V WHERE JOBNO = :J",
                  {{"V", EncodeData(values)}, {"J", s}});
    }
    // A new daemon on the same installation runs the interrupted job again: two start lines but
    // only one end line.
    daemon = std::make_unique<Daemon>();
    EXPECT_TRUE(WaitFor([&] { return Jobs(store)[s].Status == "done"; }, 15000));
    EXPECT_EQ(Lines(inst, "start", s).size(), 2u);
    EXPECT_EQ(Lines(inst, "end", s).size(), 1u);
}

// Two runners on one PostgreSQL queue: every job runs exactly once.
TEST(ReportCounter, PostgresRunnersShareOneQueue) {
    sqltest::PgCluster* pg = sqltest::PgCluster::Get();
    // Without a PostgreSQL cluster the test is skipped with the reason.
    if (!pg) GTEST_SKIP() << sqltest::PgCluster::Why();
    Installation inst(pg->ConnectionString());
    TCounterConfig a = inst.Config(), b = inst.Config();
    // Two instance names on one database let both runners take jobs from the same queue.
    a.Instance = "a";
    b.Instance = "b";
    auto storeA = std::make_shared<TJobStore>(a), storeB = std::make_shared<TJobStore>(b);
    TJobRunner runnerA(storeA), runnerB(storeB);
    runnerA.Start();
    runnerB.Start();
    constexpr int perClient = 50;
    std::vector<std::thread> threads;
    std::mutex m;
    std::set<std::string> numbers;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Odd threads submit through store A and even ones through store B: 4 × 50 = 200 jobs.
            const Variant app = Obj(i % 2 ? storeA : storeB);
            for (int k = 0; k < perClient; ++k) {
                const std::string n = Request(app, {});
                std::lock_guard lock(m);
                numbers.insert(n);
            }
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(numbers.size(), 4u * perClient);
    // Only store A's list is checked; both stores use the same connection string.
    EXPECT_TRUE(WaitFor(
        [&] {
            for (auto& r : storeA->List(true))
                if (r.Status != "done") return false;
            return true;
        },
        60000));
    runnerA.Stop();
    runnerB.Stop();
    std::map<std::string, int> runs;
    // Start lines are counted per job: as many jobs as numbers, each started exactly once.
    for (auto& l : inst.JobLog())
        if (l[0] == "start") ++runs[l[1]];
    EXPECT_EQ(runs.size(), numbers.size());
    for (auto& [job, n] : runs)
        EXPECT_EQ(n, 1) << job;
}
