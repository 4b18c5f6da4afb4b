// The form's own rules: condition data, run parameters, the Enter key, page changes, the
// scheme list's views and the user's rights.
#include "tests/basegene/GeneFixture.h"

#include "components/KtRadioButton.h"
#include "components/KtRadioGroup.h"
#include "components/SelectPnl.h"

#include "platform/db/Fields.h"
#include "platform/db/wwClient.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ToolBar.h"

#include <gtest/gtest.h>

using namespace genetest;
using ole::Variant;

// The built data has three parts: [0] is a 1..9 environment array, [1] lists label and
// control-name pairs, and [2] holds the values. Dates lose their slashes ("2024/12/31" becomes
// "20241231"), and an unfilled mask gives "".
TEST(BaseGeneConditionData, BuildsAndReportsEachFailure) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto& dialogs = f.Dialogs.R->Dialogs;
    form->edDate->SetText("2024/12/31");
    form->edCode->SetText("C001");
    form->edPrintDate->SetText("    /  /  ");
    ASSERT_TRUE(form->BuildConditionData());
    // A reference into the form's member; later checks read FConditionData again after each
    // rebuild.
    const Variant& data = form->FConditionData;
    const Variant& env = data[0];
    EXPECT_EQ(ole::VarArrayLowBound(env, 1), 1);
    EXPECT_EQ(ole::VarArrayHighBound(env, 1), 9);
    EXPECT_EQ(env[1], Variant("WOT001"));
    // Element 2 is the environment count, 9.
    EXPECT_EQ(env[2], Variant(9));
    EXPECT_EQ(env[3], Variant(3));
    EXPECT_EQ(env[4], Variant("COMP01"));
    EXPECT_EQ(env[5], Variant("alice"));
    EXPECT_EQ(env[6], Variant("COMP01"));
    EXPECT_EQ(env[7].BaseType(), ole::varDate);
    EXPECT_EQ(env[8], Variant("WOT001S.Class1"));
    EXPECT_EQ(env[9], Variant("R"));
    EXPECT_EQ(data[1][3], ole::VarArrayOf({Variant("制表日期"), Variant("edPrintDate")}));
    EXPECT_EQ(data[2][1], Variant("20241231"));
    EXPECT_EQ(data[2][2], Variant("C001"));
    EXPECT_EQ(data[2][3], Variant("")); // an unfilled print date
    form->edPrintDate->SetText("2025/01/02");
    // A filled print date gives "20250102" in value slot 3.
    ASSERT_TRUE(form->BuildConditionData());
    EXPECT_EQ(form->FConditionData[2][3], Variant("20250102"));
    EXPECT_TRUE(dialogs.empty());

    // The two arguments are the expected and actual counts, or the number of the empty entry.
    f.Center->Counter->Messages["W000002"] = "%s: %s != %s";
    f.Center->Counter->Messages["W000003"] = "%s: %s #%s";
    struct Case {
        TfrmWOT001::TFill Fill;
        std::string Text;
    } cases[] = {
        {TfrmWOT001::TFill::ShortArray, "选择条件文字: 3 != 2"},
        {TfrmWOT001::TFill::EmptyEntry, "选择条件文字: 3 #2"},
        {TfrmWOT001::TFill::Raise, "Message E000030 Message I000011 "},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        // Fill switches the test form's way of filling the condition lists, so each failure path
        // is taken in turn.
        form->Fill = c.Fill;
        EXPECT_FALSE(form->BuildConditionData());
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].Text.rfind(c.Text, 0), 0u) << dialogs[0].Text;
    }
    // Restored so that the next failure comes only from the environment count.
    form->Fill = TfrmWOT001::TFill::Good;
    dialogs.clear();
    // With a count of 0 there is no environment, reported as information I000003.
    form->FEnvCount = 0;
    EXPECT_FALSE(form->BuildConditionData());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Type, vcl::TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs[0].Text.rfind("Message I000003 ", 0), 0u);
}

