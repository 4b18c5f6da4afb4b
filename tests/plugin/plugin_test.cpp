// The plug-in boundary from the shell's side: this program is built apart from the plug-ins,
// knows only the controller's declaration, Variants and IDispatch, and loads the test job
// libraries with the shell's loader. The installation it lays out is the test's environment.
#include "tests/plugin/ShellHarness.h"
#include "tests/plugin/TestInstallation.h"

#include "platform/win/DynLib.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>

using ole::VarArrayOf;
using ole::Variant;
using plugin::EPluginLoadError;
using plugin::TPluginLibrary;
using namespace shelltest;

namespace {

const auto* const installation = ::testing::AddGlobalTestEnvironment(new Installation);

} // namespace

TEST(PluginLibrary, ExportsGetControllerAlone) {
    for (const char* lib : {"PLGT01C.so", "NOFORMC.so", "NOCLASSC.so"}) {
        const std::string cmd = "nm -D --defined-only " + std::string(PLUGIN_DIR) + "/" + lib;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        ASSERT_EQ(pclose(p), 0) << cmd;
        // "<address> T GetController", and no other defined symbol but the linker's version node.
        std::set<std::string> names;
        for (size_t pos = 0; pos < out.size();) {
            size_t end = out.find('\n', pos);
            std::string line = out.substr(pos, end - pos);
            pos = end == std::string::npos ? out.size() : end + 1;
            if (line.empty()) continue;
            names.insert(line.substr(line.rfind(' ') + 1));
        }
        names.erase("PLUGIN"); // an absolute symbol naming the version node, if the linker adds one
        EXPECT_EQ(names, std::set<std::string>{"GetController"}) << lib << ":\n" << out;
    }
    // The file version is a note, read without loading the library.
    EXPECT_EQ(win::GetFileVersion(std::string(PLUGIN_DIR) + "/PLGT01C.so"), "1.0.0.0");
}

TEST(PluginLibrary, LoadingAndGettingAControllerTouchesNothing) {
    auto openFiles = [] {
        std::set<std::string> targets;
        DIR* d = opendir("/proc/self/fd");
        while (dirent* e = readdir(d)) {
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(e->d_name) != std::to_string(dirfd(d)))
                targets.insert(std::string(target, size_t(n)));
        }
        closedir(d);
        return targets;
    };
    const auto before = openFiles();
    const std::string logDir = Installation::Layout.Root + "Log";
    const auto logsBefore = testing_support::ReadFile(logDir + "/../OrvaneC.ini");
    {
        TPluginLibrary lib(std::string(PLUGIN_DIR) + "/PLGT01C.so");
        auto controller = lib.CreateController();
        EXPECT_TRUE(controller->FormFreed());
        EXPECT_EQ(controller->GetHandle(), 0u);
        // No window, socket or file is open while the controller exists.
        EXPECT_EQ(openFiles(), before);
    }
    EXPECT_EQ(openFiles(), before);
    DIR* d = opendir(logDir.c_str());
    ASSERT_NE(d, nullptr) << logDir;
    int files = 0;
    while (dirent* e = readdir(d))
        files += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(files, 0) << "loading wrote into " << logDir;
}

