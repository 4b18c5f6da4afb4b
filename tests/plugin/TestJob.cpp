#include "tests/plugin/TestJob.h"

#include "platform/midas/SConnect.h"
#include "platform/rtl/SysUtils.h"

bool TfrmPLGT01::InitializeForm(const ole::Variant& Params) {
    const bool accepted = TfrmBaseGene::InitializeForm(Params);
    if (FUserID == "raise") throw rtl::Exception("PLGT01: the job's parameters could not be read");
    return accepted;
}

void TfrmPLGT01::ServerConnected(midas::TSocketConnection* Connection) {
    TfrmBaseGene::ServerConnected(Connection);
    Connection->SetServerName("ReportCounterS.dmReportCounter");
}

bool TfrmPLGT01::ApplyHostValues(const ole::Variant& Values) {
    if (!Values.IsArray() || ole::VarArrayLength(Values) < 1) return false;
    FAction = Values;
    return true;
}

bool TfrmPLGT01::HostRun(int Mode) {
    Log("run " + std::to_string(Mode));
    const int low = ole::VarArrayLowBound(FAction, 1);
    const std::string action = ole::VarToStr(FAction[low]);
    if (action == "raise") throw rtl::Exception("PLGT01: the run failed");
    if (action == "submit" || action == "mark") {
        FRunState = 1;
        FRunResult = FAction[low + 1];
    } else if (action == "cancel") {
        FRunState = 2;
    }
    if (action != "mark") Close();
    return true;
}

void TfrmPLGT01::FormShow(rtl::TObject* Sender) {
    TfrmBaseGene::FormShow(Sender);
    Log("show");
}

void TfrmPLGT01::TestJobHide(rtl::TObject*) {
    Log("hide");
}

void TfrmPLGT01::TestJobDestroy(rtl::TObject*) {
    Log("destroy");
}

void TfrmPLGT01::Log(const std::string& what) {
    try {
        if (auto wc = FWorkCenter.AsDispatch()) FWorkCenter.Invoke("TestLog", {what});
    } catch (const std::exception&) {
        // A work center without the test's log member.
    }
}
