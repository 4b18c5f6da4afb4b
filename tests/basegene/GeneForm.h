// A job form over the condition form, as the job forms are made: a condition page with a date
// edit, a code edit, a memo, a selection panel, a radio group and a string grid, and switches
// the tests turn to make its option fills go wrong.
#pragma once

#include "TfrmWOT001.form.h"

#include "framework/BaseGene.h"

#include <string>
#include <vector>

class TfrmWOT001 : public TfrmBaseGene {
    RTL_DECLARE_CLASS(TfrmWOT001, TfrmBaseGene)
    ORVANE_FORM_COMPONENTS(TfrmWOT001)
public:
    using TfrmBaseGene::TfrmBaseGene;

    void InitProgramInfo() override;
    void ServerConnected(midas::TSocketConnection* Connection) override;
    bool FillOptionTexts(ole::Variant& Texts, int Base) override;
    bool FillOptionValues(ole::Variant& Values, int Base) override;
    bool ApplyHostValues(const ole::Variant& Values) override;
    bool HostRun(int Mode) override;
    void btnOkClick(rtl::TObject* Sender);
    void edDateExit(rtl::TObject* Sender);

    // What the form did, in order: "ok", "run:3", "exit:edDate", "host".
    std::vector<std::string> Log;
    std::string ServerName = "ReportCounterS.dmReportCounter";
    // The option fills: how they go wrong.
    enum class TFill { Good, ShortArray, EmptyEntry, Raise } Fill = TFill::Good;
    bool AcceptHostValues = true;
};
