// The shell's core: the log-in rules, the installed programs, the user's jobs and their
// cancelling, the plug-in failures, and the unattended and display-less starts of the program.
#include "tests/shell/ShellFixture.h"

#include "suite/shell/ProgramHost.h"

#include "platform/db/ADODB.h"

#include <gtest/gtest.h>

#include <filesystem>

using shell::TLogin;
using R = TLogin::TResult;

namespace {

// The cases run on one TLogin in order, because each expected count depends on the cases before
// it. Two refusals reach 2 and a success resets to 0. Disabled and UnknownCompany leave the count
// at 0. Three bad passwords then reach 3 and Locked, and after that the right password still gets
// Locked.
TEST(ShellLogin, PasswordsUsersCompaniesAndThreeStrikes) {
    shelltest::Installation inst;
    // The MGR01 case expects Disabled; this change to MGR01's KTRMA row must happen before any
    // Check.
    inst.Conn().Execute("UPDATE KTRMA SET MA006 = 'Y' WHERE MA001 = 'MGR01'");
    struct Case {
        const char *User, *Password, *Company;
        R Want;
        int FailuresAfter;
    };
    TLogin login(inst.Conn());
    // KT01 is DEMO's default and the only listed company, so NOPE below is an unknown company.
    EXPECT_EQ(login.DefaultCompany("DEMO"), "KT01");
    ASSERT_EQ(login.Companies().size(), 1u);
    const Case cases[] = {
        {"DEMO", shelltest::kPassword, "KT01", R::Ok, 0},
        {"DEMO", "demo@2026", "KT01", R::Refused, 1},            // case matters
        {"NOBODY", shelltest::kPassword, "KT01", R::Refused, 2}, // as a wrong password
        {" DEMO ", shelltest::kPassword, "kt01", R::Ok, 0},      // a success starts the count anew
        {"MGR01", "Mgr01@2026", "KT01", R::Disabled, 0},
        {"ACC01", "Acc01@2026", "NOPE", R::UnknownCompany, 0},
        {"DEMO", "", "KT01", R::Refused, 1},
        {"DEMO", "x", "KT01", R::Refused, 2},
        {"DEMO", "y", "KT01", R::Locked, 3},
        {"DEMO", shelltest::kPassword, "KT01", R::Locked, 3}, // locked stays locked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.User) + "/" + c.Password);
        // The case with spaces around DEMO and a lower-case company code still succeeds, so Check
        // accepts both.
        EXPECT_EQ(login.Check(c.User, c.Password, c.Company), c.Want);
        EXPECT_EQ(login.Failures(), c.FailuresAfter);
    }
    EXPECT_NE(login.Message(R::Locked).find("Three failed"), std::string::npos);
    // A new TLogin is neither locked nor counting, so the count and the lock belong to the object;
    // one wrong password leaves two tries.
    TLogin fresh(inst.Conn());
    EXPECT_EQ(fresh.Check("DEMO", "wrong", "KT01"), R::Refused);
    EXPECT_NE(fresh.Message(R::Refused).find("2 attempts left"), std::string::npos);
    // The lambda's TLogin fails with an unknown user; its message must equal the wrong-password
    // one, so the text does not show whether the user exists.
    EXPECT_EQ(fresh.Message(R::Refused), [&] {
        TLogin other(inst.Conn());
        other.Check("NOBODY", "wrong", "KT01");
        return other.Message(R::Refused);
    }()) << "an unknown user reads the same as a wrong password";
    // After a success Session() holds the user and the company, and KT01 resolves to database
    // COMP01.
    ASSERT_EQ(fresh.Check("ACC01", "Acc01@2026", "KT01"), R::Ok);
    EXPECT_EQ(fresh.Session().UserID, "ACC01");
    EXPECT_EQ(fresh.Session().Company.Database, "COMP01");
}

TEST(ShellPrograms, OnlyInstalledOnesByModuleInOrder) {
    shelltest::Installation inst;
    const auto modules = shell::InstalledPrograms(inst.Conn(), inst.Inst().PackageDirs);
    std::vector<std::string> seen;
    for (const shell::TModule& m : modules)
        for (const shell::TProgram& p : m.Programs)
            seen.push_back(m.Module + "/" + p.ID);
    // The flattened list is in module order, then program order, and excludes programs whose
    // library is missing.
    EXPECT_EQ(seen, (std::vector<std::string>{"AAA/ZZZ01", "TST/SHT01", "TST/SHT02", "TST/SHT03",
                                              "TST/SHT04"}))
        << "WODB57 and SHT05 have no library in C_PKG";
    // The lower-case ID still finds ZZZ01, so lookup ignores case.
    const shell::TProgram* z = shell::FindProgram(modules, "zzz01");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Path, inst.Root() + "C_PKG/ZLIB.so");
    EXPECT_EQ(z->Name, "另一个");
    EXPECT_EQ(shell::FindProgram(modules, "WODB57"), nullptr);
}

