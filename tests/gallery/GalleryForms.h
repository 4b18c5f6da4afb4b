// The forms of the gallery: the condition-input controls on one form, and the selection panel
// in each of its looks.
#pragma once

#include "TfrmControls.form.h"
#include "TfrmGallery.form.h"
#include "TfrmPanels.form.h"

#include "platform/vcl/Forms.h"

class TfrmGallery : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmGallery, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmGallery)
public:
    using vcl::TForm::TForm;
};

class TfrmPanels : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmPanels, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmPanels)
public:
    using vcl::TForm::TForm;
};

class TfrmControls : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmControls, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmControls)
public:
    using vcl::TForm::TForm;
};
