// A chain of five form classes in the shape of a batch job's windows (base form, condition form,
// option form, batch form, job form), each declared from its own form file alone.
#pragma once

#include "TfrmTestBase.form.h"
#include "TfrmTestBatch.form.h"
#include "TfrmTestCondition.form.h"
#include "TfrmTestJob.form.h"
#include "TfrmTestOption.form.h"

#include "platform/vcl/Forms.h"

#include <string>

class TfrmTestBase : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmTestBase, vcl::TForm)
    ORVANE_FORM_COMPONENTS(TfrmTestBase)
public:
    using vcl::TForm::TForm;
    void FormCreate(rtl::TObject*);
    virtual void btnOkClick(rtl::TObject*);
    void btnCancelClick(rtl::TObject*);
    std::string Log;
};

class TfrmTestCondition : public TfrmTestBase {
    RTL_DECLARE_CLASS(TfrmTestCondition, TfrmTestBase)
    ORVANE_FORM_COMPONENTS(TfrmTestCondition)
public:
    using TfrmTestBase::TfrmTestBase;
    void edCustomerChange(rtl::TObject*);
};

class TfrmTestOption : public TfrmTestCondition {
    RTL_DECLARE_CLASS(TfrmTestOption, TfrmTestCondition)
    ORVANE_FORM_COMPONENTS(TfrmTestOption)
public:
    using TfrmTestCondition::TfrmTestCondition;
    void chkAllClick(rtl::TObject*);
    void RunByCode(rtl::TObject*);
    const std::string& Mode() const { return FMode; }
    void SetMode(const std::string& mode) { FMode = mode; }

private:
    // Published beyond the form file: the Mode property and RunByCode.
    static void DeclarePublished(rtl::TClassBuilder<TfrmTestOption>& c);
    std::string FMode;
};

class TfrmTestBatch : public TfrmTestOption {
    RTL_DECLARE_CLASS(TfrmTestBatch, TfrmTestOption)
    ORVANE_FORM_COMPONENTS(TfrmTestBatch)
public:
    using TfrmTestOption::TfrmTestOption;
    void btnOkClick(rtl::TObject*) override;
    void edRunAtExit(rtl::TObject*);
};

// The job's own form lives in its module's namespace, as the system's job will.
namespace job {

class TfrmTestJob : public TfrmTestBatch {
    RTL_DECLARE_CLASS(TfrmTestJob, TfrmTestBatch)
    ORVANE_FORM_COMPONENTS(TfrmTestJob)
public:
    using TfrmTestBatch::TfrmTestBatch;
    void btnCloseClick(rtl::TObject*);
    void btnPrintClick(rtl::TObject*);
};

} // namespace job
