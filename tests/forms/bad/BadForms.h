// Form classes whose form files the build must refuse (compiled only by the refusal test).
#pragma once

#include "TfrmBadHandler.form.h"

#include "platform/vcl/Forms.h"

class TfrmBadHandler : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmBadHandler, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmBadHandler)
public:
    using vcl::TForm::TForm;
    void btnOkClick(rtl::TObject*);
};

class TfrmBadClass : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmBadClass, vcl::TForm)
public:
    using vcl::TForm::TForm;
};