namespace {

// Builds the named-values shape: an array of {"label", name} entries and a parallel array whose
// values are all "v".
Variant Named(std::vector<std::string> names) {
    std::vector<Variant> entries;
    std::vector<Variant> values;
    for (const std::string& n : names) {
        entries.push_back(ole::VarArrayOf({Variant("label"), Variant(n)}));
        values.push_back(Variant("v"));
    }
    return ole::VarArrayOf({ole::VarArrayOf(entries), ole::VarArrayOf(values)});
}

// Element 0 is left empty; element 1 is the run block {mode, values}.
Variant RunBlock(const Variant& mode, const Variant& block) {
    return ole::VarArrayOf({Variant(), ole::VarArrayOf({mode, block})});
}

} // namespace

// Mode 0 runs nothing and stays interactive. Mode 1 runs ("ok") and stays interactive, mode 2 runs
// without interaction, and modes 3 and 5 log "run:<mode>". Every mode converts the values and logs
// no code.
TEST(BaseGeneRunParams, ModesDecideWhoFinishesTheForm) {
    struct Case {
        int Mode;
        std::vector<std::string> Log;
        bool Interactive, AutoRun;
    } cases[] = {
        {0, {}, true, false},        {1, {"ok"}, true, true},     {2, {"ok"}, false, true},
        {3, {"run:3"}, false, true}, {5, {"run:5"}, false, true},
    };
    for (const Case& c : cases) {
        FormFixture f;
        const Variant block =
            ole::VarArrayOf({Variant(true), Named({"edCode", "spRange", "rgKind"})});
        // spRange and rgKind also take named values here.
        f.Form->ApplyRunParams(RunBlock(Variant(c.Mode), block));
        EXPECT_EQ(f.Form->Log, c.Log) << c.Mode;
        EXPECT_EQ(f.Form->FInteractive, c.Interactive) << c.Mode;
        EXPECT_EQ(f.Form->FAutoRun, c.AutoRun) << c.Mode;
        EXPECT_TRUE(f.Form->Converted());
        EXPECT_EQ(f.Form->FMsgCodes, "") << c.Mode;
    }
    // Positional values are the job form's to judge.
    FormFixture f;
    // With the flag false the single value is positional, and the test form logs "host" before
    // "ok".
    f.Form->ApplyRunParams(
        RunBlock(Variant(1), ole::VarArrayOf({Variant(false), ole::VarArrayOf({Variant(1)})})));
    EXPECT_EQ(f.Form->Log, (std::vector<std::string>{"host", "ok"}));
    EXPECT_FALSE(f.Form->FNamedValues);
}

// A malformed shape runs nothing and sets no auto run. W;000014 is logged only when the named flag
// is true but the named values are unusable.
TEST(BaseGeneRunParams, WrongShapesRunNothing) {
    const Variant good = ole::VarArrayOf({Variant(true), Named({"edCode"})});
    struct Case {
        const char* What;
        Variant P;
        bool Warned; // W;000014 logged
    } cases[] = {
        {"null", Variant::Null(), false},
        {"scalar", Variant(7), false},
        {"empty array", ole::VarArrayCreate({0, -1}), false},
        {"no run block", ole::VarArrayOf({Variant()}), false},
        {"run block scalar", ole::VarArrayOf({Variant(), Variant(1)}), false},
        {"run block empty", ole::VarArrayOf({Variant(), ole::VarArrayCreate({0, -1})}), false},
        {"mode only", ole::VarArrayOf({Variant(), ole::VarArrayOf({Variant(1)})}), false},
        {"values null", RunBlock(Variant(1), Variant::Null()), false},
        {"values empty", RunBlock(Variant(1), ole::VarArrayCreate({0, -1})), false},
        {"named flag only", RunBlock(Variant(1), ole::VarArrayOf({Variant(true)})), true},
        {"named values scalar", RunBlock(Variant(1), ole::VarArrayOf({Variant(true), Variant(3)})),
         true},
        {"named values empty",
         RunBlock(Variant(1), ole::VarArrayOf({Variant(true), ole::VarArrayCreate({0, -1})})),
         true},
        {"entries not arrays",
         RunBlock(Variant(1), ole::VarArrayOf({Variant(true), ole::VarArrayOf({ole::VarArrayOf(
                                                                  {Variant("edCode")})})})),
         true},
        {"entry without name",
         RunBlock(Variant(1),
                  ole::VarArrayOf({Variant(true), ole::VarArrayOf({ole::VarArrayOf(
                                                      {ole::VarArrayOf({Variant("x")})})})})),
         true},
        {"unknown control",
         RunBlock(Variant(1), ole::VarArrayOf({Variant(true), Named({"edCode", "edNothing"})})),
         true},
        {"control without a value",
         RunBlock(Variant(1), ole::VarArrayOf({Variant(true), Named({"Panel1"})})), true},
        {"mode not a number", RunBlock(Variant("x"), good), false},
        {"nested mode", RunBlock(ole::VarArrayOf({Variant(1)}), good), false},
    };
    for (const Case& c : cases) {
        FormFixture f;
        // Answers OK to any warning dialog, so a logged warning does not block the loop.
        f.Dialogs.R->Rules.push_back({"", vcl::mrOk});
        // Malformed input must not raise.
        EXPECT_NO_THROW(f.Form->ApplyRunParams(c.P)) << c.What;
        EXPECT_TRUE(f.Form->Log.empty()) << c.What;
        EXPECT_FALSE(f.Form->FAutoRun) << c.What;
        EXPECT_EQ(f.Form->FMsgCodes.find("W;000014") != std::string::npos, c.Warned) << c.What;
    }
}

