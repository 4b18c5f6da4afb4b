/*
 * Checks the data navigator over a three-row dataset. Each click runs the matching dataset action,
 * and each button is usable only when the dataset's state allows it. NavLog records the Before and
 * OnClick hooks so that their order can be compared. Usable renders the enabled buttons as one
 * string, and No reads the current record's TA002. The tests also cover delete confirmation
 * through scripted dialogs, hints, button layout and mouse clicks, headless painting, and
 * published properties.
 */
#include "DbTest.h"

#include "platform/db/DBCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "tests/support/ScriptedDialogs.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using db::TNavigateBtn;
using dbtest::AddRow;
using dbtest::JobDataSet;

struct NavLog : rtl::TObject {
    std::vector<std::string> Events;
    // Before fires only when a click leads to a dataset action. Click fires for every click.
    void Before(rtl::TObject*, TNavigateBtn b) { Events.push_back("before " + Name(b)); }
    void Click(rtl::TObject*, TNavigateBtn b) { Events.push_back("click " + Name(b)); }
    // Gives the enum name, such as "nbNext", taken from the type info.
    static std::string Name(TNavigateBtn b) { return db::NavigateBtnTypeInfo()->EnumName(int(b)); }
};

using Scripted = testing_support::ScriptedDialogs;

struct NavigatorTest : ::testing::Test {
    dbtest::TOwner Owner;
    db::TwwClientDataSet* Ds = JobDataSet(Owner.C);
    db::TDataSource* Source = vcl::Create<db::TDataSource>(Owner.C);
    db::TDBNavigator* Nav = vcl::Create<db::TDBNavigator>(Owner.C);
    NavLog Log;
    NavigatorTest() {
        AddRow(Ds, "Y", "61", "1", 10, 70);
        AddRow(Ds, "Y", "61", "2", 20, 140);
        AddRow(Ds, "Y", "61", "3", 30, 210);
        Ds->First();
        Source->SetDataSet(Ds);
        // The hooks are set straight on the fields, so that no property setter runs.
        Nav->FBeforeAction = rtl::MethodOf<&NavLog::Before>(&Log);
        Nav->FOnNavClick = rtl::MethodOf<&NavLog::Click>(&Log);
    }
    // One letter per usable button (First Prior Next Last Insert Delete Edit poSt Cancel
    // Refresh), "-" for the others.
    std::string Usable() const {
        // Holds ten letters in button enum order. It must keep pace with NavigateBtnCount and with
        // that order.
        static const char letters[] = "FPNLIDESCR";
        std::string s;
        for (int i = 0; i < db::NavigateBtnCount; ++i)
            s += Nav->ButtonEnabled(TNavigateBtn(i)) ? letters[i] : '-';
        return s;
    }
    std::string No() const { return Ds->FieldByName("TA002")->AsString(); }
};

TEST_F(NavigatorTest, ButtonsActOnTheDataSetAndAreUsableAsItsStateAllows) {
    EXPECT_EQ(Usable(), "----------") << "no data source";
    // With no data source nothing moves, but OnClick still fires.
    Nav->BtnClick(TNavigateBtn::nbNext);
    EXPECT_EQ(No(), "1");
    EXPECT_EQ(Log.Events, std::vector<std::string>{"click nbNext"}) << "no action, no Before";
    Log.Events.clear();
    Nav->SetDataSource(Source);
    // On the first record in browse, First and Prior are off because there is nowhere to move back
    // to. Post and Cancel are off because nothing is pending.
    EXPECT_EQ(Usable(), "--NLIDE--R");
    // Each step gives a button, the TA002 value expected after the click, the usable string and
    // the dataset state. For example, nbInsert leaves TA002 empty on the new record and turns Post
    // and Cancel on and Edit off.
    const struct {
        TNavigateBtn Button;
        std::string Record, Usable;
        db::TDataSetState State;
    } steps[] = {
        {TNavigateBtn::nbNext, "2", "FPNLIDE--R", db::TDataSetState::dsBrowse},
        {TNavigateBtn::nbLast, "3", "FP--IDE--R", db::TDataSetState::dsBrowse},
        {TNavigateBtn::nbPrior, "2", "FPNLIDE--R", db::TDataSetState::dsBrowse},
        {TNavigateBtn::nbFirst, "1", "--NLIDE--R", db::TDataSetState::dsBrowse},
        {TNavigateBtn::nbEdit, "1", "--NLID-SCR", db::TDataSetState::dsEdit},
        {TNavigateBtn::nbCancel, "1", "--NLIDE--R", db::TDataSetState::dsBrowse},
        {TNavigateBtn::nbInsert, "", "--NLID-SCR", db::TDataSetState::dsInsert},
        {TNavigateBtn::nbCancel, "1", "--NLIDE--R", db::TDataSetState::dsBrowse},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(NavLog::Name(s.Button));
        Nav->BtnClick(s.Button);
        EXPECT_EQ(No(), s.Record);
        EXPECT_EQ(Usable(), s.Usable);
        EXPECT_EQ(Ds->State(), s.State);
    }
    // Each step logs a before and a click, so 8 steps give 16 entries, starting with the first
    // step's pair.
    EXPECT_EQ(Log.Events.size(), 2 * std::size(steps));
    EXPECT_EQ(Log.Events[0], "before nbNext");
    EXPECT_EQ(Log.Events[1], "click nbNext");
    // An edit posted by the navigator is kept.
    Nav->BtnClick(TNavigateBtn::nbEdit);
    Ds->FieldByName("TA002")->SetAsString("1A");
    Nav->BtnClick(TNavigateBtn::nbPost);
    Nav->BtnClick(TNavigateBtn::nbLast);
    Nav->BtnClick(TNavigateBtn::nbFirst);
    EXPECT_EQ(No(), "1A");
    // Posting an edit changes the record in place; the count stays at 3.
    EXPECT_EQ(Ds->RecordCount(), 3);
    // Refresh posts what is pending.
    Nav->BtnClick(TNavigateBtn::nbEdit);
    Ds->FieldByName("TA002")->SetAsString("1B");
    Nav->BtnClick(TNavigateBtn::nbRefresh);
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(No(), "1B");
    // What the dataset refuses is raised, not passed over.
    EXPECT_THROW(Nav->BtnClick(TNavigateBtn::nbPost), db::EDatabaseError);

    // Read-only, closed, or a disabled navigator: nothing that changes data; nothing at all.
    Ds->First();
    // Read-only leaves only the moves. On the first record those are Next and Last.
    Ds->SetReadOnly(true);
    EXPECT_EQ(Usable(), "--NL------");
    Ds->SetReadOnly(false);
    Nav->SetEnabled(false);
    EXPECT_EQ(Usable(), "----------");
    Nav->SetEnabled(true);
    Ds->Close();
    EXPECT_EQ(Usable(), "----------");
}

