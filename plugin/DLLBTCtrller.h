// The batch-job controller a job plug-in hands the shell: it owns at most one job form, made from
// the class reference frmBaseBatchClass, and drives it through the form's contract members.
#pragma once

#include "plugin/DLLBaseCtrller.h"

#include "platform/rtl/Classes.h"

#include <type_traits>

class TfrmBaseGene;

// The job form's class, a TfrmBaseGene descendant; the library's main source sets it with
// SetBatchFormClass<TfrmX>() while the library initialises.
extern const rtl::TClassInfo* frmBaseBatchClass;

template <class F> const rtl::TClassInfo* SetBatchFormClass() {
    static_assert(std::is_base_of_v<TfrmBaseGene, F>, "a job form derives from TfrmBaseGene");
    frmBaseBatchClass = &F::StaticClassInfo();
    return frmBaseBatchClass;
}

// Also an rtl::TObject, so that its hooks bind to the form's events as method pointers.
class TDLLBTCtrller : public TDLLBaseController, public rtl::TObject {
public:
    TDLLBTCtrller() = default;
    ~TDLLBTCtrller() override;

    void GetVersion(std::u16string& Version) override;
    int32_t GetVisible() override;
    void SetVisible(int16_t Value) override;
    uintptr_t GetHandle() override;
    int32_t Execute(const ole::Variant& Params) override;
    int32_t SetRunParams(const ole::Variant& Params) override;
    int32_t Command(int32_t Code, int32_t Reserved, const ole::Variant& Value) override;
    void ShowModal(ole::Variant& ModalResult) override;
    void FreeForm() override;
    int32_t GetFormInfo(ole::Variant& Info) override;
    bool FormFreed() override;
    void FormShowHook(rtl::TObject* Sender) override;
    void FormHideHook(rtl::TObject* Sender) override;
    void FormDestroyHook(rtl::TObject* Sender) override;

    TfrmBaseGene* Form() const { return FForm; }

private:
    // Installs the hooks on the form's OnShow, OnHide and OnDestroy, keeping the form's own
    // handlers; a hook already installed is left alone (never saved as the form's own).
    void HookForm();
    // What the shell's message loop does between two calls when there is no Qt event loop:
    // delivers the plug-in's posted messages (a form's posted close request, for one). False
    // when a notification handler freed this controller meanwhile: the caller touches nothing.
    [[nodiscard]] bool DeliverPosted();
    int32_t ApplyRunParams(const ole::Variant& Params);

    TfrmBaseGene* FForm = nullptr;
    rtl::TNotifyEvent FSavedOnShow;
    rtl::TNotifyEvent FSavedOnHide;
    rtl::TNotifyEvent FSavedOnDestroy;
    bool* FAlive = nullptr; // cleared by the destructor while DeliverPosted runs
};
