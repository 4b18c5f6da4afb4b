// The pieces together, from the shell's side: the real work center made through the registry
// file, its pickers run by this program (headless, worked through the interaction seam), the
// test job PLGT01C.so through the loader, and the real report counter in process
// ("127.0.0.1") and through reportcounterd on loopback.
#include "plugin/PluginLoader.h"
#include "suite/demo/DemoInstall.h"
#include "suite/workcenter/F2Window.h"
#include "suite/workcenter/InputDay.h"
#include "suite/workcenter/PhraseWindow.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

#include "platform/db/ADODB.h"
#include "platform/ole/ComObj.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MonthCal.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using ole::VarArrayOf;
using ole::Variant;

namespace {

using Lines = std::vector<std::string>;

// A demo installation whose client profile names the report counter at address:port. The
// in-process counter runs nothing itself: the tests look at the queue.
struct Installation {
    Installation(const std::string& address, int port) {
        demo::TDemoOptions o;
        o.Database = demo::TDemoDatabase::SQLite;
        o.ComputerName = address;
        o.ServerPort = port;
        o.Data.Invoices = 10;
        o.Data.OtherDocuments = 5;
        o.Data.PasswordIterations = 1;
        Layout = demo::CreateDemoInstallation(Dir.File("inst"), o);
        testing_support::WriteFile(Layout.ServerIni,
                                   testing_support::ReadFile(Layout.ServerIni) +
                                       "\r\n[ReportCounter]\r\nLocalRunner=no\r\nPollMs=50\r\n"
                                       "ConnectionString=" +
                                       Layout.ConnectionString + "\r\n");
        Registry =
            std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", Layout.RegistryFile);
        LibPath =
            std::make_unique<testing_support::EnvGuard>("ORVANE_LIBRARY_PATH", E2E_LIBRARY_PATH);
        Conn.SetLoginPrompt(false);
        Conn.SetConnectionString(Layout.ConnectionString);
        Conn.Open();
    }
    ~Installation() { Conn.Close(); }

    std::string JobStatus(const std::string& job) {
        const Variant r = Conn.SelectRows(
            "SELECT STATUS, PROGRAM, USERID FROM RCJOB WHERE JOBNO = :J", "", {{"J", job}});
        if (!ole::VarArrayLength(r)) return "";
        return ole::VarToStr(r[0][0]) + " " + ole::VarToStr(r[0][1]) + " " + ole::VarToStr(r[0][2]);
    }

    testing_support::TempDir Dir;
    demo::TDemoLayout Layout;
    std::unique_ptr<testing_support::EnvGuard> Registry, LibPath;
    db::TADOConnection Conn{nullptr};
};

plugin::TPluginLibrary& Library() {
    static plugin::TPluginLibrary lib(E2E_PLUGIN); // stays loaded: its Variants may outlive us
    return lib;
}

// One program opened as the shell opens it: the work center handed over, notifications
// recorded, the host parameters [user, company, company database, window, Null].
class TOpened {
public:
    explicit TOpened(const Variant& workCenter) : Controller(Library().CreateController()) {
        Controller->WorkCenter = workCenter;
        Controller->OnNotify = TControllerNotifyEvent::Bind<&TOpened::Notified>(this);
    }
    // The controller goes first: freeing an open form notifies this object.
    ~TOpened() { Controller.reset(); }
    int32_t Execute() {
        return Controller->Execute(VarArrayOf({"DEMO", "KT01", "COMP01", 0, Variant::Null()}));
    }
    // Runs the test job's action; the form closes itself with [answers, messages] as result.
    Variant Run(const Variant& action, bool closes = true) {
        EXPECT_EQ(Controller->SetRunParams(
                      VarArrayOf({Variant(), VarArrayOf({3, VarArrayOf({false, action})})})),
                  0);
        Controller->GetVisible(); // the shell's next call: the posted close is delivered
        EXPECT_EQ(Controller->FormFreed(), closes);
        return Result;
    }

    plugin::ControllerPtr Controller;
    Lines Log;
    int32_t State = -1;
    Variant Result;

private:
    void Notified(int32_t code, TDLLBaseController* sender) {
        Log.push_back(std::to_string(code));
        if (code == ncFormDestroyed) {
            State = sender->RunState;
            Result = sender->RunResult;
        }
    }
};

std::string Messages(const Variant& result) {
    return ole::VarToStr(result[1]);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::SetViewsEnabled(false);
        In = std::make_unique<Installation>("127.0.0.1", 211);
        WorkCenter = ole::CreateOleObject("RanvelWorkCenter.Manager");
    }
    void TearDown() override {
        WorkCenter = Variant();
        In.reset();
    }
    std::unique_ptr<TOpened> Open() {
        auto p = std::make_unique<TOpened>(WorkCenter);
        EXPECT_EQ(p->Execute(), 0);
        EXPECT_FALSE(p->Controller->FormFreed());
        p->Controller->SetVisible(-1); // as the shell shows it
        return p;
    }

