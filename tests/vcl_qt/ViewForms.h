// The forms the view tests show: a base form and a descendant that adds to it.
#pragma once

#include "TfrmViewBase.form.h"
#include "TfrmViewProbe.form.h"

#include "platform/vcl/Forms.h"

#include <cstdint>
#include <string>

class TfrmViewBase : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmViewBase, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmViewBase)
public:
    using vcl::TForm::TForm;
    void FormKeyDown(rtl::TObject*, uint16_t& key, vcl::TShiftState);
    void btnOkClick(rtl::TObject*);
    void edCustomerExit(rtl::TObject*);
    std::string Log;
};

class TfrmViewProbe : public TfrmViewBase {
    RTL_DECLARE_CLASS(TfrmViewProbe, TfrmViewBase)
    ORVANE_FORM_COMPONENTS(TfrmViewProbe)
public:
    using TfrmViewBase::TfrmViewBase;
    ~TfrmViewProbe() override;
    void FormClose(rtl::TObject*, vcl::TCloseAction& a) { a = vcl::TCloseAction::caFree; }
    bool* Freed = nullptr;
};