TEST(ShellJobs, TheUsersJobsNewestFirstAndCancellingWaitingOnes) {
    shelltest::Installation inst;
    // UserJobs returns an empty list, not an error, while the queue table does not exist.
    EXPECT_TRUE(shell::UserJobs(inst.Conn(), "DEMO").empty()) << "no queue table yet";
    inst.AddJob("20261201000001", "DEMO", "done", 1);
    inst.AddJob("20261201000002", "DEMO", "failed", 0, "B", "WODB57S.so: not found");
    inst.AddJob("20261201000003", "ACC01", "queued");
    inst.AddJob("20261201000004", "DEMO", "queued", 2, "b");
    inst.AddJob("20261201000005", "DEMO", "running");
    // Newest first means the highest number first: 000005, 000004, 000002, 000001; ACC01's 000003
    // is filtered out, hence four jobs.
    const auto jobs = shell::UserJobs(inst.Conn(), "DEMO");
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].JobNo, "20261201000005");
    EXPECT_EQ(jobs[1].RunMode, "周期 periodic");
    EXPECT_TRUE(jobs[1].Cancellable());
    EXPECT_TRUE(jobs[2].Failed());
    EXPECT_EQ(jobs[2].Message, "WODB57S.so: not found");
    EXPECT_EQ(jobs[3].RunMode, "实时 real time");
    // ShowStamp formats the stored stamps as date and time with seconds; this job ended ten
    // seconds after it was submitted.
    EXPECT_EQ(shell::ShowStamp(jobs[3].Submitted), "2026/12/01 09:30:00");
    EXPECT_EQ(shell::ShowStamp(jobs[3].Ended), "2026/12/01 09:30:10");

    // why is reused across all the calls below, so each refused call must write its own reason.
    std::string why;
    EXPECT_TRUE(shell::CancelJob(inst.Conn(), "DEMO", "20261201000004", why));
    // The cancelled job keeps its place with status cancelled, so its row is updated, not removed.
    EXPECT_EQ(shell::UserJobs(inst.Conn(), "DEMO")[1].Status, "cancelled");
    struct Case {
        const char *Job, *Why;
    } refused[] = {{"20261201000004", "is cancelled"}, // not twice
                   {"20261201000005", "is running"},   // a run under way is the runner's
                   {"20261201000001", "is done"},
                   {"20261201000003", "not one of DEMO's jobs"},
                   {"20991231999999", "not one of DEMO's jobs"}};
    // Only a queued job of the same user can be cancelled; another user's job gives the same
    // reason as one that does not exist.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Job);
        EXPECT_FALSE(shell::CancelJob(inst.Conn(), "DEMO", c.Job, why));
        EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    }
}

TEST(ShellPlugins, FailuresNameTheFileAndTheReason) {
    shelltest::Installation inst;
    const std::string pkg = inst.Root() + "C_PKG/";
    struct Case {
        std::string File;
        const char* Reason;
    } cases[] = {{pkg + "SHT02C.so", "KTR DLL Internal Error"},
                 {pkg + "SHT03C.so", "cannot be loaded"},
                 {pkg + "SHT04C.so", "has no export GetController"},
                 {pkg + "MISSINGC.so", "cannot be loaded"}};
    // The constructor must throw EPluginError with this exact path and a matching reason;
    // ADD_FAILURE runs only when loading succeeds. A missing file reads the same as one that
    // cannot be loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        try {
            shell::TProgramHost host(c.File);
            ADD_FAILURE() << "loaded";
        } catch (const shell::EPluginError& e) {
            EXPECT_EQ(e.File(), c.File);
            EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.Reason();
        }
    }
}

TEST(ShellPlugins, TheControllerProtocolHeadless) {
    shelltest::Installation inst;
    // The log-in comes first because HostParams is built from its session; host lives in an inner
    // block so it is destroyed before notes is checked.
    shell::TLogin login(inst.Conn());
    ASSERT_EQ(login.Check("DEMO", shelltest::kPassword, "KT01"), R::Ok);
    std::vector<int> notes;
    {
        shell::TProgramHost host(inst.Root() + "C_PKG/SHT01C.so");
        host.OnNotify = [&](int code) { notes.push_back(code); };
        // HostParams builds a variant array with high bound 4 whose element 2 is the company's
        // database.
        const ole::Variant params = shell::HostParams(login.Session(), 0);
        ASSERT_EQ(ole::VarArrayHighBound(params, 1), 4);
        EXPECT_EQ(ole::VarToStr(params[2]), "COMP01");
        EXPECT_EQ(host.Execute(params), 0);
        // 0 when the form has the named field, -1 for one it lacks, like nosuch.
        EXPECT_EQ(host.SetRunParams(shell::RunParams(1, {{"ed01", "C0001"}})), 0);
        EXPECT_EQ(host.SetRunParams(shell::RunParams(1, {{"nosuch", "x"}})), -1);
        host.FreeForm();
        EXPECT_TRUE(host.FormFreed());
        EXPECT_EQ(host.RunState(), 1);
        // The result J-C0001 carries the ed01 value set above.
        EXPECT_EQ(host.RunResult(), "J-C0001");
        // A second form on the same controller; destroying the controller frees it.
        EXPECT_EQ(host.Execute(params), 0);
    }
    // Both forms give the same pair of notes, though only the first is freed by FreeForm and the
    // second by destroying host.
    EXPECT_EQ(notes, (std::vector<int>{256, 304, 256, 304}));
}

