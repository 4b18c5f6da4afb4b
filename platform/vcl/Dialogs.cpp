/*
 * Builds a message form from a dialog type and a set of buttons, then turns that form back into a
 * dialog request that the interaction service shows. CreateMessageDialog adds one button component
 * for each chosen button. Execute reads the form's current components rather than the original
 * button set, so captions or buttons that a caller changes in between are what the request
 * carries.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/ClassBuilder.h"

namespace vcl {

RTL_BEGIN_CLASS(TMessageForm, TForm)
RTL_END_CLASS

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {}

int TMessageForm::Execute() {
    TDialogRequest r;
    r.Caption = Caption();
    r.Text = Message;
    r.Type = DlgType;
    r.FontName = Font()->GetName();
    r.FontCharset = uint8_t(Font()->GetCharset());
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        // Only button components become dialog buttons; any other component the form owns is
        // skipped.
        if (!c->InheritsFrom(TButton::StaticClassInfo())) continue;
        auto* b = static_cast<TButton*>(c);
        r.Buttons.push_back(TDialogButton{b->Name(), b->Caption(), b->ModalResult()});
        if (b->Default()) r.DefaultResult = b->ModalResult();
        if (b->Cancel()) r.CancelResult = b->ModalResult();
    }
    // If no button is marked Default, DefaultResult is still 0 after the loop, so the first
    // button's result is used instead. With no buttons it stays 0.
    if (r.DefaultResult == 0 && !r.Buttons.empty()) r.DefaultResult = r.Buttons.front().ModalResult;
    SetModalResult(Interaction().ShowDialog(r));
    return ModalResult();
}

TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type,
                                  TMsgDlgButtons buttons) {
    auto* f = Create<TMessageForm>(nullptr);
    f->Message = msg;
    f->DlgType = type;
    f->SetCaption(MessageDlgTitle(type));
    for (const TMsgDlgButtonChoice& s : MessageDlgButtons(buttons)) {
        auto* b = Create<TButton>(f);
        b->SetName(s.Button.Name);
        b->SetCaption(s.Button.Caption);
        b->SetModalResult(s.Button.ModalResult);
        b->SetParent(f);
        b->SetDefault(s.Default);
        b->SetCancel(s.Cancel);
    }
    return f;
}

} // namespace vcl