    testing_support::ScriptedDialogs Dialogs;
    std::unique_ptr<Installation> In;
    Variant WorkCenter;
};

TEST_F(EndToEnd, TheFormsServicesAnswerFromTheRealWorkCenter) {
    // A code holding a quote leaves SimpleSQL's statement unterminated: the work center refuses
    // it in the middle of the form's calls, the form reports it and goes on.
    const struct {
        const char* Customer;
        bool Trades, Exists;
        const char* Says;
    } cases[] = {{"C0001", true, true, ""},
                 {"C0030", false, true, ""},
                 {"C9998", false, false, "不存在"},
                 {"C00'1", false, false, "SIMPLESQL: SimpleSQL: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Customer);
        auto p = Open();
        const Variant r = p->Run(VarArrayOf({"services", c.Customer}));
        ASSERT_TRUE(ole::VarIsArray(r)) << ole::VarToStr(r);
        const Variant& a = r[0];
        ASSERT_TRUE(ole::VarIsArray(a)) << Messages(r);
        const Variant& rows = a[0];
        if (*c.Says == 'S') {
            EXPECT_TRUE(rows.IsEmpty()) << Messages(r);
        } else {
            ASSERT_TRUE(ole::VarIsArray(rows)) << Messages(r);
            ASSERT_EQ(ole::VarArrayLength(rows), c.Exists ? 1 : 0) << Messages(r);
        }
        if (c.Exists) {
            EXPECT_EQ(ole::VarToStr(rows[0][0]), c.Customer);
        }
        EXPECT_EQ(ole::VarToStr(a[1]), "欧凡示范电子股份有限公司");
        EXPECT_EQ(ole::VarToStr(a[2]), "1");
        EXPECT_NE(ole::VarToStr(a[3]).find("%s"), std::string::npos) << ole::VarToStr(a[3]);
        EXPECT_EQ(a[4].AsBoolean(), c.Trades) << Messages(r);
        EXPECT_EQ(a[5].AsBoolean(), c.Exists) << Messages(r);
        if (*c.Says) {
            EXPECT_NE(Messages(r).find(c.Says), std::string::npos) << Messages(r);
        } else {
            EXPECT_EQ(Messages(r), "");
        }
        EXPECT_EQ(p->Log, (Lines{"256", "272", "288", "304"}));
    }
}

} // namespace

namespace {

// F2 in the customer edit opens the work center's lookup window (this program's): the user
// filters and chooses, and the code lands in the edit. The date and phrase pickers answer too.
TEST_F(EndToEnd, PickersOfTheHostAnswerTheForm) {
    std::vector<std::string> shown;
    Dialogs.R->Modal = [&](vcl::TCustomForm& form) {
        shown.push_back(form.ClassName());
        if (auto* f = dynamic_cast<workcenter::TfrmF2Window*>(&form)) {
            f->edSearch->SetText("C0012");
            f->btnOk->Click();
        } else if (auto* d = dynamic_cast<workcenter::TfrmInputDay*>(&form)) {
            d->calDay->SetDate(2026, 11, 20);
            d->btnOk->Click();
        } else if (auto* p = dynamic_cast<workcenter::TfrmPhrase*>(&form)) {
            p->lbPhrases->SetItemIndex(1);
            p->btnOk->Click();
        }
    };
    Variant r = Open()->Run(VarArrayOf({"f2"}));
    EXPECT_EQ(ole::VarToStr(r[0]), "C0012") << Messages(r);
    r = Open()->Run(VarArrayOf({"date"}));
    EXPECT_EQ(ole::VarToStr(r[0]), "2026/11/20") << Messages(r);
    r = Open()->Run(VarArrayOf({"phrase"}));
    // DEMO has no phrases of its own: the second of everyone's.
    const Variant phrases =
        In->Conn.SelectRows("SELECT PH003 FROM ADMPH WHERE PH001 = '' ORDER BY PH002", "", {});
    ASSERT_GE(ole::VarArrayLength(phrases), 2);
    EXPECT_EQ(ole::VarToStr(r[0]), ole::VarToStr(phrases[1][0])) << Messages(r);
    EXPECT_EQ(shown, (Lines{"TfrmF2Window", "TfrmInputDay", "TfrmPhrase"}));
}

// A run queues the job through the in-process report counter: a job number, run state 1 once
// the form is gone, and the job waiting in the queue.
TEST_F(EndToEnd, ARunQueuesTheJob) {
    auto p = Open();
    const Variant r = p->Run(VarArrayOf({"request", "C0001"}));
    const std::string job = ole::VarToStr(r[0]);
    ASSERT_EQ(job.size(), 14u) << job << " " << Messages(r);
    EXPECT_EQ(p->State, 1);
    EXPECT_EQ(In->JobStatus(job), "queued PLGT01 DEMO");
}

} // namespace

