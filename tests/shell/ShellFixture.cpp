/*
 * Builds a throw-away demo installation on SQLite in a temporary folder and points ORVANE_REGISTRY
 * at its registry file for as long as the fixture lives. It copies the test libraries into the
 * C_PKG folder under the file names the program table rows give, then inserts those rows. AddJob
 * has the report counter's job store create its queue tables before inserting one RCJOB row.
 * RunShell starts the shell executable as a child process and collects its output. The members are
 * declared in the order FDir, FRoot, FRegistry, FInst, FConn, so destruction runs in reverse: the
 * connection closes first, then the environment variable is restored, and the folder is removed
 * last.
 */
#include "tests/shell/ShellFixture.h"

#include "suite/demo/DemoInstall.h"
#include "suite/reportcounter/ReportCounter.h"

#include "platform/db/ADODB.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace shelltest {

Installation::Installation() {
    demo::TDemoOptions o;
    o.Database = demo::TDemoDatabase::SQLite;
    // A low iteration count keeps the demo users' password hashes cheap to compute in each test.
    o.Data.PasswordIterations = 1000;
    o.Data.Invoices = 50;
    o.Data.OtherDocuments = 20;
    const demo::TDemoLayout l = demo::CreateDemoInstallation(FDir.File("inst"), o);
    FRoot = l.Root;
    FRegistry = std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", l.RegistryFile);
    const std::string pkg = FRoot + "C_PKG/";
    // Both SHT01C.so and ZLIB.so are the same fake plug-in, so one library serves two programs
    // under different names. SHT05C gets a table row but no file.
    std::filesystem::copy_file(SHELL_FAKE_PLUGIN, pkg + "SHT01C.so");
    std::filesystem::copy_file(SHELL_FAKE_PLUGIN, pkg + "ZLIB.so");
    std::filesystem::copy_file(SHELL_RAISING_PLUGIN, pkg + "SHT02C.so");
    testing_support::WriteFile(pkg + "SHT03C.so", "this is a text file, not a library\n");
    std::filesystem::copy_file(SHELL_NO_EXPORT, pkg + "SHT04C.so");
    FInst = shell::ReadInstallation();
    FConn = shell::OpenSystemDatabase(FInst.ConnectionString);
    // The fifth value (MB007) matches the base name of a library in C_PKG, for example SHT01C for
    // SHT01C.so.
    for (const char* row :
         {"'SHT01', '测试作业', 'TST', 'B', 'SHT01C'", "'SHT02', '坏插件', 'TST', 'B', 'SHT02C'",
          "'SHT03', '不是库', 'TST', 'B', 'SHT03C'", "'SHT04', '没有导出', 'TST', 'B', 'SHT04C'",
          "'ZZZ01', '另一个', 'AAA', 'R', 'ZLIB'", "'SHT05', '未安装', 'TST', 'B', 'SHT05C'"})
        FConn->Execute(std::string("INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB007) "
                                   "VALUES (") +
                       row + ")");
}

Installation::~Installation() = default;

void Installation::AddJob(const std::string& jobNo, const std::string& user,
                          const std::string& status, int runMode, const std::string& kind,
                          const std::string& message) {
    {
        // The store lives only in this block, so it has made the queue's tables and been destroyed
        // before the insert runs.
        reportcounter::TJobStore store(reportcounter::ConfigFromInstallation());
        store.Connect(); // the queue's tables, as the counter makes them
    }
    // The timestamps come from the first eight characters of jobNo followed by a fixed time. For
    // jobNo "ABCDEFGH000001", SUBMITTED is "ABCDEFGH093000". STARTED stays empty only for
    // "queued", and ENDED is set only for "done" or "failed".
    FConn->Execute(
        "INSERT INTO RCJOB (JOBNO, PROGRAM, KIND, COMPANY, USERID, COMPANYDB, "
        "RUNMODE, PRIO, DIRECT, SUBMITTED, RUNCOUNT, STATUS, STARTED, ENDED, MESSAGE, "
        "DATA) VALUES (:J, 'WODB57', :K, 'KT01', :U, 'COMP01', :M, 1, 0, :S, 0, :ST, "
        ":STARTED, :ENDED, :MSG, '')",
        {{"J", jobNo},
         {"K", kind},
         {"U", user},
         {"M", runMode},
         {"S", jobNo.substr(0, 8) + "093000"},
         {"ST", status},
         {"STARTED", status == "queued" ? "" : jobNo.substr(0, 8) + "093005"},
         {"ENDED", status == "done" || status == "failed" ? jobNo.substr(0, 8) + "093010" : ""},
         {"MSG", message}});
}

int Installation::RunShell(const std::string& args, std::string& out, const std::string& env) {
    // args are inserted without quotes, so the shell splits them into words. The registry file and
    // the executable path are single-quoted. 2>&1 sends standard error into the same pipe.
    const std::string cmd = "env " + env + " ORVANE_REGISTRY='" + FRoot + "registry.reg' '" +
                            SHELL_EXE + "' " + args + " 2>&1";
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    // Reads until fread returns 0, so all of the child's output is in out before pclose waits for
    // the child.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = pclose(p);
    // Answers -1 when the pipe could not be opened or the child did not exit normally, for example
    // when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace shelltest
