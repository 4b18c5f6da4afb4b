// The script language and the shell's windows: parsing (errors with their line), each command
// run against the shell and a small plug-in's form, the job monitor's rows and cancel, and
// pictures of the log-in dialog, the main window and the job monitor (under $ORVANE_RENDER_DIR
// when set).
#include "tests/shell/ShellFixture.h"

#include "suite/shell/ScriptRunner.h"
#include "suite/shell/ShellWindows.h"
#include "tests/support/GuiEnvironment.h"

#include "suite/workcenter/LookupWindows.h"

#include "platform/db/ADODB.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtViews.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The platform's views as the shell has them (its pickers are platform forms).
const auto* const gui = testing_support::AddGuiEnvironment<QApplication>(
    "test_shell", [] { vcl::qt::InstallQtViews(); });

using shell::EScriptError;
using shell::ParseScript;

TEST(ShellScriptParse, WordsQuotesAndComments) {
    const auto lines = ParseScript("# a comment\n\n  login DEMO \"Demo@2026\"\n"
                                   "set ed01 \"two words \\\"quoted\\\" \\\\\"\r\n"
                                   "EXPECT Value ed01 \"\"\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Line, 3);
    EXPECT_EQ(lines[0].Args, (std::vector<std::string>{"DEMO", "Demo@2026"}));
    EXPECT_EQ(lines[1].Args[1], "two words \"quoted\" \\");
    EXPECT_EQ(lines[2].Command, "expect");
    EXPECT_EQ(lines[2].Args, (std::vector<std::string>{"value", "ed01", ""}));
}

// A key word must be in braces. Modifiers can come in any order and any case, and the base is
// lowercased. A repeated modifier, an empty base, Meta, F0, a non-ASCII base or a word without
// braces is refused. Together with the F13 case below, this shows F1 to F12 as the accepted
// function keys.
TEST(ShellScriptParse, KeysWithModifiers) {
    struct Case {
        const char* Word;
        bool Known;
        const char* Base;
        bool Ctrl, Alt, Shift;
    } cases[] = {
        {"{Ctrl+Alt+V}", true, "v", true, true, false},
        {"{alt+ctrl+v}", true, "v", true, true, false},
        {"{Shift+Tab}", true, "tab", false, false, true},
        {"{Ctrl+PgDn}", true, "pgdn", true, false, false},
        {"{Shift+F10}", true, "f10", false, false, true},
        {"{F12}", true, "f12", false, false, false},
        {"{Ctrl+5}", true, "5", true, false, false},
        {"{Ctrl+Ctrl+A}", false, "", false, false, false},
        {"{Ctrl+}", false, "", false, false, false},
        {"{Meta+A}", false, "", false, false, false},
        {"{F0}", false, "", false, false, false},
        {"{Ctrl+é}", false, "", false, false, false},
        {"Tab", false, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word);
        shell::TScriptKey k;
        ASSERT_EQ(shell::ParseScriptKey(c.Word, k), c.Known);
        if (!c.Known) continue;
        EXPECT_EQ(k.Base, c.Base);
        EXPECT_EQ(k.Ctrl, c.Ctrl);
        EXPECT_EQ(k.Alt, c.Alt);
        EXPECT_EQ(k.Shift, c.Shift);
    }
}

TEST(ShellScriptParse, ErrorsCarryTheLineAndTheReason) {
    struct Case {
        const char* Script;
        int Line;
        const char* Reason;
    } cases[] = {
        {"login a b\nfrobnicate x\n", 2, "unknown command 'frobnicate'"},
        {"\n\nopen\n", 3, "'open' takes 1 words, not 0"},
        {"set ed01 \"unclosed\n", 1, "not closed"},
        {"set ed01 \"a\"b\n", 1, "blank must follow"},
        {"expect colour red\n", 1, "expect what? 'colour'"},
        {"expect value ed01\n", 1, "usage: expect"},
        {"login a b c d\n", 1, "takes 2 to 3 words, not 4"},
        {"login a b\nkeys ed01 x {Tab} {F13}\n", 2, "unknown key {F13}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        try {
            ParseScript(c.Script);
            ADD_FAILURE() << "parsed";
        } catch (const EScriptError& e) {
            EXPECT_EQ(e.Line(), c.Line);
            EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.Reason();
        }
    }
}

struct ScriptResult {
    int Exit;
    std::string Out, Err;
};

// Runs the parsed script inside the test process with a 5 ms delay between steps and a 5 s limit
// per command. Errors are written as "t.script:N: reason" to err, and the exit code is returned.
ScriptResult RunScriptText(const shelltest::Installation& inst, const std::string& script) {
    std::ostringstream out, err;
    shell::TScriptOptions o;
    o.Name = "t.script";
    o.StepDelayMs = 5;
    o.CommandTimeoutMs = 5000;
    const int exit = shell::RunScript(ParseScript(script), inst.Inst(), o, out, err);
    return {exit, out.str(), err.str()};
}

TEST(ShellScript, DrivesAFormThroughDialogsToItsRunState) {
    shelltest::Installation inst;
    testing_support::TempDir pics;
    // answer OK is queued before the press that raises the empty-edit warning. The lookup's pick
    // puts C0002 in the edit. The keys turn C0005 into C00059, then back into C0005, then into
    // C0005X. Yes submits the form, and wait 50 gives Close's posted release time to run before
    // state 1 is checked. ZZZ01 loads the same library as ZLIB. Closing SHT01 then gives state 2,
    // the fake plug-in's Cancel state.
    const ScriptResult r = RunScriptText(inst, "login DEMO Demo@2026\n"
                                               "programs\n"
                                               "open SHT01\n"
                                               "answer OK\n"
                                               "press btnOk\n"
                                               "expect dialog 客户不可空白\n"
                                               "press btnLookup\n"
                                               "pick 南方\n"
                                               "expect value ed01 C0002\n"
                                               "set ed01 C0005\n"
                                               "keys ed01 {End} 9 {Backspace} X\n"
                                               "expect value ed01 C0005X\n"
                                               "press btnOk\n"
                                               "expect dialog \"提交 C0005X\"\n"
                                               "screenshot " +
                                                   pics.File("dialog.png") +
                                                   "\n"
                                                   "answer Yes\n"
                                                   "wait 50\n"
                                                   "expect state 1\n"
                                                   "open SHT01\n"
                                                   "open ZZZ01\n"
                                                   "close SHT01\n"
                                                   "expect state 2\n"
                                                   "close\n"
                                                   "echo done\n");
    EXPECT_EQ(r.Exit, 0) << r.Err << r.Out;
    EXPECT_NE(r.Out.find("TST  SHT01  测试作业"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("dialog: 提交 C0005X ?"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("done"), std::string::npos);
    // More than 100 bytes means the screenshot command wrote a real image, not an empty file.
    EXPECT_GT(testing_support::ReadFile(pics.File("dialog.png")).size(), 100u);
    // The day's runs were logged, with the run state and job of each closed form.
    const std::string log =
        testing_support::ReadFile(shell::TRunLog(inst.Inst().LogDir).FileName());
    // The logged job text J-C0005X is the "J-" prefix plus the edit's final text.
    EXPECT_NE(
        log.find("SHT01: 窗体已关闭 (form closed), run state 1: 已提交 (submitted), J-C0005X"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("run state 2"), std::string::npos);
}

TEST(ShellScript, FailuresStopAtTheirLine) {
    shelltest::Installation inst;
    struct Case {
        const char* Script;
        const char* Err;
    } cases[] = {
        {"login DEMO nope\n", "t.script:1: log-in refused"},
        {"open SHT01\n", "t.script:1: 'open' needs a log-in first"},
        {"login DEMO Demo@2026\nopen SHT02\n", "t.script:2: cannot open SHT02: SHT02: Plug-in"},
        {"login DEMO Demo@2026\nopen SHT03\n", "SHT03C.so: cannot be loaded"},
        {"login DEMO Demo@2026\nopen SHT01\nexpect value ed01 x\n",
         "t.script:3: ed01 is '', expected 'x'"},
        {"login DEMO Demo@2026\nopen SHT01\npress nosuch\n", "t.script:3: no control 'nosuch'"},
        {"login DEMO Demo@2026\nopen SHT01\npress btnOk\nset ed01 x\n",
         "t.script:4: a dialog is open: '客户不可空白'"},
        {"login DEMO Demo@2026\nopen SHT01\npress btnOk\n",
         "t.script:3: the script ended with a dialog open"},
        {"login DEMO Demo@2026\nopen SHT01\nanswer Maybe\npress btnOk\n",
         "t.script:3: the dialog '客户不可空白' has no button 'Maybe'"},
        {"login DEMO Demo@2026\nanswer OK\n", "t.script:2: no dialog came to answer"},
        {"login DEMO Demo@2026\nexpect state 1\n", "t.script:2: no form has closed yet"},
        {"login DEMO Demo@2026\nexpect jobs 3\n", "t.script:2: 0 jobs, expected 3"},
        {"login DEMO Demo@2026\ncancel 20261201000001\n", "not one of DEMO's jobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        const ScriptResult r = RunScriptText(inst, c.Script);
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
    }
}

TEST(ShellScript, JobsMonitorCellAndCancel) {
    shelltest::Installation inst;
    inst.AddJob("20261201000001", "DEMO", "failed", 0, "B", "no library");
    inst.AddJob("20261201000002", "DEMO", "queued");
    // The two jobs belong to DEMO. cell jobs 0 0 selects the first row, which holds the
    // later-numbered job. After cancel, the button's caption is read as the value of the control
    // named cancel.
    const ScriptResult r = RunScriptText(inst, "login DEMO Demo@2026\n"
                                               "jobs\n"
                                               "expect jobs 2\n"
                                               "monitor\n"
                                               "cell jobs 0 0\n"
                                               "expect value jobs 20261201000002\n"
                                               "cancel 20261201000002\n"
                                               "expect value cancel \"取消作业 (Cancel job)\"\n"
                                               "close monitor\n");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    // The failed job's line printed by the jobs command: number, program, submission time, kind,
    // and status.
    EXPECT_NE(r.Out.find("20261201000001  WODB57  2026/12/01 09:30:00  排队 work queue  failed"),
              std::string::npos)
        << r.Out;
    // The cancel is checked in the database, not just on screen.
    EXPECT_EQ(shell::UserJobs(inst.Conn(), "DEMO")[0].Status, "cancelled");
}

TEST(ShellScript, ControlsOfThePlatformByTheirComponentNames) {
    // A platform form in the process, as the work center's pickers are: its widgets carry the
    // components' names, text typed reaches the model, a drawn grid is walked by keys.
    shelltest::Installation inst;
    // A platform form in the same process. The script finds its controls by the component names
    // set with SetName.
    auto* form = new vcl::TForm(nullptr);
    form->SetBounds(10, 10, 320, 240);
    auto* edit = new vcl::TEdit(form);
    edit->SetName("edCode");
    edit->SetParent(form);
    edit->SetBounds(8, 8, 120, 21);
    auto* grid = new vcl::TStringGrid(form);
    grid->SetName("grdRows");
    grid->SetParent(form);
    grid->SetBounds(8, 40, 300, 180);
    form->Show();
    const ScriptResult r = RunScriptText(inst, "login DEMO Demo@2026\n"
                                               "set edCode C0003\n"
                                               "keys edCode {Backspace} 9\n"
                                               "expect value edCode C0009\n"
                                               "cell grdRows 2 3\n");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(edit->Text(), "C0009");
    // Cell coordinates skip the fixed rows and columns: 2 and 3 end up at FixedRows+2 and
    // FixedCols+3.
    EXPECT_EQ(grid->Row(), grid->FixedRows() + 2);
    EXPECT_EQ(grid->Col(), grid->FixedCols() + 3);
    delete form;
}

TEST(ShellScript, PickAnswersTheWorkCentersLookupWindow) {
    // The work center's lookup window, run modally while the script waits: pick types into
    // its search box and takes the first row found.
    shelltest::Installation inst;
    workcenter::TLookupRequest request;
    request.Caption = "客户";
    request.Columns = {{"MA001", "客户代号"}, {"MA002", "简称"}};
    request.Rows = {{"C0001", "华东电子"}, {"C0002", "南方贸易"}, {"C0003", "北方机电"}};
    // 99 is not a valid row index, so it remains only if the window never returned.
    std::vector<size_t> chosen{99};
    // The lookup window opens modally from the event loop 300 ms into the script, while pick is
    // already waiting for a dialog.
    QTimer::singleShot(300, qApp, [&] { chosen = workcenter::ShowLookupWindow(request); });
    const ScriptResult r = RunScriptText(inst, "login DEMO Demo@2026\n"
                                               "pick 北方\n"
                                               "wait 1500\n"
                                               "expect dialog 客户\n");
    EXPECT_EQ(r.Exit, 0) << r.Err << r.Out;
    // 北方 matches only the third row, index 2.
    EXPECT_EQ(chosen, (std::vector<size_t>{2}));
}

TEST(ShellJobMonitor, RowsFailuresStandOutAndOnlyWaitingJobsCancel) {
    shelltest::Installation inst;
    inst.AddJob("20261201000001", "DEMO", "failed", 1, "B", "WODB57S.so: not found");
    inst.AddJob("20261201000002", "DEMO", "queued", 2);
    inst.AddJob("20261201000003", "ACC01", "queued");
    // ACC01's job belongs to another user, so the monitor shows two rows. Row 1 holds the failed
    // job with all eight columns filled.
    shell::TJobMonitor monitor(inst.Conn(), "DEMO");
    auto* view = monitor.findChild<QTableView*>("jobs");
    auto* cancel = monitor.findChild<QWidget*>("cancel");
    ASSERT_TRUE(view && cancel);
    auto* model = view->model();
    ASSERT_EQ(model->rowCount(), 2);
    const QStringList want = {"20261201000001",      "WODB57",
                              "2026/12/01 09:30:00", "实时 real time",
                              "失败 FAILED",         "2026/12/01 09:30:05",
                              "2026/12/01 09:30:10", "WODB57S.so: not found"};
    for (int c = 0; c < want.size(); ++c)
        EXPECT_EQ(model->index(1, c).data().toString(), want[c]) << c;
    // A failed job's row gets this background, while the queued row has no background role at all.
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 214, 214));
    EXPECT_FALSE(model->index(0, 0).data(Qt::BackgroundRole).isValid());
    view->selectRow(1);
    // Cancel is enabled only while a queued row is selected.
    EXPECT_FALSE(cancel->isEnabled()) << "a failed job does not cancel";
    view->selectRow(0);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(monitor.CancelSelected(false));
    // After CancelSelected the row keeps its selection and shows the cancelled status in column 4.
    EXPECT_EQ(model->index(0, 4).data().toString(), QString::fromUtf8("已取消 cancelled"));
    EXPECT_FALSE(cancel->isEnabled()) << "the refreshed row keeps its selection";
    // Another process's change shows at the next refresh.
    inst.AddJob("20261201000004", "DEMO", "running");
    monitor.Refresh();
    EXPECT_EQ(model->rowCount(), 3);
}

TEST(ShellWindows, LoginDialogAndPictures) {
    shelltest::Installation inst;
    shell::TLogin login(inst.Conn());
    shell::TLoginDialog dialog(login);
    auto* user = dialog.findChild<QLineEdit*>("user");
    auto* password = dialog.findChild<QLineEdit*>("password");
    auto* company = dialog.findChild<QComboBox*>("company");
    auto* message = dialog.findChild<QLabel*>("message");
    ASSERT_TRUE(user && password && company && message);
    EXPECT_EQ(company->currentData().toString(), "KT01");
    user->setText("DEMO");
    password->setText("wrong");
    // A wrong password is counted, reported with the number of attempts left, and cleared from the
    // field.
    EXPECT_FALSE(dialog.TryLogin());
    EXPECT_TRUE(message->text().contains("2 attempts left"));
    EXPECT_TRUE(password->text().isEmpty());
    password->setText(shelltest::kPassword);
    EXPECT_TRUE(dialog.TryLogin());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Three failures: a clear message box, and the dialog gives up.
    shell::TLogin strict(inst.Conn());
    // A fresh TLogin with an empty password fails three times. Each TryLogin blocks in a message
    // box, so the 10 ms timer accepts the box from inside that nested loop.
    shell::TLoginDialog locked(strict);
    locked.findChild<QLineEdit*>("user")->setText("DEMO");
    QString boxText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    poll.start(10);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(locked.TryLogin());
    poll.stop();
    EXPECT_TRUE(boxText.contains("Three failed log-ins")) << boxText.toStdString();
    EXPECT_EQ(locked.result(), QDialog::Rejected);
    EXPECT_TRUE(strict.IsLocked());

    inst.AddJob("20261201000001", "DEMO", "done", 1, "B", "写销完成 3 笔");
    inst.AddJob("20261201000002", "DEMO", "failed", 0, "B", "WODB57S.so: not found");
    inst.AddJob("20261201000003", "DEMO", "queued", 2);
    shell::TMainWindow main(inst.Inst(), shell::OpenSystemDatabase(inst.Inst().ConnectionString),
                            login.Session());
    main.show();
    main.Status("SHT01: 窗体已关闭 (form closed), run state 1: 已提交 (submitted), J-C0001");
    // SHT04's library has no GetController export, so nothing opens and the reason appears in the
    // status line.
    main.OpenProgram("SHT04");
    EXPECT_EQ(main.OpenCount(), 0);
    EXPECT_TRUE(main.findChild<QLabel*>("status")->text().contains(
        "SHT04C.so: has no export GetController"));
    shell::TJobMonitor* monitor = main.ShowJobMonitor();
    QApplication::processEvents();
    // The login dialog with a failure shown, for the picture.
    shell::TLogin again(inst.Conn());
    shell::TLoginDialog shown(again);
    shown.findChild<QLineEdit*>("user")->setText("DEMO");
    shown.TryLogin();
    shown.show();
    QApplication::processEvents();
    const QByteArray dir = qgetenv("ORVANE_RENDER_DIR");
    // Each picture must be wider than 300 pixels. It is saved only when ORVANE_RENDER_DIR is set.
    for (const auto& [name, widget] : {std::pair<const char*, QWidget*>{"shell_login", &shown},
                                       {"shell_main", &main},
                                       {"shell_jobs", monitor}}) {
        const QPixmap p = widget->grab();
        EXPECT_GT(p.width(), 300) << name;
        if (!dir.isEmpty()) p.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    monitor->close();
}

} // namespace
