// The write-off's server library on the demo installation's databases: the write-off and its
// confirmation on SQLite and PostgreSQL, reruns and races of one job number, refused option
// values, and a job run by reportcounterd that is killed in its transaction and run again.
#include "suite/jobs/JobExports.h"
#include "suite/jobs/WriteOff.h"

#include "platform/db/ADODB.h"
#include "platform/midas/SConnect.h"
#include "platform/win/DynLib.h"
#include "suite/demo/DemoInstall.h"
#include "suite/reportcounter/ReportCounter.h"
#include "tests/sql/PgCluster.h"
#include "tests/sql/SqlFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <thread>

using ole::Variant;

namespace {

// Passed as option value 5 and used as the cut-off date of the receivables statement in Listed.
constexpr const char* kDate = "20261130"; // the bad-debt date: every demo document is older

// Pads the type to 4 characters and the number to 11 with spaces, and keeps longer parts whole.
// For example, type "61" and number "123" give "61  " followed by "123" and eight spaces, 15
// characters in all.
std::string Key(const demo::TOpenDocument& d) {
    std::string t = d.Type, n = d.Number;
    t.resize(std::max<size_t>(4, t.size()), ' ');
    n.resize(std::max<size_t>(11, n.size()), ' ');
    return t + n;
}

// Documents of categories 6A and 6B live in ACRTI rather than ACRTA; Settle and the expected line
// source ("I" or "A") both rely on this.
bool IsOther(const demo::TOpenDocument& d) {
    return d.Category == "6A" || d.Category == "6B";
}

// Option values 1..10 as the form sends them, every document with a reason.
Variant Values(const std::string& customer, const std::vector<demo::TOpenDocument>& docs,
               const std::string& log = "N") {
    // For each document, value 7 gets a [key, reason] pair and value 8 gets the bare key. The
    // reason ends in the document number, and the write-off test reads it back from TO011.
    std::vector<Variant> pairs, keys;
    for (const demo::TOpenDocument& d : docs) {
        pairs.push_back(ole::VarArrayOf({Variant(Key(d)), Variant("客户失联 " + d.Number)}));
        keys.push_back(Variant(Key(d)));
    }
    // The array is 1-based with ten elements. Values 2–4 and 10 stay empty. Value 6 is the
    // document type, which the written header must carry in TN001. Value 9 is the log flag.
    Variant v = ole::VarArrayCreate({1, 10});
    v[1] = customer;
    v[2] = "";
    v[3] = "";
    v[4] = "";
    v[5] = kDate;
    v[6] = "6901";
    v[7] = ole::VarArrayOf(pairs);
    v[8] = ole::VarArrayOf(keys);
    v[9] = log;
    v[10] = "";
    return v;
}

// Seven elements: job number, company, user, the option values, database name, the first eight
// characters of the job number followed by "0001", and 3. The bad-option test shrinks this array
// and expects "7 elements".
Variant Params(const std::string& job, const Variant& values) {
    return ole::VarArrayOf({Variant(job), Variant("KT01"), Variant("ACC01"), values,
                            Variant("COMP01"), Variant(job.substr(0, 8) + "0001"), Variant(3)});
}

// A demo installation with its databases and WODB57S.so in S_PKG/.
struct DemoInstall {
    // An empty server string selects SQLite, and anything else selects PostgreSQL on that server.
    // JOBS_LIBRARY is installed as a server library, which puts WODB57S.so in S_PKG/.
    explicit DemoInstall(const std::string& pgServer = {}) {
        demo::TDemoOptions o;
        o.Database =
            pgServer.empty() ? demo::TDemoDatabase::SQLite : demo::TDemoDatabase::PostgreSQL;
        o.PgServer = pgServer;
        o.Data.PasswordIterations = 1000;
        o.ServerLibraries = {JOBS_LIBRARY};
        Layout = demo::CreateDemoInstallation(Dir.File("inst"), o);
        // ORVANE_REGISTRY points at this installation's registry file. The guard is a member, so
        // it lasts as long as the installation object.
        Registry =
            std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", Layout.RegistryFile);
        Conn.SetLoginPrompt(false);
        Conn.SetConnectionString(Layout.ConnectionString);
        Conn.Open();
    }
    ~DemoInstall() { Conn.Close(); }