TEST_F(NavigatorTest, DeleteAsksFirstWhenConfirmDeleteIsSet) {
    Scripted s;
    Nav->SetDataSource(Source);
    // The rule matches the confirmation text and answers Cancel, so the record stays.
    s.R->Rules.push_back({"Delete record?", vcl::mrCancel});
    Nav->BtnClick(TNavigateBtn::nbDelete);
    ASSERT_EQ(s.R->Dialogs.size(), 1u);
    EXPECT_EQ(s.R->Dialogs[0].Type, vcl::TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Ds->RecordCount(), 3);
    s.R->Rules = {{"Delete record?", vcl::mrOk}};
    Nav->BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(Ds->RecordCount(), 2);
    // After record 1 is deleted, record 2 becomes current.
    EXPECT_EQ(No(), "2");
    Nav->SetConfirmDelete(false);
    // With ConfirmDelete off, no dialog is shown, and the dialog count stays at 2 while a record
    // is deleted.
    Nav->BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(s.R->Dialogs.size(), 2u);
    EXPECT_EQ(Ds->RecordCount(), 1);
    Nav->BtnClick(TNavigateBtn::nbDelete);
    // An empty dataset: nothing to move to or delete; Edit inserts, as the dataset does.
    EXPECT_EQ(Usable(), "----I-E--R");
}

TEST_F(NavigatorTest, HintsButtonsAndClicksByMouse) {
    Nav->SetDataSource(Source);
    // Hint lines follow button order. An empty line, or no line at all, falls back to the button's
    // default hint.
    Nav->Hints()->SetText("第一笔\r\n\r\n下一笔");
    EXPECT_EQ(Nav->ButtonHint(TNavigateBtn::nbFirst), "第一笔");
    EXPECT_EQ(Nav->ButtonHint(TNavigateBtn::nbPrior), "Prior record") << "an empty line";
    EXPECT_EQ(Nav->ButtonHint(TNavigateBtn::nbNext), "下一笔");
    EXPECT_EQ(Nav->ButtonHint(TNavigateBtn::nbRefresh), "Refresh data") << "past the lines";
    Nav->SetBounds(0, 0, 100, 25);
    // The two visible buttons split the width of 100 evenly: First takes 0–50 and Next takes
    // 50–100. The hidden Prior gets an empty rect.
    Nav->SetVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbNext});
    EXPECT_TRUE(Nav->ButtonRect(TNavigateBtn::nbPrior).IsEmpty());
    const vcl::TRect next = Nav->ButtonRect(TNavigateBtn::nbNext);
    EXPECT_EQ(next, vcl::Rect(50, 0, 100, 25));
    auto click = [&](int x) {
        Nav->MouseDown(vcl::TMouseButton::mbLeft, {}, x, 10);
        Nav->MouseUp(vcl::TMouseButton::mbLeft, {}, x, 10);
    };
    click(75);
    EXPECT_EQ(No(), "2");
    Nav->MouseDown(vcl::TMouseButton::mbLeft, {}, 75, 10);
    // A click needs both press and release over the same button.
    Nav->MouseUp(vcl::TMouseButton::mbLeft, {}, 10, 10); // released elsewhere: no click
    EXPECT_EQ(No(), "2");
    Ds->First();
    // x = 10 is over First, which is unusable here, so the log still holds only the earlier Next
    // click.
    click(10); // First is not usable on the first record
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"before nbNext", "click nbNext"}));
    // Drawn headless too; all ten buttons, shown where renders are collected.
    Nav->SetVisibleButtons(db::TButtonSet(0x3FF));
    Nav->SetBounds(0, 0, 241, 25);
    const QImage& shot = Nav->PaintImage();
    EXPECT_EQ(shot.width(), 241);
    if (!qEnvironmentVariableIsEmpty("ORVANE_RENDER_DIR"))
        shot.save(qEnvironmentVariable("ORVANE_RENDER_DIR") + "/navigator.png");
}

TEST_F(NavigatorTest, RegisteredWithItsPublishedProperties) {
    ASSERT_NE(rtl::GetClass("TDBNavigator"), nullptr);
    EXPECT_NE(rtl::GetPropInfo(Nav, "VisibleButtons"), nullptr);
    // OnClick is published with the navigator's own click event type.
    EXPECT_EQ(rtl::GetPropInfo(Nav, "OnClick")->PropType->Name, "ENavClick");
    // The set is parsed from its text form, as a form file would give it.
    rtl::SetSetProp(Nav, "VisibleButtons", "[nbFirst, nbLast]");
    EXPECT_EQ(Nav->VisibleButtons(), db::TButtonSet({TNavigateBtn::nbFirst, TNavigateBtn::nbLast}));
}

} // namespace
