/*
 * Checks the edit-side components on the fixture's shown lookup form. It covers the speed button
 * that takes its picture by number, the lookup button bound to an edit, the edit with its own
 * caption label, and the edit with a built-in lookup button, also read from a form resource. It
 * also covers how the spin edit filters what is typed. Controls are created with the form as owner
 * and parent and are not deleted here unless a test needs it. Lookups are read from the form's
 * Lookups list and message boxes from the Responder's Dialogs.
 */
#include "tests/components/Fixture.h"

#include "components/F2Button.h"
#include "components/GSpdBtn.h"
#include "components/KtSpin.h"
#include "components/KtrEdit.h"

#include "platform/db/DBClient.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Graphics.h"

#include "suite/rvres/RvRes.h"

using namespace vcl;
using namespace components;

namespace {

// Stands in for any TNotifyEvent-style handler bound through rtl::MethodOf: N counts the calls and
// Sender keeps the last sender, so a test can check both how often and from whom an event came.
struct Counter : TObject {
    int N = 0;
    TObject* Sender = nullptr;
    void Call(TObject* s) {
        ++N;
        Sender = s;
    }
};

// Numbers with a picture clear the caption, and numbers without one become the caption: 9 gives a
// strip twice as wide as high (NumGlyphs 2), 8 a single image.
TEST_F(ComponentsTest, SpeedButtonGlyphsByNumber) {
    auto* b = new TGSpeedButton(Form);
    b->SetParent(Form);
    b->SetGlyphIndex(9); // a picture with its disabled image: 32 x 16
    EXPECT_EQ(b->Caption(), "");
    EXPECT_EQ(b->Glyph()->GetWidth(), 2 * b->Glyph()->GetHeight());
    EXPECT_EQ(b->NumGlyphs(), 2);
    b->SetGlyphIndex(8);
    EXPECT_EQ(b->NumGlyphs(), 1);

    b->SetGlyphIndex(0);
    EXPECT_EQ(b->Caption(), "0");
    EXPECT_TRUE(b->Glyph()->Empty());
    // The first number above GetMaxBmpID() has no picture, so the button falls back to showing the
    // number.
    const int beyond = GetMaxBmpID() + 1;
    b->SetGlyphIndex(beyond);
    EXPECT_EQ(b->Caption(), std::to_string(beyond));
    EXPECT_TRUE(b->Glyph()->Empty());
    b->SetGlyphIndex(5); // a number without a picture keeps its number as the caption
    EXPECT_EQ(b->Caption(), "5");
    // Each of these numbers must clear the caption "5" left behind; the streamed id names the one
    // that failed.
    for (int id : {4, 8, 9, 39, 44, 47, 60, 78}) {
        b->SetGlyphIndex(id);
        EXPECT_EQ(b->Caption(), "") << id;
    }
    // None of the numbers, bad ones included, may raise a message box.
    EXPECT_TRUE(Responder->Dialogs.empty());
}

TEST_F(ComponentsTest, F2ButtonSitsRightOfItsEditAndAsksForTheLookup) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(121, 179, 86, 21);
    auto* button = new TF2Button(Form);
    button->SetParent(Form);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->GlyphIndex(), 8);
    button->SetF2Control(edit);
    // Binding puts the button right of the edit with a 2-pixel gap, 121 + 86 + 2 = 209, at the
    // edit's top and with its height of 21 as a square.
    EXPECT_EQ(button->Left(), 209);
    EXPECT_EQ(button->Top(), 179);
    EXPECT_EQ(button->Width(), 21);
    EXPECT_EQ(button->Height(), 21);
    // The new gap is applied at once, 121 + 86 + 5 = 212, not only when the button is bound.
    button->SetGap(5);
    EXPECT_EQ(button->Left(), 212);

    Counter clicks;
    button->SetOnClick(rtl::MethodOf<&Counter::Call>(&clicks));
    // One click runs OnClick, focuses the bound edit and asks the form for one lookup on it.
    button->Click();
    EXPECT_EQ(clicks.N, 1);
    EXPECT_EQ(Form->ActiveControl(), edit);
    EXPECT_EQ(Form->Lookups, std::vector<TWinControl*>{edit});

    edit->SetEnabled(false); // OnClick still runs, the lookup is not asked for
    button->Click();
    EXPECT_EQ(clicks.N, 2);
    EXPECT_EQ(Form->Lookups.size(), 1u);

    // A second button on the same edit is refused: its F2Control stays null and one dialog reports
    // it.
    auto* second = new TF2Button(Form);
    second->SetParent(Form);
    second->SetF2Control(edit);
    EXPECT_EQ(second->F2Control(), nullptr);
    ASSERT_EQ(Responder->Dialogs.size(), 1u);
    EXPECT_EQ(Responder->Dialogs[0].Text, "不能同时有两个 F2Button 指到同一个 Edit.");
    // Deleting the edit must clear the first button's binding, so the click that follows does not
    // reach the freed edit.
    delete edit;
    EXPECT_EQ(button->F2Control(), nullptr);
    button->Click(); // unbound: only OnClick
    EXPECT_EQ(clicks.N, 3);
    // The handler is cleared because the button lives on with the form after this local Counter is
    // gone.
    button->SetOnClick({});
}