    // Opens a separate connection on the same database; each racing thread uses its own instead of
    // sharing Conn.
    std::unique_ptr<db::TADOConnection> Connect() const {
        auto c = std::make_unique<db::TADOConnection>(nullptr);
        c->SetLoginPrompt(false);
        c->SetConnectionString(Layout.ConnectionString);
        c->Open();
        return c;
    }
    // Returns the first column of the first row as an integer, for COUNT queries.
    int64_t Count(const std::string& sql, const db::TSqlParams& p = {}) {
        return Conn.SelectRows(sqltest::CompanySql(sql), "", p)[0][0].AsInt64();
    }
    // The documents the receivables statement of step 2 lists for a customer, by key.
    std::map<std::string, double> Listed(const std::string& customer) {
        // Maps "type-number" to column 7 of the statement's rows. An empty map means the customer
        // has nothing left on the receivables.
        const Variant rows = Conn.SelectRows(
            sqltest::CompanySql(sqltest::ReceivablesSql(customer, "", "", "", kDate)),
            sqltest::kReceivablesFields);
        std::map<std::string, double> m;
        for (int i = 0; i < ole::VarArrayLength(rows); ++i)
            m[ole::VarToStr(rows[i][1]) + "-" + ole::VarToStr(rows[i][2])] = rows[i][7].AsDouble();
        return m;
    }
    // Everything collected on a customer's documents, as one figure.
    double Collected(const std::string& customer) {
        // Adds the sums from both document tables. Comparing it before and after the refused
        // second confirmation shows that nothing was posted twice.
        return Conn
            .SelectRows(
                sqltest::CompanySql("SELECT (SELECT SUM(TA031 + TA098) FROM $$ACRTA WHERE TA004 = "
                                    ":C) + (SELECT SUM(TI017 + TI018) FROM $$ACRTI WHERE TI004 = "
                                    ":C) AS S"),
                "S", {{"C", customer}})[0][0]
            .AsDouble();
    }
    // Collects a document in full, as a receipt entered after the selection would.
    void Settle(const demo::TOpenDocument& d) {
        // Sets the collected amount to the full amount and the status to '3', so the job then
        // finds this document with no open balance.
        Conn.Execute(sqltest::CompanySql(
                         IsOther(d) ? "UPDATE $$ACRTI SET TI017 = TI015, TI029 = '3' WHERE TI001 = "
                                      ":T AND TI002 = :N"
                                    : "UPDATE $$ACRTA SET TA031 = TA029 + TA030, TA100 = '3' "
                                      "WHERE TA001 = :T AND TA002 = :N"),
                     {{"T", d.Type}, {"N", d.Number}});
    }
    // at() throws for a customer the demo data has no open documents for.
    std::vector<demo::TOpenDocument> Open(const std::string& customer) {
        return Layout.Data.OpenByCustomer.at(customer);
    }