TEST(BaseGeneKeys, EnterRules) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->Show();
    // Listed controls end the page: Enter on them moves to the next page and its first control,
    // edPrintDate.
    form->FPageEndControls = {form->mmNote, form->spRange, form->rgKind};
    auto* ed3 = form->spRange->edBegin;
    struct Case {
        const char* What;
        vcl::TWinControl* From;
        int Line; // memos: the caret's line
        vcl::TWinControl* To;
        bool LastPage;
    } cases[] = {
        {"edit", form->edDate, 0, form->edCode, false},
        {"memo on line 1", form->mmNote, 0, form->mmNote, false},
        {"listed memo on line 3", form->mmNote, 2, nullptr, true},
        {"panel's begin edit", ed3, 0, form->spRange->edFinal, false},
        {"panel's end edit", form->spRange->edFinal, 0, nullptr, true},
        {"listed radio group's button", form->rgKind->Buttons(0), 0, nullptr, true},
    };
    // Range style gives the panel a begin and an end edit.
    form->spRange->SetStyle(components::TSelectStyle::sp_Range);
    form->mmNote->Lines()->SetText("a\r\nb\r\nc\r\nd");
    for (const Case& c : cases) {
        form->pgOption->SetActivePage(form->tsOption1);
        c.From->SetFocus();
        ASSERT_EQ(form->ActiveControl(), c.From) << c.What;
        if (c.Line)
            form->mmNote->SetCaretPos({0, c.Line});
        else if (c.From == form->mmNote)
            form->mmNote->SetCaretPos({0, 0});
        char32_t key = U'\r';
        form->KeyPress(key);
        if (c.LastPage) {
            EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2) << c.What;
            EXPECT_EQ(form->ActiveControl(), form->edPrintDate) << c.What;
        } else {
            EXPECT_EQ(form->ActiveControl(), c.To) << c.What;
        }
    }
    // An unlisted memo keeps Enter on its first two lines and passes it on from the third.
    form->FPageEndControls = {form->spRange, form->rgKind};
    for (int line : {1, 2}) {
        form->pgOption->SetActivePage(form->tsOption1);
        form->mmNote->SetFocus();
        form->mmNote->SetCaretPos({0, line});
        char32_t k = U'\r';
        form->KeyPress(k);
        EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1) << line;
        // Index 1 is the second line, which keeps Enter; index 2 passes it on to the panel's begin
        // edit.
        EXPECT_EQ(form->ActiveControl(),
                  line < 2 ? static_cast<vcl::TWinControl*>(form->mmNote) : form->spRange->edBegin)
            << line;
    }
    form->FPageEndControls = {form->mmNote, form->spRange, form->rgKind};

    // On the last page a listed control keeps the focus.
    form->FPageEndControls.push_back(form->edPrintDate);
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    char32_t key = U'\r';
    form->KeyPress(key);
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);

    // A string grid walks its cells, adding a row after the last one.
    form->pgOption->SetActivePage(form->tsOption1);
    form->grdLines->SetFocus();
    form->grdLines->SetRow(1);
    form->grdLines->SetCol(1);
    // From cell (1,1), two Enters leave the cursor at row 2, column 1, with a third row added.
    for (int i = 0; i < 2; ++i) {
        key = U'\r';
        form->KeyPress(key);
    }
    EXPECT_EQ(form->grdLines->RowCount(), 3);
    EXPECT_EQ(form->grdLines->Row(), 2);
    EXPECT_EQ(form->grdLines->Col(), 1);
}

