/*
 * Implements the test job form's overrides of TfrmBaseGene; most of them call the base first and
 * then add the test's behaviour. ApplyHostValues stores the unnamed run values in FAction. HostRun
 * reads the action name from the first element of FAction and either dispatches to AskServices,
 * the pickers or Submit, or sets FRunState and FRunResult itself. Actions that finish the run
 * close the form. Log reports the show, hide, destroy and run steps to the work center's TestLog
 * and swallows any exception. Submit reshapes the first item of the condition data into a 1..12
 * environment array before sending it to the application server's Request.
 */
#include "tests/plugin/TestJob.h"

#include "platform/midas/SConnect.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"

bool TfrmPLGT01::InitializeForm(const ole::Variant& Params) {
    const bool accepted = TfrmBaseGene::InitializeForm(Params);
    // The base runs first so that FUserID is read from Params; the user "raise" then throws even
    // when the base accepted.
    if (FUserID == "raise") throw rtl::Exception("PLGT01: the job's parameters could not be read");
    return accepted;
}

void TfrmPLGT01::ServerConnected(midas::TSocketConnection* Connection) {
    TfrmBaseGene::ServerConnected(Connection);
    Connection->SetServerName("ReportCounterS.dmReportCounter");
}

bool TfrmPLGT01::ApplyHostValues(const ole::Variant& Values) {
    // A non-array or an empty array is refused, and the previous FAction is kept.
    if (!Values.IsArray() || ole::VarArrayLength(Values) < 1) return false;
    FAction = Values;
    return true;
}

bool TfrmPLGT01::HostRun(int Mode) {
    Log("run " + std::to_string(Mode));
    // FAction may start at any low bound, so the action name sits at low and its argument at low +
    // 1.
    const int low = ole::VarArrayLowBound(FAction, 1);
    const std::string action = ole::VarToStr(FAction[low]);
    if (action == "raise") throw rtl::Exception("PLGT01: the run failed");
    // The services of a real work center and report counter; the answers and the messages the
    // form collected are the run result.
    const auto finish = [&](ole::Variant answers, int state) {
        FRunState = state;
        // The run result is a pair [answers, collected message text]. finish returns true, so
        // HostRun reports success after closing the form.
        FRunResult = ole::VarArrayOf({answers, ole::Variant(FMsgText)});
        Close();
        return true;
    };
    if (action == "services") return finish(AskServices(ole::VarToStr(FAction[low + 1])), 0);
    if (action == "f2") {
        F2KeyPressed(vcl::VK_F2, edCustomer);
        return finish(ole::Variant(edCustomer->Text()), 0);
    }
    if (action == "date") {
        std::string day;
        PickDate("20261115", day);
        return finish(ole::Variant(day), 0);
    }
    if (action == "phrase") {
        SelectPhrase(edCustomer);
        return finish(ole::Variant(edCustomer->Text()), 0);
    }
    if (action == "request") {
        edCustomer->SetText(ole::VarToStr(FAction[low + 1]));
        const ole::Variant job = Submit();
        if (!job.IsEmpty()) return finish(job, 1);
        // An Empty job means BuildConditionData or the server refused; the reason has already been
        // added to the form's messages.
        return true; // refused or failed: the form stays for the user, the reason in its messages
    }
    if (action == "messages") {
        return finish(ole::Variant(), 0);
    }
    // "mark" sets the state and result but skips Close below. "cancel" sets state 2 and leaves
    // RunResult untouched. An unrecognised action only closes the form.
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
        // Logging is skipped when the work center holds no dispatch interface.
        if (auto wc = FWorkCenter.AsDispatch()) FWorkCenter.Invoke("TestLog", {what});
    } catch (const std::exception&) {
        // A work center without the test's log member.
    }
}

void TfrmPLGT01::InitProgramInfo() {
    TfrmBaseGene::InitProgramInfo();
    // ORed in, so the flags set by the base stay.
    FServiceFlags |= 4; // the lookup service and the pickers
    SetOptionCount(1);
}