    testing_support::TempDir Dir;
    demo::TDemoLayout Layout;
    std::unique_ptr<testing_support::EnvGuard> Registry;
    db::TADOConnection Conn{nullptr};
};

// Returns the message of the std::exception thrown by f. If nothing is thrown, it records a
// failure and returns an empty string, so the caller's find also fails.
std::string ExpectRefused(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

class WriteOffTest : public testing::TestWithParam<const char*> {
protected:
    // PostgreSQL runs are skipped when no cluster is available. The provider prefix is removed
    // because DemoInstall expects the server part only.
    void SetUp() override {
        std::string pg;
        if (std::string(GetParam()) == "PostgreSQL") {
            sqltest::PgCluster* cluster = sqltest::PgCluster::Get();
            if (!cluster) GTEST_SKIP() << sqltest::PgCluster::Why();
            pg = cluster->ConnectionString().substr(std::string("Provider=PostgreSQL;").size());
        }
        Inst = std::make_unique<DemoInstall>(pg);
    }
    std::unique_ptr<DemoInstall> Inst;
};

} // namespace

// The job through the library as the runner calls it: one pending document with a line per
// still-open document, the closed one skipped and reported, a log document; the same job again
// changes nothing; a second write-off of the customer is refused; the confirmation (through
// the library's export) takes the documents off the receivables, and a second one is refused.
TEST_P(WriteOffTest, WriteOffRerunConfirm) {
    DemoInstall& in = *Inst;
    const std::string customer = "C0005", job = "20261213000042";
    std::vector<demo::TOpenDocument> docs = in.Open(customer);
    ASSERT_GE(docs.size(), 3u);
    // Settling the second document before the run makes the job report it as having no open
    // balance and write one line fewer.
    in.Settle(docs[1]);
    const std::vector<std::string> pkg = {in.Layout.Root + "S_PKG/"};
    // Chosen besides: a document of another customer, which the job must not touch.
    std::vector<demo::TOpenDocument> chosen = docs;
    const demo::TOpenDocument foreign = in.Open("C0006").at(0);
    chosen.push_back(foreign);
    // Log flag "Y", so the run has to write a log file under Log/.
    const Variant params = Params(job, Values(customer, chosen, "Y"));

    const std::string first = reportcounter::RunJobLibrary(pkg, "WODB57", params);
    EXPECT_NE(first.find(docs[1].Number + ": no open balance"), std::string::npos) << first;
    EXPECT_NE(first.find(foreign.Number + ": belongs to customer C0006"), std::string::npos)
        << first;

    // The header is found by job number (TN006). Exactly one row proves that one write-off
    // document was written for the job.
    const Variant head = in.Conn.SelectRows(
        sqltest::CompanySql("SELECT TN001, TN002, TN003, TN004, TN005, TN009, TN015, TN016, TN019 "
                            "FROM $$ACRTN WHERE TN006 = :J"),
        "", {{"J", job}});
    ASSERT_EQ(ole::VarArrayLength(head), 1);
    const std::string no = ole::VarToStr(head[0][1]);
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Now());
    EXPECT_EQ(ole::VarToStr(head[0][0]), "6901");
    // The document number is today's date followed by three more characters, 11 characters in all.
    EXPECT_EQ(no.substr(0, 8), today);
    EXPECT_EQ(no.size(), 11u);
    EXPECT_EQ(ole::VarToStr(head[0][2]), today);
    EXPECT_EQ(ole::VarToStr(head[0][3]), "1");
    EXPECT_EQ(ole::VarToStr(head[0][4]), kDate);
    EXPECT_EQ(ole::VarToStr(head[0][5]), customer);
    EXPECT_EQ(ole::VarToStr(head[0][8]), "N");
    // Expected totals skip index 1, the settled document; the foreign document is not among docs
    // at all.
    double amount = 0, local = 0;
    for (size_t i = 0; i < docs.size(); ++i)
        if (i != 1) {
            amount += docs[i].Balance;
            local += docs[i].LocalBalance;
        }
    EXPECT_NEAR(head[0][6].AsDouble(), amount, 1e-6);
    EXPECT_NEAR(head[0][7].AsDouble(), local, 1e-6);
    const Variant lines = in.Conn.SelectRows(
        sqltest::CompanySql("SELECT TO003, TO004, TO005, TO006, TO009, TO011 FROM $$ACRTO WHERE "
                            "TO001 = '6901' AND TO002 = :N ORDER BY TO003"),
        "", {{"N", no}});
    // One line for each chosen open document of the customer, with the settled and the foreign one
    // left out. Lines are numbered from "0001" in the order of docs.
    ASSERT_EQ(ole::VarArrayLength(lines), int(docs.size()) - 1);
    EXPECT_EQ(ole::VarToStr(lines[0][0]), "0001");
    EXPECT_EQ(ole::VarToStr(lines[0][1]), IsOther(docs[0]) ? "I" : "A");
    EXPECT_EQ(ole::VarToStr(lines[0][3]), docs[0].Number);
    EXPECT_NEAR(lines[0][4].AsDouble(), docs[0].Balance, 1e-6);
    EXPECT_EQ(ole::VarToStr(lines[0][5]), "客户失联 " + docs[0].Number);
    const std::string log =
        testing_support::ReadFile(in.Layout.Root + "Log/WODB57_" + job + ".log");
    EXPECT_NE(log.find(docs[0].Number), std::string::npos) << log;
    EXPECT_NE(log.find("skipped 6"), std::string::npos) << log;