// press returns the key after the handler; 0 means the form consumed it.
TEST(BaseGeneKeys, PagesFunctionKeysAndTheFirstControl) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->Show();
    using S = vcl::TShiftStateItem;
    auto press = [&](uint16_t k, vcl::TShiftState shift) {
        form->ActiveControl()->DoKeyDown(k, shift);
        return k;
    };
    EXPECT_EQ(press(vcl::VK_TAB, {S::ssCtrl}), 0);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    // The first visit to the system page lays it out, and edPrintDate then stands at Left 60.
    EXPECT_TRUE(form->FSysPageReady);
    EXPECT_EQ(form->edPrintDate->Left(), 60);
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);
    press(0x21, {S::ssCtrl}); // Page Up
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    press(0x22, {S::ssCtrl}); // Page Down
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    press(vcl::VK_TAB, {S::ssCtrl, S::ssShift});
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);

    // F1: help for the program.
    form->FProgramID = "WODR05";
    press(0x70, {});
    ASSERT_EQ(f.Center->Help.size(), 1u);
    // Ctrl+Alt+V: the module file's properties.
    f.Dialogs.R->Dialogs.clear();
    // 0x56 is V; the properties dialog names the module file.
    press(0x56, {S::ssCtrl, S::ssAlt});
    ASSERT_EQ(f.Dialogs.R->Dialogs.size(), 1u);
    EXPECT_NE(f.Dialogs.R->Dialogs[0].Text.find("WOT001C.so"), std::string::npos);

    // A bad date refuses the page change.
    form->edDate->SetFocus();
    // There is no 31 February, so the date check fails and the page stays.
    form->edDate->SetText("2024/02/31");
    press(vcl::VK_TAB, {S::ssCtrl});
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_TRUE(form->FCheckFailed);
    form->edDate->SetText("");

    // The first enabled control in tab order takes the focus: order 0 disabled, order 1 does.
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    // With tab order 0 disabled, the next enabled control, edCode, takes the focus.
    form->edDate->SetEnabled(false);
    press(vcl::VK_TAB, {S::ssCtrl});
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), form->edCode);
    // With no enabled control on the page, none of its controls is focused.
    for (int i = 0; i < form->tsOption1->ControlCount(); ++i)
        form->tsOption1->Controls(i)->SetEnabled(false);
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    press(vcl::VK_TAB, {S::ssCtrl});
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    // Either nothing is focused or the focus lies off the page.
    EXPECT_TRUE(!form->ActiveControl() || form->ActiveControl()->Parent() != form->tsOption1);
}

// Only the panel stays enabled, at tab order 0. In discrete style it focuses its list, in range
// style its begin edit.
TEST(BaseGeneKeys, ListedPanelsFocusTheirBeginEditOrList) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->Show();
    for (int i = 0; i < form->tsOption1->ControlCount(); ++i)
        if (auto* w = dynamic_cast<vcl::TWinControl*>(form->tsOption1->Controls(i));
            w && w != form->spRange)
            w->SetEnabled(false);
    form->spRange->SetTabOrder(0);
    form->spRange->SetStyle(components::TSelectStyle::sp_Discrete);
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    uint16_t k = vcl::VK_TAB;
    form->edPrintDate->DoKeyDown(k, {vcl::TShiftStateItem::ssCtrl});
    EXPECT_EQ(form->ActiveControl(), form->spRange->ListBox);
    form->spRange->SetStyle(components::TSelectStyle::sp_Range);
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    k = vcl::VK_TAB;
    form->edPrintDate->DoKeyDown(k, {vcl::TShiftStateItem::ssCtrl});
    EXPECT_EQ(form->ActiveControl(), form->spRange->edBegin);
}

