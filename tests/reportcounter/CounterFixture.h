// Fixtures of the report counter's tests: a throw-away installation with an empty system
// database and the test job libraries in its server package folder, and condition data.
#pragma once

#include "suite/demo/DemoInstall.h"
#include "suite/reportcounter/ReportCounter.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rctest {

using ole::Variant;

// Program ids the installation knows: JOBOK runs the recording job library, NOEXP is a library
// without the job export, NOLIB has no library at all.
struct TJobOrder {
    std::string Program = "JOBOK";
    std::string Kind = "B";
    int Mode = 0;
    double Start = 0; // item 11; 0: the submission time
    std::string Receivers;
    std::string What = "ok"; // option value 1, read by the test job
    std::string Date = "20261216";
    Variant Periodic, Dynamic; // periodic jobs: [3] and [4]
};

Variant ConditionData(const TJobOrder& order);

class Installation {
public:
    // profile: further [ReportCounter] lines ("Key=Value\r\n"); they come first, so they win
    // over the fixture's own (LocalRunner=no, PollMs=50, Instance=test).
    explicit Installation(std::string connectionString = {}, std::string profile = {});
    ~Installation();
    const std::string& Root() const { return FLayout.Root; }
    // The settings as the installation gives them, with the clock of the test.
    reportcounter::TCounterConfig Config(reportcounter::TClock clock = {}) const;
    // Lines the test job wrote, each split at "|".
    std::vector<std::vector<std::string>> JobLog() const;
    std::string JobLogPath() const { return FDir.File("joblog.txt"); }
    std::string ConnectionString() const { return FConnectionString; }

private:
    testing_support::TempDir FDir;
    demo::TDemoLayout FLayout;
    std::string FConnectionString;
    std::unique_ptr<testing_support::EnvGuard> FRegistry, FLibPath, FJobLog;
};

// Every job of the store by number.
std::map<std::string, reportcounter::TJobRow> Jobs(reportcounter::TJobStore& store);
// Lines of the test job for one job number ("start" or "end").
std::vector<std::vector<std::string>> Lines(const Installation& inst, const std::string& event,
                                            const std::string& jobNo);
// Polls done every 20 ms for up to ms; answers its last answer.
bool WaitFor(const std::function<bool()>& done, int ms);

} // namespace rctest