TEST_F(ComponentsTest, CaptionLabelPlacesItselfAroundTheEdit) {
    auto* edit = new TKtEdit(Form);
    edit->SetParent(Form);
    // The label is made with the edit, named EditLabel, focuses the edit and takes the edit's
    // parent.
    TLabel* label = edit->EditLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Name(), "EditLabel");
    EXPECT_EQ(label->FocusControl(), edit);
    EXPECT_EQ(label->Parent(), Form);
    edit->SetCaption("客户");
    EXPECT_EQ(edit->Caption(), "客户");
    // The label's size is read once, after the caption is set, and the expected positions are
    // built from it.
    const int lw = label->Width(), lh = label->Height();

    // Expected label spot for the edit at (100, 50), 120 x 21: above is 50 - lh - 3, below is 50 +
    // 21 + 3 = 74, and left and right centre the label on the edit's height, right starting at 100
    // + 120 + 4 = 224.
    struct Case {
        TLabelPosition Pos;
        int Spacing, Left, Top;
    } cases[] = {
        {TLabelPosition::lpAbove, 3, 100, 50 - lh - 3},
        {TLabelPosition::lpBelow, 3, 100, 50 + 21 + 3},
        {TLabelPosition::lpLeft, 4, 100 - lw - 4, 50 + (21 - lh) / 2},
        {TLabelPosition::lpRight, 4, 100 + 120 + 4, 50 + (21 - lh) / 2},
    };
    for (const Case& c : cases) {
        // Bounds are reset on each pass so every case starts from the same edit rectangle.
        edit->SetBounds(100, 50, 120, 21);
        edit->SetLabelSpacing(c.Spacing);
        edit->SetLabelPosition(c.Pos);
        EXPECT_EQ(label->Left(), c.Left) << int(c.Pos);
        EXPECT_EQ(label->Top(), c.Top) << int(c.Pos);
    }
    // A negative spacing leaves the last one of 4 in place, so the label stays at 224.
    edit->SetLabelSpacing(-5); // ignored
    EXPECT_EQ(label->Left(), 100 + 120 + 4);

    // Enabled and Visible pass from the edit to its label.
    edit->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    edit->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    edit->SetVisible(true);
    EXPECT_TRUE(label->Visible());

    // Once the edit forgets the label, Caption reads empty and the SetCaption and SetBounds that
    // follow must not reach the freed label.
    delete label; // freed elsewhere: the edit forgets it
    EXPECT_EQ(edit->EditLabel(), nullptr);
    EXPECT_EQ(edit->Caption(), "");
    edit->SetCaption("x");
    edit->SetBounds(0, 0, 50, 21);
}

