// The test job form: a condition form with the job's own steps reduced to what the controller's
// tests need. Unnamed run values name an action: ["submit", job number] and ["cancel"] finish
// the run and close the form, ["mark", job number] records a submission and stays open,
// ["raise"] raises from HostRun. A user id "raise" makes the job's own initialisation raise.
// Against a real work center and report counter: ["services", customer] asks the services
// and answers what they said, ["f2"] presses F2 in the customer edit, ["date"] and ["phrase"]
// use the pickers, ["request", customer] queues the job; each closes the form with its answers
// as the run result (the messages the form collected last). A request that fails leaves the
// form open; ["messages"] closes it with what it collected.
// Its show, hide and destroy handlers report to the shell's work center ("TestLog"), so the
// tests see them in order with the controller's notifications.
#pragma once

#include "TfrmPLGT01.form.h"

#include "framework/BaseGene.h"

class TfrmPLGT01 : public TfrmBaseGene {
    RTL_DECLARE_CLASS(TfrmPLGT01, TfrmBaseGene)
    ORVANE_FORM_COMPONENTS(TfrmPLGT01)
public:
    using TfrmBaseGene::TfrmBaseGene;

    bool InitializeForm(const ole::Variant& Params) override;
    void ServerConnected(midas::TSocketConnection* Connection) override;
    bool ApplyHostValues(const ole::Variant& Values) override;
    bool HostRun(int Mode) override;
    void InitProgramInfo() override;
    bool FillOptionTexts(ole::Variant& Texts, int Base) override;
    bool FillOptionValues(ole::Variant& Values, int Base) override;

    void F2KeyPressed(uint16_t Key, vcl::TWinControl* Control) override;
    void FormShow(rtl::TObject* Sender) override;
    void TestJobHide(rtl::TObject* Sender);
    void TestJobDestroy(rtl::TObject* Sender);

private:
    void Log(const std::string& what);
    ole::Variant AskServices(const std::string& customer);
    ole::Variant Submit();
    ole::Variant FAction;
};