TEST(BaseGeneViews, MenuAndToolButtonCycleTheListViews) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    // The menu item sets list view, checks itself and unchecks N7.
    form->N9->Click();
    EXPECT_EQ(form->lstCondition->ViewStyle(), vcl::TViewStyle::vsList);
    EXPECT_TRUE(form->N9->Checked());
    EXPECT_FALSE(form->N7->Checked());
    const vcl::TViewStyle order[] = {vcl::TViewStyle::vsSmallIcon, vcl::TViewStyle::vsList,
                                     vcl::TViewStyle::vsReport, vcl::TViewStyle::vsIcon};
    // The tool button steps by its own Tag, not from the menu's choice: after list view the first
    // click gives small icons. After icons the Tag is back at 0 and N7 is checked.
    for (vcl::TViewStyle s : order) {
        form->ToolButton1->Click();
        EXPECT_EQ(form->lstCondition->ViewStyle(), s);
    }
    EXPECT_EQ(form->ToolButton1->Tag(), 0);
    EXPECT_TRUE(form->N7->Checked());
}

TEST(BaseGeneRights, UserPowerAndLimits) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    // Element 1 is comma-separated (text, two Y/N flags, part 4, part 5, part 6). Elements 4 and 5
    // feed FBaseLimited, where 2 is a count.
    Variant power = ole::VarArrayOf(
        {Variant(), Variant("ALL,Y,N,YYYYYYNY,P5,P6"), Variant("i2"), Variant("i3"), Variant("D01"),
         ole::VarArrayOf({Variant(2), Variant("A"), Variant("B"), Variant("C")})});
    form->ReadUserPower(power);
    EXPECT_EQ(form->FPowerText, "ALL");
    EXPECT_TRUE(form->FPowerFlag1);
    EXPECT_FALSE(form->FPowerFlag2);
    EXPECT_EQ(form->FPowerPart4, "YYYYYYNY");
    EXPECT_EQ(form->FPowerPart6, "P6");
    EXPECT_EQ(form->FPowerInfo3, "i3");
    // Characters 7 and 8 of part 4 "YYYYYYNY" are N and Y.
    EXPECT_FALSE(form->FPowerChar7);
    EXPECT_TRUE(form->FPowerChar8);
    // "D01" and the first two list items ("A" and "B", as the count 2 says) each end with \x03;
    // "C" is dropped.
    EXPECT_EQ(form->FBaseLimited, "D01\x03"
                                  "2\x03"
                                  "A\x03"
                                  "B\x03");
    // Short parts: a missing character counts as "N".
    power[1] = "X";
    // With one part, the flags and characters read as N and part 4 is empty.
    form->ReadUserPower(power);
    EXPECT_FALSE(form->FPowerChar7);
    EXPECT_FALSE(form->FPowerChar8);
    EXPECT_EQ(form->FPowerPart4, "");
}

TEST(BaseGeneDataSets, TextFieldsGoThroughTheInterfaceCodePage) {
    FormFixture f;
    auto* ds = vcl::Create<db::TwwClientDataSet>(f.Form);
    ds->FieldDefs().Add("REASON", db::TFieldType::ftString, 40);
    ds->FieldDefs().Add("QTY", db::TFieldType::ftInteger);
    ds->CreateDataSet();
    // Only string fields get text handlers; the integer field gets none.
    f.Form->LocalizeDataSets();
    db::TField* reason = ds->FieldByName("REASON");
    EXPECT_TRUE(reason->OnGetText().Assigned());
    EXPECT_TRUE(reason->OnSetText().Assigned());
    EXPECT_FALSE(ds->FieldByName("QTY")->OnGetText().Assigned());
    ds->Append();
    // The text survives a round trip through the handlers: stored, displayed and labelled as
    // given.
    reason->SetText("坏账");
    ds->Post();
    EXPECT_EQ(reason->AsString(), "坏账");
    EXPECT_EQ(reason->DisplayText(), "坏账");
    EXPECT_EQ(reason->DisplayLabel(), "REASON");
}
