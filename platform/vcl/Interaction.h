// The interaction seam: every message dialog, modal run of a form and error display goes
// through one replaceable service (Qt dialogs in a GUI process, a scripted responder in tests,
// a logging default headless). Needs no controls: programs without a window use it too.
#pragma once

#include "platform/rtl/Sets.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TCustomForm;

// Modal results.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn : uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = rtl::TSet<TMsgDlgBtn>;

// What a dialog asks: the interaction service answers with one of the buttons' results.
struct TDialogButton {
    std::string Name;    // "Yes", "OK", ... as the VCL names the dialog's buttons
    std::string Caption; // what the user reads ("是(&Y)")
    int ModalResult = 0;
};

struct TDialogRequest {
    std::string Caption; // the window title
    std::string Text;
    TMsgDlgType Type = TMsgDlgType::mtCustom;
    std::vector<TDialogButton> Buttons;
    int DefaultResult = 0;   // the default button's result
    int CancelResult = 0;    // what Escape answers
    std::string FontName;    // the dialog's font face; empty: the desktop's
    uint8_t FontCharset = 1; // its character set (DEFAULT_CHARSET; 134 GB2312, 136 Big5)
};

class IInteraction {
public:
    virtual ~IInteraction() = default;
    virtual int ShowDialog(const TDialogRequest& request) = 0;
    // A modal run of a form without a view: act for the user (set a modal result or close).
    virtual void DriveModal(TCustomForm& form) = 0;
    // The platform's default error display.
    virtual void ShowException(const std::exception& error) = 0;
};

// Installs a service (null: the headless default) and answers the one in force.
void SetInteraction(std::unique_ptr<IInteraction> interaction);
IInteraction& Interaction();

// A module that carries its own copy of the platform (a job plug-in) shows its dialogs and
// errors through the host program's service, so the host's dialogs or scripted responder answer
// them whether or not the host has a display. The host exports orvane_host_interaction
// (link option "--export-dynamic-symbol=orvane_host_interaction"); the module calls
// UseHostInteraction once it runs inside the host: true when its service now forwards, false
// when the host exports none or the host is this very copy. Modal runs of the module's forms stay
// with the module's own service, which knows its copy of the forms. Calling it again is harmless.
bool UseHostInteraction();

// Answers dialogs by rule and records each one; unanswered dialogs take the default button.
class TScriptedResponder : public IInteraction {
public:
    struct Rule {
        std::string TextContains; // empty matches every dialog
        int Answer;
    };
    std::vector<TDialogRequest> Dialogs;
    std::vector<std::string> Errors;
    std::vector<Rule> Rules;
    std::function<void(TCustomForm&)> Modal;

    int ShowDialog(const TDialogRequest& request) override;
    void DriveModal(TCustomForm& form) override;
    void ShowException(const std::exception& error) override;
};

// The buttons of a message dialog in the VCL's order, with the VCL's names and captions, and
// which of them is the default (OK, else Yes, else the first) and which answers Escape
// (Cancel, else No, else OK).
struct TMsgDlgButtonChoice {
    TDialogButton Button;
    bool Default = false;
    bool Cancel = false;
};
std::vector<TMsgDlgButtonChoice> MessageDlgButtons(TMsgDlgButtons buttons);
// "Warning", "Error", "Information", "Confirm"; empty for a custom dialog.
const char* MessageDlgTitle(TMsgDlgType type);

// The request MessageDlg shows: the type's title, the buttons in the VCL's order with its
// names and captions, OK (else Yes, else the first) as default, Cancel (else No, else OK) for
// Escape.
TDialogRequest MessageDlgRequest(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::string& msg);

} // namespace vcl
