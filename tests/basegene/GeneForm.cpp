/*
 * Overrides the condition form's hooks for the tests: each step calls the base first, then adds
 * the job's own settings, option entries or a Log record. The Fill switch makes the option texts
 * go wrong on purpose, and AcceptHostValues decides what ApplyHostValues answers.
 */
#include "tests/basegene/GeneForm.h"

#include "platform/midas/SConnect.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

void TfrmWOT001::InitProgramInfo() {
    // The base runs first, so the settings below add to or override what it set.
    TfrmBaseGene::InitProgramInfo();
    FServiceFlags |= 4;
    SetDateFields("edDate");
    SetOptionCount(2);
}

void TfrmWOT001::ServerConnected(midas::TSocketConnection* Connection) {
    TfrmBaseGene::ServerConnected(Connection);
    Connection->SetServerName(ServerName);
}

bool TfrmWOT001::FillOptionTexts(ole::Variant& Texts, int Base) {
    // Raise: the system options land past the end of the array.
    if (!TfrmBaseGene::FillOptionTexts(Texts, Fill == TFill::Raise ? Base + 5 : Base)) return false;
    // ShortArray lowers the upper bound to FOptionCount - 1, which is 1 after SetOptionCount(2),
    // so the write to Texts[2] falls past the end.
    if (Fill == TFill::ShortArray) ole::VarArrayRedim(Texts, FOptionCount - 1);
    Texts[1] = ole::VarArrayOf({ole::Variant("单据日期"), ole::Variant("edDate")});
    if (Fill != TFill::EmptyEntry)
        Texts[2] = ole::VarArrayOf({ole::Variant("代号"), ole::Variant("edCode")});
    else
        Texts[2] = ole::Variant();
    return true;
}

bool TfrmWOT001::FillOptionValues(ole::Variant& Values, int Base) {
    if (!TfrmBaseGene::FillOptionValues(Values, Base)) return false;
    std::string date;
    // The shown date becomes the database form, e.g. "2024/12/31" gives "20241231"; a blank date
    // gives "".
    DisplayToDbDate(edDate->Text(), date);
    Values[1] = date;
    Values[2] = edCode->Text();
    return true;
}

bool TfrmWOT001::ApplyHostValues(const ole::Variant&) {
    Log.push_back("host");
    // Records the call whatever is answered, so a test can see the host values were offered even
    // when they are refused.
    return AcceptHostValues;
}

bool TfrmWOT001::HostRun(int Mode) {
    Log.push_back("run:" + std::to_string(Mode));
    return true;
}

void TfrmWOT001::btnOkClick(rtl::TObject*) {
    Log.push_back("ok");
}

void TfrmWOT001::edDateExit(rtl::TObject*) {
    Log.push_back("exit:edDate");
}
