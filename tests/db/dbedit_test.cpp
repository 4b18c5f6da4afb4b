// The data-aware edit: what it shows, how typing puts the dataset into edit state, and what
// happens to a text the field refuses.
#include "DbTest.h"

#include "platform/db/DBCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

using dbtest::AddRow;

// Members are set up in declaration order, so the form exists before the dataset, source and
// controls it owns, and freeing the form in the destructor frees them too.
struct DBEditTest : ::testing::Test {
    testing_support::ScriptedDialogs Dialogs;
    vcl::TScriptedResponder* Responder = Dialogs.R;
    vcl::TForm* Form = vcl::Create<vcl::TForm>(nullptr);
    db::TwwClientDataSet* Ds = dbtest::JobDataSet(Form);
    db::TDataSource* Source = vcl::Create<db::TDataSource>(Form);
    db::TDBEdit* Edit = vcl::Create<db::TDBEdit>(Form);
    vcl::TEdit* Other = vcl::Create<vcl::TEdit>(Form);
    DBEditTest() {
        AddRow(Ds, "Y", "61", "No1", 1234.5, 1234.5);
        AddRow(Ds, "N", "6A", "No2", 20, 20);
        Ds->First();
        // The display format groups with two decimals while "0.##" drops trailing zeros, so the
        // same 1234.5 shows differently when focused.
        auto* amount = static_cast<db::TFloatField*>(Ds->FieldByName("TA0293031"));
        amount->SetDisplayFormat("#,##0.00");
        amount->SetEditFormat("0.##");
        Source->SetDataSet(Ds);
        Edit->SetParent(Form);
        Other->SetParent(Form);
        Edit->SetDataSource(Source);
        Edit->SetDataField("TA0293031");
        Form->Show();
        // Focus starts on Other, so each test begins with the edit unfocused and showing display
        // text.
        Other->SetFocus();
    }
    ~DBEditTest() override { Form->Free(); }
    // Keys as the user types them: through the key events, then into the text (over the
    // whole text when it is selected).
    void Type(const std::string& text, bool overSelection = false) {
        for (char ch : text) {
            char32_t k = char32_t(ch);
            Edit->DoKeyPress(k);
            if (k) Edit->UserInput((overSelection ? "" : Edit->Text()) + char(k));
            overSelection = false;
        }
    }
};

TEST_F(DBEditTest, ShowsTheDisplayTextAndTheEditTextWhileFocused) {
    EXPECT_EQ(Edit->Text(), "1,234.50");
    // The edit stays read-only until the dataset edits.
    EXPECT_TRUE(Edit->TCustomEdit::ReadOnly()) << "writable only while the dataset edits";
    Edit->SetFocus();
    // Focused, the edit format shows 1234.5.
    EXPECT_EQ(Edit->Text(), "1234.5");
    Other->SetFocus();
    EXPECT_EQ(Edit->Text(), "1,234.50");
    Ds->Next();
    EXPECT_EQ(Edit->Text(), "20.00");
    Edit->SetDataField("TA002");
    EXPECT_EQ(Edit->Text(), "No2");
    // MaxLength follows the field size, 16 for TA002.
    EXPECT_EQ(Edit->MaxLength(), 16) << "a string field's size";
    Ds->Close();
    EXPECT_EQ(Edit->Text(), "");
}

TEST_F(DBEditTest, TypingEditsThePostWritesAndEscapePutsTheFieldBack) {
    Edit->SetFocus();
    // Text changing without a key leaves the dataset browsing.
    Edit->UserInput("");
    EXPECT_EQ(Edit->Text(), "1234.5") << "no key, no edit";
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsBrowse);
    Type("99", true);
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Edit->Text(), "99");
    Ds->Post();
    EXPECT_DOUBLE_EQ(Ds->FieldByName("TA0293031")->AsFloat(), 99);

    Type("x5"); // a letter is no part of a number
    // The letter is refused, so only 5 is added to "99".
    EXPECT_EQ(Edit->Text(), "995");
    char32_t esc = 27;
    Edit->DoKeyPress(esc);
    // Escape puts the field's value back into the text.
    EXPECT_EQ(Edit->Text(), "99");
    Ds->Cancel();

    // Leaving the edit writes what was typed.
    Type("1");
    Other->SetFocus();
    // Leaving the edit writes "991", which is then shown with the display format.
    EXPECT_DOUBLE_EQ(Ds->FieldByName("TA0293031")->AsFloat(), 991);
    EXPECT_EQ(Edit->Text(), "991.00");
}

TEST_F(DBEditTest, ARefusedTextIsReportedAndKeepsTheFocus) {
    Edit->SetFocus();
    Type("1", true);
    // "1,2,3" is refused when focus leaves: one error reaches the responder, focus stays in the
    // edit, the text stays and the field keeps 1234.5.
    Edit->UserInput("1,2,3");
    Other->SetFocus();
    ASSERT_EQ(Responder->Errors.size(), 1u);
    EXPECT_NE(Responder->Errors[0].find("1,2,3"), std::string::npos) << Responder->Errors[0];
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->Text(), "1,2,3") << "left for the user to mend";
    EXPECT_DOUBLE_EQ(Ds->FieldByName("TA0293031")->AsFloat(), 1234.5);
}

TEST_F(DBEditTest, ReadOnlyLinksAndFieldsRefuseKeys) {
    const struct { bool LinkReadOnly, FieldReadOnly; } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // One case makes the link read-only, the other the field, and neither lets a key put the
        // dataset into edit state.
        Edit->SetReadOnly(c.LinkReadOnly);
        Ds->FieldByName("TA0293031")->SetReadOnly(c.FieldReadOnly);
        Edit->SetFocus();
        Type("7");
        EXPECT_EQ(Ds->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(Edit->Text(), "1,234.50") << "nothing to edit: the display text";
        Other->SetFocus();
    }
}

} // namespace