    // The same job again, and another write-off of the customer while this one is pending.
    const std::string again = reportcounter::RunJobLibrary(pkg, "WODB57", params);
    EXPECT_NE(again.find("nothing changed"), std::string::npos) << again;
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN009 = :C", {{"C", customer}}), 1);
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTO WHERE TO002 = :N", {{"N", no}}),
              int64_t(docs.size()) - 1);
    // A new job number for the same customer is refused while the first write-off is still
    // pending, and the message names it by type and number.
    const std::string pending = ExpectRefused([&] {
        reportcounter::RunJobLibrary(pkg, "WODB57",
                                     Params("20261213000043", Values(customer, {docs[0]})));
    });
    EXPECT_NE(pending.find("pending write-off 6901-" + no), std::string::npos) << pending;

    // Confirmation through the export.
    EXPECT_EQ(win::GetFileVersion(in.Layout.Root + "S_PKG/WODB57S.so"), "1.0.0.1");
    // The library is loaded by path through the win layer, and ConfirmWriteOff is looked up by
    // name.
    win::HMODULE lib = win::LoadLibrary(in.Layout.Root + "S_PKG/WODB57S.so");
    ASSERT_TRUE(lib) << win::LastLibraryError();
    auto confirm =
        reinterpret_cast<jobs::ConfirmWriteOffFn>(win::GetProcAddress(lib, "ConfirmWriteOff"));
    ASSERT_TRUE(confirm);
    // Identifies the write-off to confirm: company, user, an empty element, the document type and
    // the document number.
    const Variant which = ole::VarArrayOf(
        {Variant("KT01"), Variant("ACC01"), Variant(""), Variant("6901"), Variant(no)});
    // Before confirmation the statement still lists every written-off document; after it, none of
    // the customer's documents is listed.
    EXPECT_EQ(in.Listed(customer).size(), size_t(docs.size() - 1));
    std::string message;
    confirm(which, &message);
    EXPECT_NE(message.find("confirmed"), std::string::npos) << message;
    EXPECT_TRUE(in.Listed(customer).empty());
    // The confirmed header has TN019 set to 'Y', the confirming user in TN021 and today in TN020.
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN002 = :N AND TN019 = 'Y' AND TN021 "
                       "= 'ACC01' AND TN020 = :D",
                       {{"N", no}, {"D", today}}),
              1);
    const double collected = in.Collected(customer);
    // Confirming again is refused as not pending, and the collected total stays the same.
    const std::string twice = ExpectRefused([&] { confirm(which, &message); });
    EXPECT_NE(twice.find("not pending"), std::string::npos) << twice;
    EXPECT_EQ(in.Collected(customer), collected);
    win::FreeLibrary(lib);

    // Confirmed, the customer may be written off again, but nothing of it is open now.
    const std::string none = ExpectRefused(
        [&] { jobs::WriteOff(in.Conn, Params("20261213000044", Values(customer, docs)), {}); });
    EXPECT_NE(none.find("is open any more"), std::string::npos) << none;
}

// Runs of one job number at once write one document; two jobs of one customer at once write
// one and refuse the other as pending.
TEST_P(WriteOffTest, RacingRuns) {
    DemoInstall& in = *Inst;
    jobs::TWriteOffSettings slow;
    // The delay keeps each run inside its work long enough for the two threads to overlap.
    slow.TestDelayMs = 300;
    // Each thread runs on its own connection and records "again", "written" or the exception text.
    // A multiset makes the result independent of which thread finished first.
    auto race = [&](const std::string& job1, const std::string& job2, const std::string& cust) {
        std::vector<std::string> outcome(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                auto conn = in.Connect();
                try {
                    const jobs::TWriteOffResult r = jobs::WriteOff(
                        *conn, Params(i ? job2 : job1, Values(cust, in.Open(cust))), slow);
                    outcome[i] = r.AlreadyDone ? "again" : "written";
                } catch (const std::exception& e) {
                    outcome[i] = e.what();
                }
            });
        for (auto& t : threads)
            t.join();
        return std::multiset<std::string>(outcome.begin(), outcome.end());
    };
    // Both threads use the same job number: one writes and the other finds the job done, and only
    // one header exists.
    const auto same = race("20261213000050", "20261213000050", "C0008");
    EXPECT_EQ(same, (std::multiset<std::string>{"again", "written"}));
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN006 = '20261213000050'"), 1);

    const auto two = race("20261213000051", "20261213000052", "C0009");
    ASSERT_EQ(two.count("written"), 1u) << *two.rbegin();
    // A multiset sorts its strings, so the refusal message, which starts with "pending", comes
    // before "written" and is at begin().
    EXPECT_NE(two.begin()->find("pending write-off"), std::string::npos) << *two.begin();
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN009 = 'C0009'"), 1);
    // The two races together leave two distinct document numbers, one for each customer.
    EXPECT_EQ(in.Count("SELECT COUNT(DISTINCT TN002) FROM $$ACRTN WHERE TN006 IN "
                       "('20261213000050', '20261213000051', '20261213000052')"),
              2);
}

