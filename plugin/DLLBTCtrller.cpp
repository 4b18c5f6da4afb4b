#include "plugin/DLLBTCtrller.h"

#include "plugin/DLLFunc.h"

#include "framework/BaseGene.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Interaction.h"
#include "platform/vcl/qt/QtViews.h"
#include "platform/win/Windows.h"

#include <QApplication>

const rtl::TClassInfo* frmBaseBatchClass = nullptr;

namespace {

// The controller module's part of the library's initialisation.
TDLLBaseController* NewBTCtrller() {
    return new TDLLBTCtrller();
}
const bool registered = (DLLControllerClass = &NewBTCtrller, true);

// Inside a shell with a Qt application the plug-in's forms get their views, and its posted
// messages are delivered by the shell's event loop (Qt is the one library all modules share).
void AttachToEventLoop() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        vcl::qt::InstallQtViews();
    } else if (QCoreApplication::instance() && !vcl::Application().WakeUp) {
        vcl::Application().WakeUp = [] {
            QMetaObject::invokeMethod(
                qApp, [] { vcl::Application().ProcessMessages(); }, Qt::QueuedConnection);
        };
    }
}

std::u16string ToUtf16(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

void BringToForeground(vcl::TCustomForm& form) {
    QWidget* widget = vcl::ViewsEnabled() ? vcl::qt::WidgetOf(form) : nullptr;
    if (!widget) return;
    if (widget->isMinimized()) widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

} // namespace

TDLLBTCtrller::~TDLLBTCtrller() {
    if (FAlive) *FAlive = false;
    if (!FForm) return;
    if (FForm->IsDestroying()) {
        // Freed from inside the form's own destruction: the form must not call back into a
        // controller that is gone.
        FForm->SetOnShow(FSavedOnShow);
        FForm->SetOnHide(FSavedOnHide);
        FForm->SetOnDestroy(FSavedOnDestroy);
        FForm = nullptr;
        return;
    }
    // The form's destruction runs FormDestroyHook (RunState, RunResult, ncFormDestroyed) while
    // this controller is still whole.
    FreeForm();
}

bool TDLLBTCtrller::DeliverPosted() {
    if (vcl::Application().WakeUp) return true;
    // A notification handler may free this controller meanwhile (after ncFormDestroyed).
    bool alive = true;
    bool* const outer = FAlive;
    FAlive = &alive;
    vcl::Application().ProcessMessages();
    if (!alive) {
        if (outer) *outer = false;
        return false;
    }
    FAlive = outer;
    return true;
}

void TDLLBTCtrller::GetVersion(std::u16string& Version) {
    if (DeliverPosted() && FForm) Version = ToUtf16(FForm->FVersion);
}

int32_t TDLLBTCtrller::GetVisible() {
    if (!DeliverPosted()) return 0;
    return FForm && FForm->Visible() ? -1 : 0;
}

void TDLLBTCtrller::SetVisible(int16_t Value) {
    if (!DeliverPosted() || !FForm) return;
    if (Value == 0) {
        FForm->Hide();
        return;
    }
    FForm->Show();
    if (!FForm) return; // an OnShow handler freed it
    if (FForm->WindowState() == vcl::TWindowState::wsMinimized)
        FForm->SetWindowState(vcl::TWindowState::wsNormal);
    BringToForeground(*FForm);
}

uintptr_t TDLLBTCtrller::GetHandle() {
    if (!DeliverPosted()) return 0;
    return FForm ? FForm->Handle() : 0;
}

int32_t TDLLBTCtrller::Execute(const ole::Variant& Params) {
    if (!DeliverPosted()) return -1;
    const ole::Variant params = Params;
    if (!FForm) {
        if (!frmBaseBatchClass) throw rtl::Exception(NotAssignedMessage("frmBaseBatchClass"));
        if (!frmBaseBatchClass->InheritsFrom(&TfrmBaseGene::StaticClassInfo()))
            throw rtl::Exception("KTR DLL Internal Error :\r" + frmBaseBatchClass->Name +
                                 " is not a job form class");
        AttachToEventLoop();
        vcl::UseHostInteraction();
        FForm = static_cast<TfrmBaseGene*>(vcl::CreateComponent(*frmBaseBatchClass, nullptr));
        // Hooked at once, so that whatever happens next the controller learns of the form's
        // destruction and never keeps a dangling form.
        HookForm();
        FForm->SetModuleFile(win::GetModuleFileName(reinterpret_cast<const void*>(&NewBTCtrller)));
        FForm->FWorkCenter = WorkCenter;
        FormCreated();
        if (!FForm) return -1; // the shell freed it on ncFormCreated
    } else {
        // A repeated call: the hooks stay as they are; only the initialisation runs again
        // (the form refuses a second one once it was accepted).
        HookForm();
    }
    return FForm->InitializeForm(params) ? 0 : -1;
}

int32_t TDLLBTCtrller::ApplyRunParams(const ole::Variant& Params) {
    try {
        FForm->ApplyRunParams(Params);
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t TDLLBTCtrller::SetRunParams(const ole::Variant& Params) {
    if (!DeliverPosted() || !FForm || Params.IsNull() || !Params.IsArray()) return -1;
    return ApplyRunParams(Params);
}

int32_t TDLLBTCtrller::Command(int32_t Code, int32_t /*Reserved*/, const ole::Variant& Value) {
    if (!DeliverPosted() || !FForm || Code != 5) return -1;
    return ApplyRunParams(ole::VarArrayOf({false, Value}));
}

void TDLLBTCtrller::ShowModal(ole::Variant& ModalResult) {
    if (!DeliverPosted() || !FForm) {
        ModalResult = vcl::mrCancel;
        return;
    }
    ModalResult = FForm->ShowModal();
}

void TDLLBTCtrller::FreeForm() {
    if (FForm && !FForm->IsDestroying()) FForm->Free();
}

int32_t TDLLBTCtrller::GetFormInfo(ole::Variant& Info) {
    if (!DeliverPosted() || !FForm) return -1;
    ole::Variant info = ole::VarArrayCreate({0, 3});
    info[0] = FForm->FUserID;
    info[1] = FForm->FCompanyID;
    info[2] = FForm->FProgramID;
    info[3] = FForm->FProgramName;
    Info = std::move(info);
    return 0;
}

bool TDLLBTCtrller::FormFreed() {
    return !DeliverPosted() || FForm == nullptr;
}

void TDLLBTCtrller::HookForm() {
    const auto onShow = rtl::MethodOf<&TDLLBTCtrller::FormShowHook>(this);
    const auto onHide = rtl::MethodOf<&TDLLBTCtrller::FormHideHook>(this);
    const auto onDestroy = rtl::MethodOf<&TDLLBTCtrller::FormDestroyHook>(this);
    if (FForm->OnShow() != onShow) {
        FSavedOnShow = FForm->OnShow();
        FForm->SetOnShow(onShow);
    }
    if (FForm->OnHide() != onHide) {
        FSavedOnHide = FForm->OnHide();
        FForm->SetOnHide(onHide);
    }
    if (FForm->OnDestroy() != onDestroy) {
        FSavedOnDestroy = FForm->OnDestroy();
        FForm->SetOnDestroy(onDestroy);
    }
}

void TDLLBTCtrller::FormShowHook(rtl::TObject* Sender) {
    FSavedOnShow(Sender);
    TDLLBaseController::FormShowHook(Sender);
}

void TDLLBTCtrller::FormHideHook(rtl::TObject* Sender) {
    FSavedOnHide(Sender);
    TDLLBaseController::FormHideHook(Sender);
}

void TDLLBTCtrller::FormDestroyHook(rtl::TObject* Sender) {
    if (!FForm) return;
    RunState = FForm->FRunState;
    RunResult = FForm->FRunResult;
    // The controller lets go of the form before anything else runs: the form's own handler or
    // the shell's notification handler may raise, or free this controller.
    FForm = nullptr;
    const rtl::TNotifyEvent saved = FSavedOnDestroy;
    FSavedOnShow = {};
    FSavedOnHide = {};
    FSavedOnDestroy = {};
    saved(Sender);
    TDLLBaseController::FormDestroyHook(Sender);
}
