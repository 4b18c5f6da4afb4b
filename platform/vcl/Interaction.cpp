/*
 * Routes every message dialog, modal run of a form and error display through one process-wide
 * IInteraction, held in a slot that starts as a headless logger; SetInteraction replaces it and
 * Interaction answers it. The file also exports a plain C table whose functions reach the current
 * service, so a plug-in with its own copy of the platform can forward dialogs and errors to the
 * host through UseHostInteraction. Message dialogs are built in steps: MessageDlgButtons picks the
 * order, default and Escape buttons, MessageDlgRequest turns them into a request, and MessageDlg
 * passes that to the current service.
 */
#include "platform/vcl/Interaction.h"

#include <dlfcn.h>

#include <cstdio>

namespace vcl {

namespace {

struct ButtonInfo {
    TMsgDlgBtn Button;
    const char* Name;
    const char* Caption;
    int Result;
};

// The table's order is the order buttons appear in a dialog; Help answers mrNone.
const ButtonInfo Buttons[] = {
    {TMsgDlgBtn::mbYes, "Yes", "&Yes", mrYes},
    {TMsgDlgBtn::mbNo, "No", "&No", mrNo},
    {TMsgDlgBtn::mbOK, "OK", "OK", mrOk},
    {TMsgDlgBtn::mbCancel, "Cancel", "Cancel", mrCancel},
    {TMsgDlgBtn::mbAbort, "Abort", "&Abort", mrAbort},
    {TMsgDlgBtn::mbRetry, "Retry", "&Retry", mrRetry},
    {TMsgDlgBtn::mbIgnore, "Ignore", "&Ignore", mrIgnore},
    {TMsgDlgBtn::mbAll, "All", "&All", mrAll},
    {TMsgDlgBtn::mbNoToAll, "NoToAll", "N&o to All", mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {TMsgDlgBtn::mbHelp, "Help", "&Help", mrNone},
};

} // namespace

const char* MessageDlgTitle(TMsgDlgType t) {
    switch (t) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirm";
    default:
        // mtCustom falls here, so ShowMessage's dialog has no title.
        return "";
    }
}

namespace {

// Headless: the dialog is written to the standard error and the default button taken.
class THeadlessInteraction : public IInteraction {
public:
    int ShowDialog(const TDialogRequest& r) override {
        std::fprintf(stderr, "[dialog] %s: %s -> %d\n", r.Caption.c_str(), r.Text.c_str(),
                     r.DefaultResult);
        // A request without buttons answers 0.
        return r.DefaultResult;
    }
    void DriveModal(TCustomForm&) override {}
    void ShowException(const std::exception& e) override {
        std::fprintf(stderr, "[error] %s\n", e.what());
    }
};

std::unique_ptr<IInteraction>& Current() {
    // Allocated and never deleted, so the slot outlives static destruction and stays usable at
    // exit.
    static auto* slot = new std::unique_ptr<IInteraction>(new THeadlessInteraction);
    return *slot;
}

} // namespace

void SetInteraction(std::unique_ptr<IInteraction> interaction) {
    // Null restores the headless default, so Interaction never dereferences an empty slot.
    Current() = interaction ? std::move(interaction) : std::make_unique<THeadlessInteraction>();
}

IInteraction& Interaction() {
    return *Current();
}

} // namespace vcl

// The host's side: a plain table of functions, so that a module with its own copy of the
// platform reaches this copy's service and nothing of its classes but the request.
extern "C" {
struct OrvaneHostInteraction {
    // Read first by UseHostInteraction, which rejects a table smaller than the one it knows.
    uint32_t Size; // of this table, for later additions
    int (*ShowDialog)(const vcl::TDialogRequest* request);
    void (*ShowException)(const std::exception* error);
};

__attribute__((visibility("default"))) const OrvaneHostInteraction* orvane_host_interaction() {
    // The lambdas capture nothing, so they convert to plain function pointers, and each call
    // reaches whichever service is current when it runs.
    static const OrvaneHostInteraction table{
        sizeof(OrvaneHostInteraction),
        [](const vcl::TDialogRequest* r) { return vcl::Interaction().ShowDialog(*r); },
        [](const std::exception* e) { vcl::Interaction().ShowException(*e); }};
    return &table;
}
}