TEST(PluginLoader, SaysWhichFileFailedAndWhy) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.File("TEXTC.so"), "not a library\n");
    struct Case {
        std::string File, Reason;
        bool AtCreate; // the library loads, GetController fails
    } cases[] = {
        {dir.File("TEXTC.so"), "cannot be loaded: ", false},
        {dir.File("MISSINGC.so"), "No such file", false},
        {std::string(PLUGIN_DIR) + "/NOEXPC.so", "has no export GetController", false},
        {std::string(PLUGIN_DIR) + "/NOCLASSC.so",
         "GetController failed: KTR DLL Internal Error :\rNot Assign \"DLLControllerClass\" "
         "varible",
         true},
    };
    for (const Case& c : cases) {
        try {
            TPluginLibrary lib(c.File);
            ASSERT_TRUE(c.AtCreate) << c.File << " loaded";
            lib.CreateController();
            ADD_FAILURE() << c.File << " gave a controller";
        } catch (const EPluginLoadError& e) {
            EXPECT_EQ(e.File(), c.File);
            EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.Reason();
            EXPECT_NE(std::string(e.what()).find(c.File), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(plugin::PluginFileName("C_PKG\\", "WODB57"), "C_PKG/WODB57C.so");
    EXPECT_EQ(plugin::PluginFileName("/opt/C_PKG", "WODB57"), "/opt/C_PKG/WODB57C.so");
}

TEST(PluginController, WithoutAFormAnswersAndNeverRaises) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    std::u16string version = u"kept";
    c.GetVersion(version);
    EXPECT_EQ(version, u"kept");
    EXPECT_EQ(c.GetVisible(), 0);
    c.SetVisible(-1);
    EXPECT_EQ(c.GetHandle(), 0u);
    EXPECT_EQ(c.SetRunParams(VarArrayOf({false, RunBlock(5, VarArrayOf({"cancel"}))})), -1);
    EXPECT_EQ(c.Command(5, 0, RunBlock(5, VarArrayOf({"cancel"}))), -1);
    Variant modal = 7;
    c.ShowModal(modal);
    EXPECT_EQ(modal, Variant(2));
    c.FreeForm();
    Variant info = "kept";
    EXPECT_EQ(c.GetFormInfo(info), -1);
    EXPECT_EQ(info, Variant("kept"));
    EXPECT_TRUE(c.FormFreed());
    c.FormDestroyHook(nullptr); // forgets nothing, tells nothing
    c.Reserved();
    EXPECT_EQ(shell.Log(), Lines{});
    c.NotifyExtra();
    EXPECT_EQ(shell.Log(), Lines{"320"});
    // Unassigned OnNotify: no notifications, no fault.
    c.OnNotify = {};
    c.NotifyExtra();
    EXPECT_EQ(shell.Log(), Lines{"320"});
}

TEST(PluginController, SubmissionRunsThroughTheFormAndReportsBack) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams()), 0) << Join(shell.WorkCenter->Messages());
    EXPECT_EQ(shell.WorkCenter->Messages(), Lines{});
    EXPECT_FALSE(c.FormFreed());

    std::u16string version;
    c.GetVersion(version);
    EXPECT_EQ(version, u"870401-0.00.00");
    Variant info;
    ASSERT_EQ(c.GetFormInfo(info), 0);
    EXPECT_EQ(ole::VarArrayLowBound(info, 1), 0);
    EXPECT_EQ(ole::VarArrayHighBound(info, 1), 3);
    EXPECT_EQ(info[0], Variant("DS"));
    EXPECT_EQ(info[1], Variant("COMP01"));
    EXPECT_EQ(info[2], Variant("PLGT01"));
    EXPECT_EQ(info[3], Variant(kProgramName));

    c.SetVisible(-1);
    EXPECT_EQ(c.GetVisible(), -1);
    EXPECT_NE(c.GetHandle(), 0u);
    c.SetVisible(0);
    EXPECT_EQ(c.GetVisible(), 0);
    c.SetVisible(1);
    // Anything but 5 is not understood, form or not.
    EXPECT_EQ(c.Command(4, 0, RunBlock(5, VarArrayOf({"submit", "J0001"}))), -1);
    EXPECT_EQ(c.Command(5, 123, RunBlock(5, VarArrayOf({"submit", "J0001"}))), 0);
    // The form closed itself; the shell's next call lets the close request through.
    EXPECT_TRUE(c.FormFreed());
    EXPECT_EQ(c.RunState, 1);
    EXPECT_EQ(c.RunResult, Variant("J0001"));
    // The form's own handlers first, then the controller's notification; a form that goes
    // while shown is hidden first.
    EXPECT_EQ(shell.Log(), (Lines{"256", "show", "272", "hide", "288", "show", "272", "run 5",
                                  "hide", "288", "destroy", "304 state 1 result J0001"}));
    // RunState and RunResult stay until the next form is destroyed; a new form can be made.
    ASSERT_EQ(c.Execute(HostParams()), 0);
    EXPECT_EQ(c.RunState, 1);
    c.FreeForm();
    EXPECT_EQ(c.RunState, 0);
    EXPECT_TRUE(c.FormFreed());
}

TEST(PluginController, CancelLeavesRunStateTwo) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams()), 0);
    c.SetVisible(-1);
    EXPECT_EQ(c.SetRunParams(VarArrayOf({Variant(), RunBlock(3, VarArrayOf({"cancel"}))})), 0);
    EXPECT_TRUE(c.FormFreed());
    EXPECT_EQ(c.RunState, 2);
    EXPECT_EQ(shell.Log().back(), "304 state 2 result ");
}

TEST(PluginController, ShowModalAnswersTheModalResult) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams()), 0);
    Variant modal;
    c.ShowModal(modal); // nobody answers headless: the user's Escape
    EXPECT_EQ(modal, Variant(2));
    EXPECT_TRUE(c.FormFreed());
    EXPECT_EQ(shell.Log(),
              (Lines{"256", "show", "272", "hide", "288", "destroy", "304 state 0 result "}));
}

// The reports with which the form closes itself, as the counter's message texts are asked for.
// A report made before the services exist reaches the counter only when the connection step
// reports it again.
TEST(PluginController, ReportsAndThePostedClose) {
    struct Case {
        const char* Name;
        std::string Library;
        Variant Params;
        std::string Registry;
        int Answer;
        Lines Messages;
    } cases[] = {
        {"host array without the host object",
         "PLGT01C.so",
         HostParams("DS", 4),
         {},
         -1,
         {"E;000038", "E;000006"}},
        {"form name not the program's", "MISNAMEC.so", HostParams(), {}, 0, {"E;000036"}},
        {"form name and a short array", "MISNAMEC.so", HostParams("DS", 4), {}, 0, {"E;000036"}},
        {"no application server",
         "PLGT01C.so",
         HostParams(),
         Installation::Unreachable,
         -1,
         {"E;000006"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        std::unique_ptr<testing_support::EnvGuard> registry;
        if (!t.Registry.empty())
            registry = std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", t.Registry);
        TShell shell(Library(std::string(PLUGIN_DIR) + "/" + t.Library));
        auto& c = *shell.Controller;
        EXPECT_EQ(c.Execute(t.Params), t.Answer);
        EXPECT_EQ(shell.WorkCenter->Messages(), t.Messages);
        EXPECT_EQ(shell.Log(), Lines{"256"});
        // The shell's message loop (its next call) delivers the close request.
        EXPECT_TRUE(c.FormFreed());
        EXPECT_EQ(shell.Log(), (Lines{"256", "destroy", "304 state 0 result "}));
    }
}

// The plug-in carries its own copy of the platform; its dialogs still reach the service of
// the program that loaded it.
TEST(PluginController, DialogsReachTheHostsInteractionService) {
    testing_support::EnvGuard registry("ORVANE_REGISTRY", Installation::Unreachable);
    testing_support::ScriptedDialogs dialogs;
    TShell shell(PlgT01());
    EXPECT_EQ(shell.Controller->Execute(HostParams()), -1);
    ASSERT_EQ(dialogs.R->Dialogs.size(), 1u);
    EXPECT_EQ(dialogs.R->Dialogs[0].Text.rfind("message E000006", 0), 0u)
        << dialogs.R->Dialogs[0].Text;
    EXPECT_EQ(dialogs.R->Dialogs[0].Type, vcl::TMsgDlgType::mtError);
    EXPECT_TRUE(shell.Controller->FormFreed());
}

TEST(PluginController, RepeatedExecuteKeepsOneHookAndTheFirstParameters) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams("DS")), 0);
    EXPECT_EQ(c.Execute(HostParams("OTHER")), -1); // the form refuses a second initialisation
    Variant info;
    ASSERT_EQ(c.GetFormInfo(info), 0);
    EXPECT_EQ(info[0], Variant("DS"));
    EXPECT_EQ(info[1], Variant("COMP01"));
    c.SetVisible(-1);
    c.SetVisible(0);
    c.FreeForm();
    EXPECT_EQ(shell.Log(),
              (Lines{"256", "show", "272", "hide", "288", "destroy", "304 state 0 result "}));
}

