// The controller: the whole protocol between the desktop shell and a job plug-in. The shell and
// the plug-in are built apart and both compile against this declaration, so its data fields and
// the order of its virtual operations are a memory layout both sides rely on: add nothing, move
// nothing (docs/plugin.md). Only the controller, Variants, IDispatch objects and exceptions
// derived from std::exception cross the boundary; a shell needs nothing else of the platform.
#pragma once

#include "platform/ole/Variant.h"

#include <cstdint>
#include <string>

namespace rtl {
class TObject;
}

class TDLLBaseController;

// OnNotify: a method pointer, entry point first and object context second, as the shell's
// side has always laid it out. Unassigned (no entry point) means no notifications.
struct TControllerNotifyEvent {
    using Code = void (*)(void* Data, int32_t NotifyCode, TDLLBaseController* Sender);
    Code Func = nullptr;
    void* Data = nullptr;

    bool Assigned() const { return Func != nullptr; }
    void operator()(int32_t notifyCode, TDLLBaseController* sender) const {
        if (Func) Func(Data, notifyCode, sender);
    }
    // Binds a member function void C::M(int32_t, TDLLBaseController*) to object.
    template <auto Member, class C> static TControllerNotifyEvent Bind(C* object) {
        return {[](void* data, int32_t code, TDLLBaseController* sender) {
                    (static_cast<C*>(data)->*Member)(code, sender);
                },
                object};
    }
};

// Notification codes sent through OnNotify.
enum : int32_t {
    ncFormCreated = 0x100,   // Execute created the form
    ncFormShown = 0x110,     // each time the form is shown
    ncFormHidden = 0x120,    // each time the form is hidden
    ncFormDestroyed = 0x130, // the form is gone; RunState and RunResult are filled
    ncExtra = 0x140,         // only when the shell calls NotifyExtra
};

// RunState values.
enum : int32_t { rsNothing = 0, rsSubmitted = 1, rsCancelled = 2 };

// The plug-in's only export: extern "C" TDLLBaseController* GetController(). It returns a new
// controller the shell owns (free it with delete) or raises an error derived from
// std::exception.
inline constexpr const char* kGetControllerExport = "GetController";
using TGetControllerFn = TDLLBaseController* (*)();

class TDLLBaseController {
public:
    TDLLBaseController() = default;
    TDLLBaseController(const TDLLBaseController&) = delete;
    TDLLBaseController& operator=(const TDLLBaseController&) = delete;

    // The destructor takes the first entries of the table, ahead of the operations, where the
    // object model's own destructor stands. Destroying a controller that holds a form frees the
    // form first (ncFormDestroyed is sent), then the fields.
    virtual ~TDLLBaseController() = default;

    // ---- the table of operations, in its fixed order ----
    // Abstract here, implemented by the plug-in's controller:
    virtual void GetVersion(std::u16string& Version) = 0; // no form: left unchanged
    virtual int32_t GetVisible() = 0;                     // 0 or -1; no form: 0
    virtual void SetVisible(int16_t Value) = 0;           // non-zero shows; no form: nothing
    virtual uintptr_t GetHandle() = 0;                    // creates the window; no form: 0
    // Creates the form when there is none, initialises it with the host parameter array:
    // 0 accepted, -1 refused.
    virtual int32_t Execute(const ole::Variant& Params) = 0;
    // Run parameters for the form: 0 applied; -1 without a form, for Null or a non-array, or
    // when applying them failed.
    virtual int32_t SetRunParams(const ole::Variant& Params) = 0;
    // Code 5: SetRunParams([false, Value]); any other code -1. Reserved is not read.
    virtual int32_t Command(int32_t Code, int32_t Reserved, const ole::Variant& Value) = 0;
    virtual void ShowModal(ole::Variant& ModalResult) = 0; // no form: 2 (cancelled)
    virtual void FreeForm() = 0;
    // Info := [user id, company id, program id, program name]; 0. No form: -1, Info unchanged.
    virtual int32_t GetFormInfo(ole::Variant& Info) = 0;
    virtual bool FormFreed() = 0;
    // Implemented here, inline: with no function defined out of line the table and the type
    // information are emitted wherever they are needed, so a shell built apart has them too
    // (a sanitizer's type checks read them).
    virtual void FormCreated() { Notify(ncFormCreated); }
    virtual void FormShowHook(rtl::TObject* /*Sender*/) { Notify(ncFormShown); }
    virtual void FormHideHook(rtl::TObject* /*Sender*/) { Notify(ncFormHidden); }
    virtual void FormDestroyHook(rtl::TObject* /*Sender*/) { Notify(ncFormDestroyed); }
    virtual void NotifyExtra() { Notify(ncExtra); }
    virtual void Notify(int32_t Code) { OnNotify(Code, this); } // when OnNotify is assigned
    virtual void Reserved() {}

    // ---- fields, in their fixed order ----
    ole::Variant WorkCenter;         // written by the shell before Execute: its manager object
    int32_t RunState = rsNothing;    // written when the form is destroyed
    ole::Variant RunResult;          // the job number of the last submission
    TControllerNotifyEvent OnNotify; // written by the shell
};
