/*
 * Builds what the report counter's tests share. ConditionData packs a TJobOrder into the nested
 * variant array that Request takes. Installation creates a demo installation and an SQLite
 * database unless a connection string is given, appends a [ReportCounter] section to the server
 * ini, and copies the two test libraries into S_PKG; it sets the three environment variables last.
 * JobLog, Lines and Jobs read back what the test job and a store recorded, and WaitFor polls until
 * an asynchronous result shows.
 */
#include "tests/reportcounter/CounterFixture.h"

#include "platform/db/ADODB.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace rctest {

// The environment is a 1-based array of twelve items, while the outer array is 0-based: a default
// order gives bounds 0..2, and an order with Periodic set gives 0..4.
Variant ConditionData(const TJobOrder& s) {
    Variant env = ole::VarArrayCreate({1, 12});
    const double now = rtl::Now();
    env[1] = s.Program;
    env[2] = 12;
    env[3] = 2;
    env[4] = "COMP01";
    env[5] = "alice";
    env[6] = "COMP01";
    env[7] = Variant::FromDate(now);
    env[8] = s.Program + "S";
    env[9] = s.Kind;
    env[10] = s.Mode;
    // A Start of 0 (or below) falls back to the submission time read once above, the same value as
    // item 7.
    env[11] = Variant::FromDate(s.Start > 0 ? s.Start : now);
    env[12] = s.Receivers;
    Variant texts = ole::VarArrayCreate({1, 2});
    texts[1] = ole::VarArrayOf({Variant("what"), Variant("ed01")});
    texts[2] = ole::VarArrayOf({Variant("date"), Variant("ed05")});
    Variant values = ole::VarArrayCreate({1, 2});
    values[1] = s.What;
    values[2] = s.Date;
    const bool periodic = !s.Periodic.IsEmpty();
    Variant data = ole::VarArrayCreate({0, periodic ? 4 : 2});
    data[0] = env;
    data[1] = texts;
    data[2] = values;
    if (periodic) {
        data[3] = s.Periodic;
        // An empty Dynamic becomes a one-element array holding 0, so [4] is an array whenever the
        // data is periodic.
        data[4] = s.Dynamic.IsEmpty() ? ole::VarArrayOf({Variant(0)}) : s.Dynamic;
    }
    return data;
}

Installation::Installation(std::string connectionString, std::string profile) {
    FLayout = demo::CreateDemoInstallation(FDir.File("inst"));
    const std::string db = FLayout.Root + "Data/Ranvel.db";
    // The SQLite file is opened once with Create=True so that it exists, and the connection string
    // kept afterwards omits Create.
    if (connectionString.empty()) {
        db::TADOConnection create(nullptr);
        create.SetConnectionString("Provider=SQLite;Data Source='" + db + "';Create=True");
        create.Open();
        create.Close();
        connectionString = "Provider=SQLite;Data Source='" + db + "'";
    }
    FConnectionString = connectionString;
    // The profile names the system database; a PostgreSQL one is given in full.
    std::ofstream(FLayout.ServerIni, std::ios::app)
        << "\r\n[ReportCounter]\r\n"
        << profile << "ConnectionString=" << connectionString
        << "\r\nPollMs=50\r\nInstance=test\r\nLocalRunner=no\r\n";
    // Each library is copied under its program id plus "S", as item 8 of ConditionData names it;
    // copy_file without options throws if the target already exists.
    const std::string pkg = FLayout.Root + "S_PKG/";
    std::filesystem::copy_file(RC_TEST_JOB, pkg + "JOBOKS.so");
    std::filesystem::copy_file(RC_NO_EXPORT, pkg + "NOEXPS.so");
    // The guards are made after the ini and the libraries are in place.
    FRegistry =
        std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", FLayout.RegistryFile);
    FLibPath = std::make_unique<testing_support::EnvGuard>("ORVANE_LIBRARY_PATH", RC_LIBRARY_DIR);
    FJobLog = std::make_unique<testing_support::EnvGuard>("RC_TEST_JOB_LOG", JobLogPath());
}

Installation::~Installation() = default;

// ConfigFromInstallation takes no argument; only Clock is replaced, by an empty clock when none is
// given.
reportcounter::TCounterConfig Installation::Config(reportcounter::TClock clock) const {
    reportcounter::TCounterConfig c = reportcounter::ConfigFromInstallation();
    c.Clock = std::move(clock);
    return c;
}

// A missing log file gives an empty result. getline keeps empty fields in the middle of a line but
// drops a trailing one, so "a||b" gives three parts and "a|" gives one.
std::vector<std::vector<std::string>> Installation::JobLog() const {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(JobLogPath());
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::stringstream ss(line);
        for (std::string p; std::getline(ss, p, '|');)
            parts.push_back(p);
        out.push_back(std::move(parts));
    }
    return out;
}

std::map<std::string, reportcounter::TJobRow> Jobs(reportcounter::TJobStore& store) {
    std::map<std::string, reportcounter::TJobRow> m;
    // Rows that share a JobNo overwrite one another, so the last one listed wins.
    for (reportcounter::TJobRow& r : store.List(true))
        m[r.JobNo] = r;
    return m;
}

std::vector<std::vector<std::string>> Lines(const Installation& inst, const std::string& event,
                                            const std::string& jobNo) {
    std::vector<std::vector<std::string>> out;
    for (auto& l : inst.JobLog())
        if (l.size() > 1 && l[0] == event && l[1] == jobNo) out.push_back(l);
    return out;
}

// done is checked before each 20 ms sleep and once more after the deadline, so a condition that
// turns true during the last sleep still counts; ms of 0 or less gives only the final check.
bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

} // namespace rctest
