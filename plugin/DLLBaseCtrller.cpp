/*
 * Out-of-line bodies of the base controller's hooks: each maps a form event to its nc code and
 * hands it to Notify, which calls OnNotify with this controller as sender.
 */
#include "plugin/DLLBaseCtrller.h"

TDLLBaseController::~TDLLBaseController() = default;

void TDLLBaseController::FormCreated() {
    Notify(ncFormCreated);
}

void TDLLBaseController::FormShowHook(rtl::TObject* /*Sender*/) {
    Notify(ncFormShown);
}

void TDLLBaseController::FormHideHook(rtl::TObject* /*Sender*/) {
    Notify(ncFormHidden);
}

void TDLLBaseController::FormDestroyHook(rtl::TObject* /*Sender*/) {
    Notify(ncFormDestroyed);
}

void TDLLBaseController::NotifyExtra() {
    Notify(ncExtra);
}

// OnNotify's call does nothing when no entry point is assigned.
void TDLLBaseController::Notify(int32_t Code) {
    OnNotify(Code, this);
}

void TDLLBaseController::Reserved() {}