// Option values the job refuses, each with its reason; nothing is written.
TEST(WriteOff, RefusesBadOptionValues) {
    // Runs on SQLite only, since it is a plain test and not one of the parameterised engines.
    DemoInstall in;
    const std::vector<demo::TOpenDocument> docs = in.Open("C0011");
    const Variant good = Values("C0011", docs);
    struct Case {
        const char* Name;
        std::function<void(Variant& params, Variant& values)> Change;
        const char* Says;
    } const cases[] = {
        {"six elements", [](Variant& p, Variant&) { ole::VarArrayRedim(p, 5); }, "7 elements"},
        {"values not an array", [](Variant& p, Variant&) { p[3] = "x"; }, "must be an array"},
        {"values missing", [](Variant&, Variant& v) { ole::VarArrayRedim(v, 6); },
         "is missing (the values run 1..6)"},
        {"customer a number", [](Variant&, Variant& v) { v[1] = 5; },
         "option value 1 (customer) must be a text"},
        {"customer empty", [](Variant&, Variant& v) { v[1] = " "; }, "(customer) is empty"},
        {"no date", [](Variant&, Variant& v) { v[5] = Variant::Null(); },
         "(bad-debt date) is empty"},
        {"not a date", [](Variant&, Variant& v) { v[5] = "20261332"; }, "is not a date"},
        {"unknown type", [](Variant&, Variant& v) { v[6] = "9999"; }, "not a document type"},
        {"no documents", [](Variant&, Variant& v) { v[8] = ole::VarArrayOf({}); },
         "no documents were chosen"},
        {"documents missing", [](Variant&, Variant& v) { v[8] = Variant(); },
         "no documents were chosen"},
        {"key a number", [](Variant&, Variant& v) { v[8] = ole::VarArrayOf({Variant(61)}); },
         "a document key must be a text"},
        {"key without number",
         [](Variant&, Variant& v) { v[8] = ole::VarArrayOf({Variant("6101")}); },
         "is not a document key"},
        {"too many documents",
         [](Variant&, Variant& v) {
             // 10000 keys, one more than the 9999 the job accepts.
             std::vector<Variant> keys;
             for (int i = 0; i < 10000; ++i)
                 keys.push_back(Variant(rtl::Format("6101%011d", i)));
             v[8] = ole::VarArrayOf(keys);
         },
         "holds at most 9999"},
        {"reason not a pair",
         [](Variant&, Variant& v) { v[7] = ole::VarArrayOf({Variant("6101")}); },
         "[document key, reason]"},
        {"log flag", [](Variant&, Variant& v) { v[9] = "X"; }, "must be Y or N"},
        {"database name", [](Variant& p, Variant&) { p[4] = "COMP01..X; DROP"; },
         "company database name"},
        {"no job number", [](Variant& p, Variant&) { p[0] = ""; }, "job number"},
        {"job number a path", [](Variant& p, Variant&) { p[0] = "../../x"; }, "job number"},
        {"pending customer", [&](Variant&, Variant& v) { v[1] = demo::kPendingCustomer; },
         "pending write-off"},
    };
    // Each case starts from the good values. After the change, values are copied back into
    // params[3] only while params still has a fourth element that is an array. Cases that shrink
    // params or replace element 3 keep their broken shape.
    for (const Case& c : cases) {
        Variant values = good;
        Variant params = Params("20261213000060", values);
        c.Change(params, values);
        if (ole::VarIsArray(params) && ole::VarArrayLength(params) > 3 &&
            ole::VarIsArray(params[3]))
            params[3] = values;
        std::string why;
        try {
            // Only EWriteOff is caught, so any other exception type ends the test instead of
            // passing as a refusal.
            jobs::WriteOff(in.Conn, params, {});
            ADD_FAILURE() << c.Name << ": accepted";
        } catch (const jobs::EWriteOff& e) {
            why = e.what();
        }
        EXPECT_NE(why.find(c.Says), std::string::npos) << c.Name << ": " << why;
    }
    // The header count and the lines outside the installation's own documents match what the
    // installation already held, so no refused case wrote anything.
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN"), 2);
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTO WHERE TO002 NOT IN ('20261125001', "
                       "'20260630001')"),
              0);
}