bool TfrmPLGT01::FillOptionTexts(ole::Variant& Texts, int Base) {
    if (!TfrmBaseGene::FillOptionTexts(Texts, Base)) return false;
    // Element 1 gets a [caption, control name] pair for the edit.
    Texts[1] = ole::VarArrayOf({ole::Variant("客户编号"), ole::Variant("edCustomer")});
    return true;
}

bool TfrmPLGT01::FillOptionValues(ole::Variant& Values, int Base) {
    if (!TfrmBaseGene::FillOptionValues(Values, Base)) return false;
    // The value at the same index is the edit's current text.
    Values[1] = edCustomer->Text();
    return true;
}

void TfrmPLGT01::F2KeyPressed(uint16_t Key, vcl::TWinControl* Control) {
    if (Control != edCustomer) return TfrmBaseGene::F2KeyPressed(Key, Control);
    ole::Variant rows;
    // The lookup is seeded with the text currently in the edit.
    F2Lookup("COPMA", "01", rows, false, edCustomer->Text(), ole::VarArrayOf({}));
    // The chosen rows (one for a single choice), each with the code at element 0.
    if (ole::VarIsArray(rows) && ole::VarArrayLength(rows) > 0)
        edCustomer->SetText(ole::VarToStr(rows[ole::VarArrayLowBound(rows, 1)][0]));
}

ole::Variant TfrmPLGT01::AskServices(const std::string& customer) {
    ole::Variant rows, active, exists, any;
    CallServer("SimpleSQL",
               ole::VarArrayOf({ole::Variant("SELECT MA001, MA002 FROM $$COPMA WHERE MA001 = '" +
                                             customer + "'"),
                                ole::Variant("MA001,MA002"), ole::Variant(""), ole::Variant("N")}),
               rows);
    std::string company, dateType, message;
    GetSysParam("KTR002", company);
    GetSysParam("Sys001", dateType);
    GetMessageText("W", "200287", message);
    const bool trades =
        QueryTable("COPMA", "02", false, active, ole::VarArrayOf({ole::Variant(customer)}));
    const bool known =
        CheckCodeValue("COPMA", "13", "W", 0, exists, ole::VarArrayOf({ole::Variant(customer)}));
    // Answers in a fixed order: rows, company, date type, message, trades flag, known flag.
    return ole::VarArrayOf({rows, ole::Variant(company), ole::Variant(dateType),
                            ole::Variant(message), ole::Variant(trades), ole::Variant(known)});
}

ole::Variant TfrmPLGT01::Submit() {
    // The condition data as a job form hands it over: the environment's run mode (queue),
    // submission time and no notice follow the form's own nine items.
    if (!BuildConditionData()) return ole::Variant();
    // A copy, so FConditionData itself keeps its original first item.
    ole::Variant data = FConditionData;
    ole::Variant env = ole::VarArrayCreate({1, 12});
    // Items 1..9 of the first element are copied across (its item 0 is skipped), and 10..12 are
    // appended after them.
    for (int i = 1; i <= 9; ++i)
        env[i] = data[0][i];
    env[10] = 0;
    env[11] = ole::Variant::FromDate(rtl::Now());
    env[12] = "N";
    data[0] = env;
    try {
        // Request answers either a job number or "ERROR". On "ERROR" the text from ErrorDescript
        // is added, and an exception's text is added the same way; both paths return Empty.
        const std::string job = ole::VarToStr(FAppServer.Invoke("Request", {data}));
        if (job != "ERROR") return ole::Variant(job);
        AddErrorText("Request: " + ole::VarToStr(FAppServer.Invoke("ErrorDescript", {})));
    } catch (const std::exception& e) {
        AddErrorText(std::string("Request: ") + e.what());
    }
    return ole::Variant();
}
