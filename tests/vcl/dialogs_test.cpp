/*
 * Tests the dialog layer with a scripted responder installed: message dialogs answered by rules
 * and recorded, button captions replaced by component name, modal forms driven by the responder's
 * Modal callback, and edit and check box input.
 */
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

using Scripted = testing_support::ScriptedDialogs;

} // namespace

TEST(Dialogs, ScriptedResponderRecordsAndAnswers) {
    Scripted s;
    // The rule's text occurs in the first message, so that dialog gets mrNo; the second message
    // matches no rule and gets mrOk.
    s.R->Rules.push_back({"删除", mrNo});
    EXPECT_EQ(MessageDlg("确定要删除吗?", TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              mrNo);
    EXPECT_EQ(MessageDlg("保存完毕", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}), mrOk);
    ASSERT_EQ(s.R->Dialogs.size(), 2u);
    const TDialogRequest& d = s.R->Dialogs[0];
    // A confirmation is recorded with caption Confirm, its first button as default and, having no
    // Cancel button, mrNo as the cancel result.
    EXPECT_EQ(d.Caption, "Confirm");
    ASSERT_EQ(d.Buttons.size(), 2u);
    EXPECT_EQ(d.Buttons[0].Name, "Yes");
    EXPECT_EQ(d.DefaultResult, mrYes);
    EXPECT_EQ(d.CancelResult, mrNo);
}

TEST(Dialogs, ButtonCaptionsCanBeReplacedByName) {
    Scripted s;
    TMessageForm* f = CreateMessageDialog("继续?", TMsgDlgType::mtWarning,
                                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
    static_cast<TButton*>(f->FindComponent("OK"))->SetCaption("确定");
    static_cast<TButton*>(f->FindComponent("Cancel"))->SetCaption("取消");
    EXPECT_EQ(f->Execute(), mrOk);
    f->Free();
    EXPECT_EQ(s.R->Dialogs[0].Buttons[0].Caption, "确定");
    EXPECT_EQ(s.R->Dialogs[0].Buttons[1].Caption, "取消");
}

TEST(Dialogs, ModalFormsAreDrivenByTheService) {
    Scripted s;
    // Modal stands in for the modal loop; clicking a button whose ModalResult is mrOk makes
    // ShowModal return mrOk.
    s.R->Modal = [](TCustomForm& f) { static_cast<TButton*>(f.FindComponent("btnOk"))->Click(); };
    TForm* f = Create<TForm>(nullptr);
    auto* ok = Create<TButton>(f);
    ok->SetName("btnOk");
    ok->SetParent(f);
    ok->SetModalResult(mrOk);
    EXPECT_EQ(f->ShowModal(), mrOk);
    f->Free();
}

TEST(StdCtrls, EditCheckBoxAndButton) {
    TForm* f = Create<TForm>(nullptr);
    auto* ed = Create<TEdit>(f);
    ed->SetParent(f);
    ed->SetMaxLength(3);
    ed->UserInput("客户编号");
    EXPECT_EQ(ed->Text(), "客户编"); // three characters, not three bytes
    ed->SetReadOnly(true);
    // ReadOnly makes UserInput leave the text unchanged.
    ed->UserInput("x");
    EXPECT_EQ(ed->Text(), "客户编");

    auto* chk = Create<TCheckBox>(f);
    chk->SetParent(f);
    chk->SetAllowGrayed(true);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        chk->Toggle();
        seen.push_back(chk->State());
    }
    // With AllowGrayed each Toggle steps unchecked, grayed, checked, then unchecked again.
    EXPECT_EQ(seen,
              (std::vector<TCheckBoxState>{TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked,
                                           TCheckBoxState::cbUnchecked}));
    char32_t space = U' ';
    // A space key press toggles like a click, here from unchecked to grayed.
    chk->DoKeyPress(space);
    EXPECT_EQ(chk->State(), TCheckBoxState::cbGrayed);
    f->Free();
}