namespace {

// The condition data of a real-time WODB57 job as the form submits it.
Variant ConditionData(const Variant& values) {
    // The environment part has 12 elements. The job name "WODB57" and library "WODB57S" are those
    // the daemon and ExecSvrDLL are given.
    Variant env = ole::VarArrayCreate({1, 12});
    const double now = rtl::Now();
    env[1] = "WODB57";
    env[2] = 12;
    env[3] = 10;
    env[4] = "KT01";
    env[5] = "ACC01";
    env[6] = "COMP01";
    env[7] = Variant::FromDate(now);
    env[8] = "WODB57S";
    env[9] = "B";
    env[10] = 1;
    env[11] = Variant::FromDate(now);
    env[12] = "";
    Variant texts = ole::VarArrayCreate({1, 10});
    // Ten [caption, text] pairs, one for each option value.
    for (int i = 1; i <= 10; ++i)
        texts[i] = ole::VarArrayOf({Variant("option " + std::to_string(i)), Variant("ed")});
    // The job's option values are element 2; the direct run passes direct[2] to ExecSvrDLL.
    return ole::VarArrayOf({env, texts, values});
}

// Polls every 50 ms until the deadline and then checks once more, so a condition met right at the
// end still counts.
bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Deleter that lets unique_ptr release a component through Free.
struct FreeComponent {
    void operator()(vcl::TComponent* c) const { c->Free(); }
};

// Runs the confirm tool with its output discarded. Returns the exit status, or -1 when the process
// did not exit normally.
int RunConfirm(const std::string& no) {
    const std::string cmd =
        std::string(JOBS_CONFIRM) + " --company KT01 --user ACC01 6901 " + no + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace

// A job submitted to reportcounterd over loopback runs WODB57S.so; the daemon killed while the
// job's transaction is open runs it again after its restart, and the write-off exists once.
// A direct run through ExecSvrDLL answers the run's message; wodb57-confirm confirms once.
TEST_P(WriteOffTest, DaemonKilledInTheTransactionRunsTheJobAgain) {
    DemoInstall& in = *Inst;
    // The queue in the installation's system database, a fixed instance name for the restart.
    const std::string ini = testing_support::ReadFile(in.Layout.ServerIni) +
                            "\r\n[ReportCounter]\r\nPollMs=50\r\nInstance=test\r\n"
                            "ConnectionString=" +
                            in.Layout.ConnectionString + "\r\n";
    // The first daemon runs with a 60-second job delay, so the job stays inside its transaction
    // while the daemon is killed. The restart uses the ini without the [WODB57] section.
    testing_support::WriteFile(in.Layout.ServerIni, ini + "\r\n[WODB57]\r\nTestDelayMs=60000\r\n");
    // Port 0 lets the daemon choose its port, which Port() then reports for the connection.
    auto daemon = std::make_unique<testing_support::TServerProcess>(
        JOBS_DAEMON, std::vector<std::string>{"run", "--port", "0"});
    std::unique_ptr<midas::TSocketConnection, FreeComponent> conn(
        vcl::Create<midas::TSocketConnection>(nullptr));
    conn->SetAddress("127.0.0.1");
    conn->SetPort(int(daemon->Port()));
    conn->SetServerName(reportcounter::ProgID);
    conn->SetConnectTimeout(5000);
    conn->SetCallTimeout(20000);
    conn->Open();
    const std::string customer = "C0012";
    const std::vector<demo::TOpenDocument> docs = in.Open(customer);
    // Request queues the job and answers its 14-character job number.
    const std::string job =
        ole::VarToStr(conn->AppServer().Invoke("Request", {ConditionData(Values(customer, docs))}));
    ASSERT_EQ(job.size(), 14u) << job;
    auto status = [&] {
        const Variant r =
            in.Conn.SelectRows("SELECT STATUS FROM RCJOB WHERE JOBNO = :J", "", {{"J", job}});
        return ole::VarArrayLength(r) ? ole::VarToStr(r[0][0]) : std::string();
    };
    auto written = [&] {
        return in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN006 = :J", {{"J", job}});
    };
    ASSERT_TRUE(WaitFor([&] { return status() == "running"; }, 15000)) << status();
    // Waits a second after "running" so the run is inside its transaction when it is killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // into the transaction
    conn->Close();
    daemon->Kill();
    // After the kill, the queue still shows the job as running, and no header exists because the
    // transaction never committed.
    EXPECT_EQ(status(), "running");
    EXPECT_EQ(written(), 0);

    testing_support::WriteFile(in.Layout.ServerIni, ini);
    daemon = std::make_unique<testing_support::TServerProcess>(
        JOBS_DAEMON, std::vector<std::string>{"run", "--port", "0"});
    // The restarted daemon takes up the running job again and finishes it, writing exactly one
    // header for the job.
    ASSERT_TRUE(WaitFor([&] { return status() == "done"; }, 20000)) << status();
    EXPECT_EQ(written(), 1);
    // Exactly one run of the job ended as done, and its message names the written document.
    const Variant runs = in.Conn.SelectRows(
        "SELECT MESSAGE FROM RCRUN WHERE JOBNO = :J AND STATUS = 'done'", "", {{"J", job}});
    ASSERT_EQ(ole::VarArrayLength(runs), 1);
    EXPECT_NE(ole::VarToStr(runs[0][0]).find("write-off 6901-"), std::string::npos)
        << ole::VarToStr(runs[0][0]);

    // Direct processing: registered with Request1, run by ExecSvrDLL, which answers the message.
    conn->SetPort(int(daemon->Port()));
    conn->Open();
    const Variant direct = ConditionData(Values("C0013", in.Open("C0013")));
    const Variant app = conn->AppServer();
    const std::string djob = ole::VarToStr(app.Invoke("Request1", {direct, Variant("pc")}));
    ASSERT_EQ(djob.size(), 14u) << djob;
    // ExecSvrDLL runs the job registered by Request1 at once and returns the run's message, which
    // names the customer.
    const std::string said = ole::VarToStr(app.Invoke(
        "ExecSvrDLL", {Variant(djob), Variant("WODB57"), Variant(""), Variant("KT01"),
                       Variant("ACC01"), Variant("WODB57S"), Variant("B"), Variant("COMP01"),
                       direct[2], Variant(1), Variant(djob.substr(0, 8) + "0001"), Variant(3)}));
    EXPECT_NE(said.find("for customer C0013"), std::string::npos) << said;
    EXPECT_EQ(in.Count("SELECT COUNT(*) FROM $$ACRTN WHERE TN006 = :J", {{"J", djob}}), 1);
    conn->Close();
    // The daemon is stopped before the confirm tool runs against the database.
    daemon.reset();

    const std::string no = ole::VarToStr(in.Conn.SelectRows(
        sqltest::CompanySql("SELECT TN002 FROM $$ACRTN WHERE TN006 = :J"), "", {{"J", job}})[0][0]);
    // No document was settled here, so before confirmation the statement lists every written-off
    // document.
    EXPECT_EQ(in.Listed(customer).size(), docs.size());
    EXPECT_EQ(RunConfirm(no), 0);
    EXPECT_TRUE(in.Listed(customer).empty());
    // A second confirmation of the same number, and a number that was never written, both make the
    // tool exit with 1.
    EXPECT_EQ(RunConfirm(no), 1);
    EXPECT_EQ(RunConfirm("20990101001"), 1);
}

// Each test in WriteOffTest runs once per engine and takes the engine's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Engines, WriteOffTest, testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });
