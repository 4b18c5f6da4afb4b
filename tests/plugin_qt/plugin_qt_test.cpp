// The plug-in inside a shell with a Qt application: the plug-in's form gets its window from the
// shell's QApplication, and the shell's event loop, not a controller call, delivers what the
// form posts to itself.
#include "tests/plugin/ShellHarness.h"
#include "tests/plugin/TestInstallation.h"

#include "tests/support/GuiEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>

using ole::VarArrayOf;
using namespace shelltest;

namespace {

const auto* const gui = testing_support::AddGuiEnvironment<QApplication>("test_plugin_qt");
const auto* const installation = ::testing::AddGlobalTestEnvironment(new Installation);

// Answers the plug-in's message dialogs (real Qt dialogs here) as a user would, keeping their
// texts.
class TDialogAnswerer {
public:
    TDialogAnswerer() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            std::string text;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                text += label->text().toStdString();
            Texts.push_back(text);
            dialog->reject();
        });
        FTimer.start(10);
    }
    Lines Texts;

private:
    QTimer FTimer;
};

std::vector<QWidget*> ShownWindows() {
    QApplication::processEvents();
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown.push_back(w);
    return shown;
}

} // namespace

TEST(PluginInQtShell, TheFormIsAWindowOfTheShellsApplication) {
    TShell shell(PlgT01());
    auto& c = *shell.Controller;
    ASSERT_EQ(c.Execute(HostParams()), 0);
    EXPECT_TRUE(ShownWindows().empty());
    c.SetVisible(-1);
    auto shown = ShownWindows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->windowTitle().toStdString(), std::string(kProgramName) + "[Test company]");
    EXPECT_NE(c.GetHandle(), 0u);
    // The user minimised it; the shell asks for it again: restored and in front.
    shown[0]->showMinimized();
    ASSERT_TRUE(shown[0]->isMinimized());
    c.SetVisible(-1);
    EXPECT_FALSE(shown[0]->isMinimized());
    EXPECT_EQ(c.GetVisible(), -1);

    EXPECT_EQ(c.Command(5, 0, RunBlock(5, VarArrayOf({"submit", "J0005"}))), 0);
    // The release the form posted is the event loop's to deliver.
    EXPECT_EQ(shell.Log().back(), "run 5");
    QApplication::processEvents();
    EXPECT_EQ(shell.Log().back(), "304 state 1 result J0005");
    EXPECT_TRUE(ShownWindows().empty());
    EXPECT_TRUE(c.FormFreed());
}

TEST(PluginInQtShell, TheEventLoopDeliversTheCloseAfterAReport) {
    TDialogAnswerer user;
    TShell shell(Library(std::string(PLUGIN_DIR) + "/MISNAMEC.so"));
    auto& c = *shell.Controller;
    EXPECT_EQ(c.Execute(HostParams()), 0);
    EXPECT_EQ(shell.WorkCenter->Messages(), Lines{"E;000036"});
    ASSERT_EQ(user.Texts.size(), 1u);
    EXPECT_NE(user.Texts[0].find("message E000036"), std::string::npos) << user.Texts[0];
    EXPECT_EQ(shell.Log(), Lines{"256"});
    QApplication::processEvents();
    EXPECT_EQ(shell.Log(), (Lines{"256", "destroy", "304 state 0 result "}));
}