namespace {

// The shell frees a controller whose form is still open (its main window closed).
TEST_F(EndToEnd, FreeingTheControllerOfAnOpenForm) {
    for (const char* before : {"", "raise"}) {
        SCOPED_TRACE(before);
        auto p = Open();
        if (*before) { // the form's run raised first: the form is still there
            EXPECT_EQ(p->Controller->SetRunParams(VarArrayOf(
                          {Variant(), VarArrayOf({3, VarArrayOf({false, VarArrayOf({before})})})})),
                      -1);
        }
        p->Controller.reset();
        EXPECT_EQ(p->Log, (Lines{"256", "272", "288", "304"}));
    }
}

} // namespace

namespace {

unsigned FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// The report counter in reportcounterd on loopback: a run queues the job there. With the daemon
// killed, the run fails with the reason among the form's messages, and the form stays open
// and answers the work center's services.
TEST_F(EndToEnd, ThroughTheDaemonAndTheDaemonKilled) {
    WorkCenter = Variant();
    In.reset();
    const unsigned port = FreePort();
    In = std::make_unique<Installation>("localhost", int(port));
    WorkCenter = ole::CreateOleObject("RanvelWorkCenter.Manager");
    auto daemon = std::make_unique<testing_support::TServerProcess>(
        E2E_DAEMON, std::vector<std::string>{"run", "--port", std::to_string(port)});

    auto p = Open();
    Variant r = p->Run(VarArrayOf({"request", "C0002"}));
    const std::string job = ole::VarToStr(r[0]);
    ASSERT_EQ(job.size(), 14u) << job << " " << Messages(r);
    EXPECT_EQ(p->State, 1);
    EXPECT_NE(In->JobStatus(job).find(" PLGT01 DEMO"), std::string::npos) << In->JobStatus(job);

    p = Open();
    daemon->Kill();
    daemon.reset();
    p->Run(VarArrayOf({"request", "C0003"}), false);
    r = p->Run(VarArrayOf({"services", "C0003"}));
    ASSERT_TRUE(ole::VarIsArray(r));
    EXPECT_EQ(p->State, 0);
    EXPECT_NE(Messages(r).find("Request"), std::string::npos) << Messages(r);
    ASSERT_TRUE(ole::VarIsArray(r[0])) << Messages(r);
    EXPECT_EQ(ole::VarToStr(r[0][0][0][0]), "C0003") << Messages(r);
}

} // namespace

namespace {

// The job in the shell, as a user works it: F2 in the customer edit opens the work center's
// lookup window, the chosen customer lands in the edit and the edit has the focus again. The
// pictures of the form, the lookup window and the system page are written under
// $ORVANE_RENDER_DIR when set.
TEST_F(EndToEnd, TheShellOpensTheJobAndItsLookupWindow) {
    std::filesystem::copy_file(E2E_PLUGIN, In->Layout.Root + "C_PKG/PLGT01C.so");
    In->Conn.Execute("INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB007) "
                     "VALUES ('PLGT01', '测试作业', 'TST', 'B', 'PLGT01C')");
    const char* render = std::getenv("ORVANE_RENDER_DIR");
    const std::string pictures = render ? std::string(render) + "/" : In->Dir.File("");
    const std::string script = In->Dir.File("job.script");
    const auto shot = [&](const char* name) { return "screenshot " + pictures + name + "\n"; };
    testing_support::WriteFile(script, "login DEMO Demo@2026\n"
                                       "open PLGT01\n" +
                                           shot("e2e_form.png") +
                                           // the module's path and its version note
                                           "keys edCustomer {Ctrl+Alt+V}\n"
                                           "expect dialog PLGT01C.so\n"
                                           "expect dialog 1.0.0.0\n"
                                           "answer OK\n"
                                           "keys edCustomer C00 {F2}\n" +
                                           shot("e2e_lookup.png") +
                                           // the picture is taken before the next command
                                           "echo picture-taken\n"
                                           "expect value edSearch C00\n"
                                           "pick C0012\n"
                                           "expect value edCustomer C0012\n"
                                           "keys - {Ctrl+Tab}\n" +
                                           shot("e2e_system.png") + "close PLGT01\n");
    const std::string cmd = "'" + std::string(E2E_SHELL) + "' --script '" + script + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("dialog: 客户"), std::string::npos) << out;
    EXPECT_LT(out.find("screenshot: " + pictures + "e2e_lookup.png"), out.find("picture-taken"))
        << out;
    for (const char* png : {"e2e_form.png", "e2e_lookup.png", "e2e_system.png"})
        EXPECT_GT(std::filesystem::file_size(pictures + png), 1000u) << png;
}

} // namespace