namespace vcl {

namespace {

// Sends dialogs and errors to the host's table and keeps the service it replaced for modal runs.
class THostForwarder : public IInteraction {
public:
    THostForwarder(const OrvaneHostInteraction* host, std::unique_ptr<IInteraction> own)
        : FHost(host), FOwn(std::move(own)) {}
    int ShowDialog(const TDialogRequest& r) override { return FHost->ShowDialog(&r); }
    void DriveModal(TCustomForm& form) override { FOwn->DriveModal(form); }
    void ShowException(const std::exception& e) override { FHost->ShowException(&e); }

private:
    const OrvaneHostInteraction* FHost;
    std::unique_ptr<IInteraction> FOwn;
};

} // namespace

bool UseHostInteraction() {
    // Already forwarding: true without wrapping a second time.
    if (dynamic_cast<THostForwarder*>(Current().get())) return true;
    using TableFunc = const OrvaneHostInteraction* (*)();
    // The first global definition in the process: the host program's when it exports one. Our
    // own definition is local to a plug-in, so finding it means this copy is the host.
    void* found = ::dlsym(RTLD_DEFAULT, "orvane_host_interaction");
    if (!found || found == reinterpret_cast<void*>(&orvane_host_interaction)) return false;
    const OrvaneHostInteraction* host = reinterpret_cast<TableFunc>(found)();
    if (!host || host->Size < sizeof(OrvaneHostInteraction)) return false;
    // The previous service moves into the forwarder as its own, for DriveModal.
    Current() = std::make_unique<THostForwarder>(host, std::move(Current()));
    return true;
}

int TScriptedResponder::ShowDialog(const TDialogRequest& request) {
    // Every request is recorded, whether or not a rule answers it.
    Dialogs.push_back(request);
    for (const Rule& r : Rules)
        if (request.Text.find(r.TextContains) != std::string::npos) return r.Answer;
    return request.DefaultResult;
}

void TScriptedResponder::DriveModal(TCustomForm& form) {
    if (Modal) Modal(form);
}

void TScriptedResponder::ShowException(const std::exception& error) {
    Errors.push_back(error.what());
}

std::vector<TMsgDlgButtonChoice> MessageDlgButtons(TMsgDlgButtons buttons) {
    // mbHelp serves as the marker for "neither OK nor Yes", meaning the first button present
    // becomes the default.
    const TMsgDlgBtn def = buttons.Contains(TMsgDlgBtn::mbOK)    ? TMsgDlgBtn::mbOK
                           : buttons.Contains(TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes
                                                                 : TMsgDlgBtn::mbHelp;
    // With {mbAbort, mbRetry, mbIgnore}, Abort is the default and the fallback mbOK is absent, so
    // no button answers Escape and CancelResult stays 0.
    const TMsgDlgBtn cancel = buttons.Contains(TMsgDlgBtn::mbCancel) ? TMsgDlgBtn::mbCancel
                              : buttons.Contains(TMsgDlgBtn::mbNo)   ? TMsgDlgBtn::mbNo
                                                                     : TMsgDlgBtn::mbOK;
    std::vector<TMsgDlgButtonChoice> choices;
    for (const ButtonInfo& info : Buttons) {
        if (!buttons.Contains(info.Button)) continue;
        TMsgDlgButtonChoice s;
        s.Button = TDialogButton{info.Name, info.Caption, info.Result};
        // Without OK or Yes the first button is the default.
        s.Default = info.Button == def || (def == TMsgDlgBtn::mbHelp && choices.empty());
        s.Cancel = info.Button == cancel;
        choices.push_back(std::move(s));
    }
    return choices;
}

TDialogRequest MessageDlgRequest(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
    TDialogRequest r;
    r.Caption = MessageDlgTitle(type);
    r.Text = msg;
    r.Type = type;
    for (const TMsgDlgButtonChoice& s : MessageDlgButtons(buttons)) {
        r.Buttons.push_back(s.Button);
        if (s.Default) r.DefaultResult = s.Button.ModalResult;
        if (s.Cancel) r.CancelResult = s.Button.ModalResult;
    }
    // When the chosen default's result is 0, the first button's result is used.
    if (r.DefaultResult == 0 && !r.Buttons.empty()) r.DefaultResult = r.Buttons.front().ModalResult;
    return r;
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    return Interaction().ShowDialog(MessageDlgRequest(msg, type, buttons));
}

void ShowMessage(const std::string& msg) {
    // A custom type gives an empty title; the single OK button is the default, so the headless
    // service answers mrOk.
    MessageDlg(msg, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
}

} // namespace vcl