// Anything that is not a one-dimensional array of five from 0 is refused: what has fewer than
// five elements is reported as such and the form closes; what cannot be read leaves the form to
// the shell.
TEST(PluginController, HostArraysOfTheWrongShapeAreRefused) {
    Variant twoDim = ole::VarArrayCreate({0, 1, 0, 4});
    Variant fromOne = ole::VarArrayCreate({1, 5});
    for (int i = 1; i <= 5; ++i)
        fromOne[i] = "X";
    struct Case {
        const char* Name;
        Variant Params;
        bool ClosesItself;
    } cases[] = {
        {"empty", Variant(), true},
        {"null", Variant::Null(), true},
        {"scalar", Variant("DS"), true},
        {"no elements", ole::VarArrayCreate({0, -1}), true},
        {"two dimensions", twoDim, true},
        {"counted from 1", fromOne, false},
        {"arrays for texts",
         VarArrayOf({VarArrayOf({1}), VarArrayOf({2}), VarArrayOf({3}), 0, Variant()}), false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TShell shell(PlgT01());
        auto& c = *shell.Controller;
        EXPECT_EQ(c.Execute(t.Params), -1);
        EXPECT_EQ(c.FormFreed(), t.ClosesItself);
        c.FreeForm(); // the form stays hooked: the shell frees it
        EXPECT_TRUE(c.FormFreed());
        EXPECT_EQ(shell.Log(), (Lines{"256", "destroy", "304 state 0 result "}));
    }
}

TEST(PluginController, RunParametersOfEveryShape) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams()), 0);
    const Variant x;
    const Variant none = ole::VarArrayCreate({0, -1});
    // Only what is no array at all is refused; the form reads what it can of the rest.
    struct Case {
        const char* Name;
        Variant Params;
        int Answer;
    } cases[] = {
        {"empty", Variant(), -1},
        {"null", Variant::Null(), -1},
        {"scalar", Variant(5), -1},
        {"no elements", none, 0},
        {"no run block", VarArrayOf({x}), 0},
        {"run block not an array", VarArrayOf({x, 5}), 0},
        {"run block without mode", VarArrayOf({x, none}), 0},
        {"mode alone", VarArrayOf({x, VarArrayOf({1})}), 0},
        {"values not an array", VarArrayOf({x, VarArrayOf({1, 5})}), 0},
        {"values empty", VarArrayOf({x, VarArrayOf({1, none})}), 0},
        {"named flag alone", VarArrayOf({x, VarArrayOf({1, VarArrayOf({true})})}), 0},
        {"named values null", VarArrayOf({x, VarArrayOf({1, VarArrayOf({true, Variant::Null()})})}),
         0},
        {"named values of no control",
         VarArrayOf({x, VarArrayOf({1, VarArrayOf({true, VarArrayOf({VarArrayOf({0, "edNone"}),
                                                                     VarArrayOf({"v"})})})})}),
         0},
        {"two dimensions", ole::VarArrayCreate({0, 1, 0, 1}), 0},
        {"mode a text", VarArrayOf({x, VarArrayOf({"five", VarArrayOf({false, 1})})}), 0},
        {"the run raises", VarArrayOf({x, RunBlock(5, VarArrayOf({"raise"}))}), -1},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(c.SetRunParams(t.Params), t.Answer) << t.Name;
        EXPECT_FALSE(c.FormFreed()) << t.Name;
    }
    // Command(5) wraps its value the same way; its errors are swallowed too.
    EXPECT_EQ(c.Command(5, 0, Variant()), 0);
    EXPECT_EQ(c.Command(5, 0, RunBlock(5, VarArrayOf({"raise"}))), -1);
    EXPECT_EQ(c.Command(5, 0, VarArrayOf({1})), 0);
    EXPECT_FALSE(c.FormFreed());
    EXPECT_EQ(c.Command(5, 0, RunBlock(5, VarArrayOf({"submit", "J0002"}))), 0);
    EXPECT_TRUE(c.FormFreed());
    EXPECT_EQ(c.RunResult, Variant("J0002"));
}

TEST(PluginController, ErrorsOfTheJobsOwnInitialisationReachTheShell) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    try {
        c.Execute(HostParams("raise"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "PLGT01: the job's parameters could not be read");
    }
    // The form exists and stays hooked.
    EXPECT_FALSE(c.FormFreed());
    c.FreeForm();
    EXPECT_EQ(shell.Log(), (Lines{"256", "destroy", "304 state 0 result "}));
}

TEST(PluginController, ALibraryWithoutItsFormClassSaysSo) {
    TShell shell(Library(std::string(PLUGIN_DIR) + "/NOFORMC.so"));
    try {
        shell.Controller->Execute(HostParams());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "KTR DLL Internal Error :\rNot Assign \"frmBaseBatchClass\" varible");
    }
    EXPECT_TRUE(shell.Controller->FormFreed());
    EXPECT_EQ(shell.Log(), Lines{});
}

TEST(PluginController, DestroyingItFreesTheFormAndReportsFirst) {
    TShell shell(PlgT01());
    ASSERT_EQ(shell.Controller->Execute(HostParams()), 0);
    EXPECT_EQ(shell.Controller->Command(5, 0, RunBlock(5, VarArrayOf({"mark", "J0003"}))), 0);
    shell.Controller.reset();
    // The handler read RunState and RunResult from the controller while it was still whole.
    EXPECT_EQ(shell.Log(), (Lines{"256", "run 5", "destroy", "304 state 1 result J0003"}));
}

TEST(PluginController, TheShellMayFreeItFromTheLastNotification) {
    TShell shell(PlgT01());
    shell.FreeOnDestroyed = true;
    ASSERT_EQ(shell.Controller->Execute(HostParams()), 0);
    shell.Controller->SetVisible(-1);
    EXPECT_EQ(shell.Controller->SetRunParams(
                  VarArrayOf({Variant(), RunBlock(3, VarArrayOf({"submit", "J0004"}))})),
              0);
    shell.Controller->FormFreed(); // delivers the close; the controller is gone afterwards
    EXPECT_EQ(shell.Controller, nullptr);
    EXPECT_EQ(shell.Log().back(), "304 state 1 result J0004");
}
