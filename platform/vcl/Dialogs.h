// Message dialogs as forms whose buttons callers may change before showing them; the
// interaction seam itself is in Interaction.h.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/Interaction.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TButton;

// The dialog form with its buttons named as the VCL names them, so that callers can replace
// their captions before showing it.
class TMessageForm : public TForm {
    RTL_DECLARE_CLASS(TMessageForm, TForm)
public:
    explicit TMessageForm(TComponent* owner);
    std::string Message;
    TMsgDlgType DlgType = TMsgDlgType::mtCustom;
    // Shows the dialog through the interaction service and answers the chosen result.
    int Execute();
};

TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);

} // namespace vcl