// Env is written as env(1) arguments: NAME=value sets a variable and -u NAME removes it. In this
// table 64 comes with a missing password or a --set without '='. 3 comes with a refused log-in or
// a program that is missing, fails, or declines the run. 2 comes with no display, and 1 with a
// submitted job or a failing script line.
TEST(ShellProgram, UnattendedRunsAndNoDisplay) {
    shelltest::Installation inst;
    testing_support::TempDir dir;
    // The unknown command sits on the script's second line, so the error must cite file:2.
    testing_support::WriteFile(dir.File("bad.script"), "login DEMO Demo@2026\nfly away\n");
    testing_support::WriteFile(dir.File("ok.script"), "login DEMO Demo@2026\nprograms\n");
    std::string out;
    struct Case {
        std::string Args, Env;
        int Exit;
        const char* Says;
    } cases[] = {
        {"run SHT01 --user DEMO --company KT01 --set ed01=C0007 --mode 1",
         "ORVANE_PASSWORD=Demo@2026", 1, "job J-C0007"},
        {"run SHT01 --user DEMO --company KT01 --set ed01=C0007 --mode 0",
         "ORVANE_PASSWORD=Demo@2026", 0, "nothing submitted"},
        // An automatic run the form declines (an empty customer) is a failed run.
        {"run SHT01 --user DEMO --company KT01 --set ed01=", "ORVANE_PASSWORD=Demo@2026", 3,
         "SHT01 submitted nothing"},
        {"run SHT01 --user DEMO --company KT01 --set nosuch=1", "ORVANE_PASSWORD=Demo@2026", 3,
         "did not accept the run parameters"},
        {"run SHT01 --user DEMO --company KT01 --password Demo@2026 --set ed01=A", "", 1,
         "job J-A"},
        {"run SHT01 --user DEMO --company KT01", "ORVANE_PASSWORD=bad", 3, "log-in refused"},
        {"run SHT01 --user DEMO --company KT01", "-u ORVANE_PASSWORD", 64, "ORVANE_PASSWORD"},
        {"run SHT02 --user DEMO --company KT01", "ORVANE_PASSWORD=Demo@2026", 3,
         "SHT02C.so: GetController failed"},
        {"run WODB57 --user DEMO --company KT01", "ORVANE_PASSWORD=Demo@2026", 3, "not installed"},
        {"run SHT01 --user DEMO --company KT01 --set ed01", "ORVANE_PASSWORD=x", 64, "--set"},
        {"", "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", 2, "orvane --script"},
        {"--script " + dir.File("bad.script"), "", 1, "bad.script:2: unknown command 'fly'"},
        {"--script " + dir.File("ok.script"), "-u DISPLAY -u QT_QPA_PLATFORM", 0,
         "TST  SHT01  测试作业"},
        {"--script " + dir.File("ok.script") + " --window",
         "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", 2, "there is no display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        EXPECT_EQ(inst.RunShell(c.Args, out, c.Env), c.Exit) << out;
        EXPECT_NE(out.find(c.Says), std::string::npos) << out;
    }
}

TEST(ShellProgram, AScriptDrivesARealJobFormThroughItsWidgets) {
    shelltest::Installation inst;
    // With the library copied into C_PKG and its ADMMB row added, PLGT01 counts as installed.
    std::filesystem::copy_file(SHELL_JOB_PLUGIN, inst.Root() + "C_PKG/PLGT01C.so");
    inst.Conn().Execute("INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB007) "
                        "VALUES ('PLGT01', '测试作业', 'TST', 'B', 'PLGT01C')");
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.File("job.script"), "login DEMO Demo@2026\n"
                                                       "open PLGT01\n"
                                                       "expect value btnOk 确定\n"
                                                       "screenshot " +
                                                           dir.File("form.png") +
                                                           "\n"
                                                           "press btnCancel\n"
                                                           "wait 100\n"
                                                           "close PLGT01\n");
    std::string out;
    // The quotes keep the library path as one value even if it contains spaces.
    const std::string env =
        std::string("ORVANE_ACP=936 ORVANE_LIBRARY_PATH='") + SHELL_LIBRARY_PATH + "'";
    // The form closes on Cancel: the script's last line finds nothing left to close.
    EXPECT_EQ(inst.RunShell("--script " + dir.File("job.script"), out, env), 1) << out;
    EXPECT_NE(out.find("job.script:7: PLGT01 has no open form"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.File("form.png")));
    const shell::TRunLog runs(inst.Inst().LogDir);
    std::string log;
    // Joined with newlines so that one find searches every line of the run log.
    for (const std::string& l : runs.Lines())
        log += l + "\n";
    EXPECT_NE(log.find("PLGT01: 窗体已建立 (form created)"), std::string::npos) << log;
    EXPECT_NE(log.find("PLGT01: 窗体已关闭 (form closed), run state"), std::string::npos) << log;
    EXPECT_EQ(log.find("no work center"), std::string::npos) << log;
}

} // namespace