TEST_F(ComponentsTest, ButtonEditAsksForTheLookupOrRunsOnDialog) {
    auto* edit = new TKtBtnEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(121, 179, 86, 21);
    TGSpeedButton* button = edit->F2Button();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Name(), "F2Button");
    // The built-in button sits 2 pixels right of the edit: 121 + 86 + 2 = 209.
    EXPECT_EQ(button->Left(), 121 + 86 + 2);
    EXPECT_EQ(button->Top(), 179);
    EXPECT_EQ(button->Width(), 21);
    EXPECT_EQ(button->GlyphIndex(), 8);
    // GlyphIndex and ButtonHint set on the edit are passed to its button.
    edit->SetGlyphIndex(60);
    EXPECT_EQ(button->GlyphIndex(), 60);
    edit->SetButtonHint("查询客户");
    EXPECT_EQ(button->Hint(), "查询客户");

    // Without OnDialog a click asks the form for a lookup on the edit and focuses it.
    button->Click();
    EXPECT_EQ(Form->Lookups, std::vector<TWinControl*>{edit});
    EXPECT_EQ(Form->ActiveControl(), edit);

    Counter dialog;
    // With OnDialog set, the handler gets the edit as sender instead of a lookup request.
    edit->SetOnDialog(rtl::MethodOf<&Counter::Call>(&dialog));
    button->Click();
    EXPECT_EQ(dialog.N, 1);
    EXPECT_EQ(dialog.Sender, edit);
    EXPECT_EQ(Form->Lookups.size(), 1u); // OnDialog replaces the request

    // The handler is cleared before the local Counter goes out of scope.
    edit->SetOnDialog({});
    // With the button deleted, GlyphIndex keeps 60 and ButtonHint reads empty; the SetBounds below
    // must not touch the freed button.
    delete button;
    EXPECT_EQ(edit->F2Button(), nullptr);
    edit->SetGlyphIndex(9); // nothing to pass it to
    EXPECT_EQ(edit->GlyphIndex(), 60);
    EXPECT_EQ(edit->ButtonHint(), "");
    edit->SetBounds(0, 0, 80, 21);
}

TEST_F(ComponentsTest, ButtonEditsReadFromAResource) {
    // The nested object's properties are applied to a TKtBtnDBEdit that the test then finds by
    // name.
    ReadFormResource(Form, R"(object Form: TForm
  object edDept: TKtBtnDBEdit
    Left = 90
    Top = 40
    Width = 100
    Height = 21
    Caption = '部门'
    LabelPosition = lpAbove
    GlyphIndex = 78
    ButtonHint = '查询部门'
    DataField = 'MQ005'
  end
end
)",
                     "Form.dfm");
    auto* edit = static_cast<TKtBtnDBEdit*>(Form->FindComponent("edDept"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->EditLabel()->Caption(), "部门");
    EXPECT_EQ(edit->EditLabel()->Left(), 90);
    // With no LabelSpacing in the resource, the label stands 4 pixels above the edit.
    EXPECT_EQ(edit->EditLabel()->Top(), 40 - edit->EditLabel()->Height() - 4);
    EXPECT_EQ(edit->F2Button()->GlyphIndex(), 78);
    // 90 + 100 + 2 = 192: the same 2-pixel gap as when built in code.
    EXPECT_EQ(edit->F2Button()->Left(), 192);
    EXPECT_EQ(edit->ButtonHint(), "查询部门");
    EXPECT_EQ(edit->DataField(), "MQ005");
    EXPECT_EQ(edit->Caption(), "部门"); // the field's label is taken at design time only
}

TEST_F(ComponentsTest, SpinEditDropsTrailingSigns) {
    auto* spin = new TKtSpinEdit(Form);
    spin->SetParent(Form);
    Counter changes;
    spin->SetOnChange(rtl::MethodOf<&Counter::Call>(&changes));
    // A leading sign stays, and from the first sign after a digit the rest is dropped: "1+2" keeps
    // "1" and "7-+" keeps "7".
    struct Case {
        const char* Typed;
        const char* Stays;
    } cases[] = {{"12", "12"}, {"12+", "12"}, {"-12", "-12"}, {"-12-", "-12"},
                 {"1+2", "1"}, {"+5", "+5"},  {"7-+", "7"}};
    for (const Case& c : cases) {
        spin->UserInput(c.Typed);
        EXPECT_EQ(spin->Text(), c.Stays) << c.Typed;
    }
    changes.N = 0;
    // Empty and blank-only input raise no OnChange, while "3" raises exactly one.
    spin->UserInput("");
    EXPECT_EQ(changes.N, 0); // an empty text tells of no change
    spin->UserInput("  ");
    EXPECT_EQ(changes.N, 0);
    spin->UserInput("3");
    EXPECT_EQ(changes.N, 1);
    spin->UserInput("3-");
    EXPECT_EQ(spin->Text(), "3");
    // The handler is cleared before the local Counter goes out of scope.
    spin->SetOnChange({});
}

} // namespace
