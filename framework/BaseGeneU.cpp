// The condition form's outside world and field rules: the work center's services, the
// application server, messages by code, the job's server library run in this process, date
// fields and required fields.
#include "framework/BaseGene.h"

#include "components/ExtPage.h"
#include "components/KtSpin.h"
#include "components/SelectPnl.h"
#include "services/CompProps.h"
#include "services/LibStrs.h"
#include "services/OrvaneINI.h"
// The job libraries' export: one interface shared by every caller, header only.
#include "suite/reportcounter/SvrController.h"

#include "platform/midas/SConnect.h"
#include "platform/ole/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/DynLib.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdio>

using components::TSelectPanel;
using ole::Variant;

namespace {

// Process-wide hook that RunServerLocally consults before loading a job library; while it is null,
// a library file only has to exist.
TNewFileCheck gNewFileCheck = nullptr;

// A null object is never an instance, so callers can pass an owner or sender without testing it
// first.
bool IsA(const rtl::TObject* o, const rtl::TClassInfo& c) {
    return o && o->InheritsFrom(c);
}

// True only for a dispatch variant holding a live interface; every late-bound call on the counter,
// validator or lookup window is guarded by it, so a service that failed to load makes those calls
// quietly do nothing.
bool HasObject(const Variant& v) {
    return v.BaseType() == ole::varDispatch && v.AsDispatch() != nullptr;
}

// Gives -1 for anything that is not an array, so a bounds test against it fails for every index
// from zero up.
int HighBound(const Variant& v) {
    return ole::VarIsArray(v) ? ole::VarArrayHighBound(v, 1) : -1;
}

// Keeps empty fields and always returns at least one part: "a;;b" gives {"a","","b"}, "a;" gives
// {"a",""} and "" gives {""}, so callers may read element 0 without a size check.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// A panel counts as a range when its style is sp_Range, or sp_UserChoice with UserChoice set;
// otherwise it works as a list of picked items.
bool PanelInRange(const TSelectPanel* p) {
    return p->Style() == components::TSelectStyle::sp_Range ||
           (p->Style() == components::TSelectStyle::sp_UserChoice && p->UserChoice());
}

// Fills the "%s" places of a message text in order ("%%" is a percent sign, "%n:s" takes the
// n-th argument). False for more places than arguments or any other format.
bool FormatText(const std::string& text, const std::vector<std::string>& args, std::string& out) {
    // Worked example with args {"A","B"}: "%s to %s" gives "A to B", "%1:s then %0:s" gives "B
    // then A", and "%1:s %s" fails because the second place asks for index 2.
    out.clear();
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A lone '%' at the very end of the text is a format error.
        if (++i >= text.size()) return false;
        if (text[i] == '%') {
            out += '%';
            continue;
        }
        // Without an explicit index the place takes the argument after the last one used.
        size_t index = next;
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t n = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                n = n * 10 + size_t(text[i++] - '0');
            if (i >= text.size() || text[i] != ':') return false;
            ++i;
            index = n;
        }
        if (i >= text.size() || (text[i] != 's' && text[i] != 'S')) return false;
        if (index >= args.size()) return false;
        out += args[index];
        // After "%n:s" numbering continues from n, as in the usual Delphi Format rules.
        next = index + 1;
    }
    return true;
}

} // namespace

// Installed once by the host; the pointer is held for the whole process, not per form.
void SetNewFileCheck(TNewFileCheck check) {
    gNewFileCheck = check;
}

TNewFileCheck NewFileCheck() {
    return gNewFileCheck;
}

// ---- the socket and the application server ---------------------------------------------------

bool TfrmBaseGene::ConnectMainMidas(midas::TSocketConnection* Connection,
                                    midas::TSimpleObjectBroker*) {
    // The socket is always dropped first, so a failure below leaves it disconnected rather than
    // half set up.
    try {
        Connection->SetConnected(false);
        // Error codes still pending from earlier steps are shown and block the connect; the second
        // parameter is never read.
        if (!FMsgCodes.empty()) {
            ShowCodeMessage(FMsgCodes);
            return false;
        }
        TOrvaneIniC ini;
        const Variant& servers = ini.Servers;
        if (ole::VarIsArray(servers)) {
            // The servers setting is a two-dimensional array: in the first column, the lowest row
            // holds the address and the next row the port. Any other shape leaves the connection's
            // own address and port untouched and still returns true.
            if (ole::VarArrayDimCount(servers) == 2 && ole::VarArrayLength(servers, 2) > 0) {
                const int c = ole::VarArrayLowBound(servers, 2);
                const int r = ole::VarArrayLowBound(servers, 1);
                Connection->SetAddress(ole::VarToStr(servers.At({r, c})));
                Connection->SetObjectBroker(nullptr); // an explicit address needs no broker
                // A port that is not a number falls back on the socket's default port.
                Connection->SetPort(rtl::StrToIntDef(ole::VarToStr(servers.At({r + 1, c})),
                                                     midas::TSocketConnection::DefaultPort));
            }
        }
        return true;
    } catch (const std::exception& e) {
        AddErrorText(e.what());
        return false;
    }
}

// Returns false only when creating or connecting throws; a socket that stays disconnected still
// returns true but leaves FAppServer empty.
bool TfrmBaseGene::ConnectAppServer() {
    try {
        // The old server reference is dropped before anything else, so a failed reconnect never
        // leaves a stale one behind.
        FAppServer = Variant();
        if (MainMidas->Connected()) MainMidas->SetConnected(false);
        if (MainMidas->Address() == "127.0.0.1") {
            // The server module runs inside this process: no socket at all.
            Variant server = ole::CreateOleObject(MainMidas->ServerName());
            MainMidas->SetAppServer(server);
            FAppServer = server;
            FLocalServer = true;
        } else {
            MainMidas->SetConnected(true);
            // The server object is read only after the connect is confirmed.
            if (MainMidas->Connected()) FAppServer = MainMidas->AppServer();
        }
        return true;
    } catch (const std::exception& e) {
        AddErrorText(e.what());
        return false;
    }
}

// ---- the work center's services ---------------------------------------------------------------

void TfrmBaseGene::CreateServiceObjects() {
    // A library module skips creation here and goes on with whatever FWorkCenter already holds; an
    // empty one makes the Get calls below throw into their own handlers.
    if (!IsLibraryModule()) {
        try {
            FWorkCenter = ole::CreateOleObject("RanvelWorkCenter.Manager");
        } catch (const std::exception& e) {
            FWorkCenter = Variant();
            AddErrorText(e.what());
        }
    }
    // The counter must be in place before GetSysParam: the call with an empty name fills the
    // parameter cache from it, and only then can the company name be read from that cache.
    try {
        FCounter = FWorkCenter.Get("Com_Counter");
        std::string ignored;
        GetSysParam("", ignored);
        GetSysParam("KTR002", FCompanyName);
    } catch (const std::exception& e) {
        FCounter = Variant();
        AddErrorText(e.what());
    }
    // Each service has its own try block, so a missing validator leaves the counter usable and the
    // other way round.
    try {
        FValidator = FWorkCenter.Get("Com_Validator");
    } catch (const std::exception& e) {
        FValidator = Variant();
        AddErrorText(e.what());
    }
}

void TfrmBaseGene::CreateLookupService() {
    // The lookup window is created only when the bit with value 4 is set in FServiceFlags;
    // otherwise FF2Window stays empty and F2Lookup, PickDate and SelectPhrase return at once.
    if (!(FServiceFlags & 4)) return;
    try {
        FF2Window = FWorkCenter.Get("Com_F2Window");
    } catch (const std::exception& e) {
        FF2Window = Variant();
        AddErrorText(e.what());
    }
}

void TfrmBaseGene::GetSysParam(const std::string& Name, std::string& Value) {
    Value.clear();
    // An empty name means load: GetSysInfo returns a two-dimensional array whose first row holds
    // names and next row values, one column per parameter, and these are merged into the
    // FSysParams list. Without a counter the cache is left as it was.
    if (Name.empty()) {
        if (!HasObject(FCounter)) return;
        const Variant info = FCounter.Invoke("GetSysInfo", {Variant(FCompanyID)});
        if (!FSysParams) FSysParams = std::make_unique<rtl::TStringList>();
        if (ole::VarIsArray(info) && ole::VarArrayDimCount(info) == 2) {
            const int r = ole::VarArrayLowBound(info, 1);
            for (int i = ole::VarArrayLowBound(info, 2); i <= ole::VarArrayHighBound(info, 2); ++i)
                FSysParams->SetValue(ole::VarToStr(info.At({r, i})),
                                     ole::VarToStr(info.At({r + 1, i})));
        }
        return;
    }
    try {
        // Lookups read only the cached list, so parameters reflect the last empty-name load, not
        // the server's current state.
        if (FSysParams) Value = FSysParams->Values(Name);
    } catch (const std::exception&) {
        Value.clear();
    }
    // A name missing from the cache gets a built-in text only for SYS007 to SYS010, matched
    // case-insensitively: code page 437 gets the English names, any other the Chinese ones. Every
    // other missing name returns empty, and these built-in texts skip the conversion below.
    if (Value.empty()) {
        const std::string upper = rtl::UpperCase(Name);
        static const char* chinese[] = {"商品分类方式一", "商品分类方式二", "商品分类方式三",
                                        "商品分类方式四"};
        static const char* english[] = {"Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.4"};
        static const char* names[] = {"SYS007", "SYS008", "SYS009", "SYS010"};
        for (int i = 0; i < 4; ++i)
            if (upper == names[i]) Value = UICodePage() == "437" ? english[i] : chinese[i];
        return;
    }
    // Only values actually found in the cache pass through the server-text converter.
    if (Converted()) {
        Variant v;
        FromServerText(Variant(Value), v);
        Value = ole::VarToStr(v);
    }
}

void TfrmBaseGene::GetMessageText(const std::string& Type, const std::string& ID,
                                  std::string& Text) {
    Variant v;
    if (!HasObject(FCounter)) {
        // Without a counter the message is a fixed text naming the type and ID, so callers always
        // get something to show.
        v = Variant("Can not Get Message\rType= " + Type + ", ID= " + ID + " ");
    } else {
        try {
            v = FCounter.Invoke("GetMessage", {Variant(Type), Variant(ID)});
        } catch (const std::exception& e) {
            // A counter that fails in the middle of a call is as good as none.
            v = Variant("Can not Get Message\rType= " + Type + ", ID= " + ID + " \r" + e.what());
        }
    }
    Variant out;
    // Server and fallback texts alike go through the same conversion before display.
    FromServerText(v, out);
    Text = ole::VarToStr(out);
}

// ---- messages ---------------------------------------------------------------------------------

namespace {

vcl::TMsgDlgType CodeDialogType(const std::string& letter) {
    if (letter == "C" || letter == "D" || letter == "W") return vcl::TMsgDlgType::mtWarning;
    if (letter == "E") return vcl::TMsgDlgType::mtError;
    if (letter == "I") return vcl::TMsgDlgType::mtInformation;
    if (letter == "Q") return vcl::TMsgDlgType::mtConfirmation;
    return vcl::TMsgDlgType::mtCustom;
}

// Default buttons when the caller gives none: C, W and Q offer OK and Cancel, D offers Yes, No and
// Cancel, and every other letter only OK.
vcl::TMsgDlgButtons CodeButtons(const std::string& letter) {
    using B = vcl::TMsgDlgBtn;
    if (letter == "C" || letter == "W" || letter == "Q") return {B::mbOK, B::mbCancel};
    if (letter == "D") return {B::mbYes, B::mbNo, B::mbCancel};
    return {B::mbOK};
}

} // namespace

void TfrmBaseGene::ShowCodeMessage(const std::string& Code) {
    // While Cancel has focus no message is recorded or shown, so leaving a form never piles up
    // errors.
    if (btnCancel && ActiveControl() == btnCancel) return;
    // An empty code is the reset: it clears both the code log and the text log.
    if (Code.empty()) {
        FMsgCodes.clear();
        FMsgText.clear();
        return;
    }
    // The code is logged before anything else; ConnectMainMidas refuses to connect while this log
    // holds anything.
    FMsgCodes += Code + "; ";
    // The code reads "type;number;arg;arg...". Example "E;000005": type E, number "000005", which
    // parses as 5 so the message is shown as an error dialog. With "E;-1" the number is not
    // positive, so the first character is dropped, text "1" is looked up, and the message is only
    // logged, never shown.
    std::vector<std::string> parts = Split(Code, ';');
    const std::string type = parts[0];
    std::string number = parts.size() > 1 ? parts[1] : std::string();
    const bool positive = rtl::StrToIntDef(rtl::Trim(number), 0) > 0;
    std::vector<std::string> args(parts.begin() + std::min<size_t>(2, parts.size()), parts.end());
    // At least one argument, at most ten; the copy padded to ten lets a text with up to ten places
    // fill the unused ones with empty strings.
    if (args.empty()) args.emplace_back();
    if (args.size() > 10) args.resize(10);
    std::vector<std::string> ten = args;
    ten.resize(10);
    if (!positive && !number.empty()) number.erase(0, 1);

    std::string raw, text;
    GetMessageText(type, number, raw);
    // When the text cannot be filled, it is shown raw with each given argument appended and
    // followed by ';', so no detail is lost.
    if (!FormatText(raw, ten, text)) {
        text = raw + "\r";
        for (const std::string& a : args)
            text += a + ";";
    }
    // Each distinct text is kept once in FMsgText, separated by "; ".
    if (FMsgText.find(text) == std::string::npos) FMsgText += text + "; ";
    if (positive) ShowMessageDialog(text, CodeDialogType(type), {vcl::TMsgDlgBtn::mbOK});
}

// Logs a free-text error under code "E;-1", which ShowCodeMessage treats as logged-only; blank
// text clears both logs just as an empty code does.
void TfrmBaseGene::AddErrorText(const std::string& Text) {
    if (btnCancel && ActiveControl() == btnCancel) return;
    const std::string text = rtl::Trim(Text);
    if (text.empty()) {
        FMsgCodes.clear();
        FMsgText.clear();
        return;
    }
    FMsgCodes += "E;-1; ";
    if (FMsgText.find(text) == std::string::npos) FMsgText += text + "; ";
}

int TfrmBaseGene::ShowMessageByCode(const std::string& Type, const std::string& ID,
                                    vcl::TMsgDlgButtons Buttons, int ArgHigh,
                                    const std::vector<Variant>& Args) {
    std::string raw, text;
    GetMessageText(Type, ID, raw);
    std::vector<std::string> args;
    // Only the first ArgHigh + 1 values are used, capped by the vector's size; ArgHigh of -1 means
    // none. Unlike ShowCodeMessage there is no padding, so a text with more places than arguments
    // falls back to raw text plus arguments.
    for (int i = 0; i <= ArgHigh && size_t(i) < Args.size(); ++i)
        args.push_back(ole::VarToStr(Args[size_t(i)]));
    if (!FormatText(raw, args, text)) {
        text = raw + "\r";
        for (const std::string& a : args)
            text += a + ";";
    }
    // An empty button set picks the default for the type letter from CodeButtons.
    return ShowMessageDialog(text, CodeDialogType(Type),
                             Buttons.Empty() ? CodeButtons(Type) : Buttons);
}

int TfrmBaseGene::ShowMessageDialog(const std::string& Text, vcl::TMsgDlgType DlgType,
                                    vcl::TMsgDlgButtons Buttons) {
    const bool error = DlgType == vcl::TMsgDlgType::mtError;
    // While a page is changing, every dialog except an error is dropped and 0 is returned, which
    // matches none of the mr results.
    if (FPageChanging && !error) return 0;
    // An unattended run shows nothing and takes the dialog's default answer.
    if (!FInteractive) {
        // The first button marked as default decides the answer; if none is marked the result is
        // mrOk.
        for (const vcl::TMsgDlgButtonChoice& b : vcl::MessageDlgButtons(Buttons))
            if (b.Default) return b.Button.ModalResult;
        return vcl::mrOk;
    }
    vcl::TMessageForm* dlg = vcl::CreateMessageDialog(Text, DlgType, Buttons);
    int result = vcl::mrNone;
    try {
        dlg->SetCaption(Caption());
        // Outside code page 437, each standard button found on the dialog gets a translated
        // caption, converted through ToDisplayText like any other screen text.
        if (UICodePage() != "437") {
            static const std::pair<const char*, const char*> captions[] = {
                {"Yes", "是(&Y)"},        {"No", "否(&N)"},      {"OK", "确定"},
                {"Cancel", "取消"},       {"Abort", "中断(&A)"}, {"Retry", "重试(&R)"},
                {"Ignore", "忽略(&I)"},   {"All", "全部(&A)"},   {"NoToAll", "全否(&o)"},
                {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"}};
            for (const auto& [name, caption] : captions)
                if (vcl::TComponent* b = dlg->FindComponent(name)) {
                    Variant shown;
                    ToDisplayText(Variant(caption), shown);
                    SetStrProperty(b, "Caption", ole::VarToStr(shown));
                }
        }
        const uint8_t mode = UIConvertMode();
        dlg->Font()->SetName("SimSun");
        // The charset is chosen by UIConvertMode: 136 for modes 2 and 3, 134 for all others.
        dlg->Font()->SetCharset(mode == 2 || mode == 3 ? 136 : 134);
        result = dlg->Execute();
    } catch (...) {
        // The dialog is freed on both the exception path and the normal path before anything else
        // runs.
        dlg->Free();
        throw;
    }
    dlg->Free();
    // After the dialog closes, a left-button-up is posted to the focused control, but only when
    // that control has a window handle.
    if (vcl::TWinControl* active = ActiveControl(); active && active->HandleAllocated())
        vcl::PostMessage(active->Handle(), vcl::WM_LBUTTONUP);
    // Only after an error does focus go back to the last focused control, and never when that
    // control is the form itself.
    if (error && FLastFocused && FLastFocused != this && FLastFocused->CanFocus())
        FLastFocused->SetFocus();
    return result;
}

// ---- calls ------------------------------------------------------------------------------------

void TfrmBaseGene::CallServer(const std::string& Name, const Variant& Params, Variant& Result) {
    // The result is cleared first, so a missing counter or a failed call both leave it empty.
    Result = Variant();
    if (!HasObject(FCounter)) return;
    // A server that fails in the middle of the call leaves no answer and a logged reason.
    try {
        // The counter receives the name in upper case, the caller's parameters, and a two-item
        // array of company ID and company database.
        Result = FCounter.Invoke("GetCounter",
                                 {Variant(rtl::UpperCase(Name)), Params,
                                  ole::VarArrayOf({Variant(FCompanyID), Variant(FCompanyDB)})});
    } catch (const std::exception& e) {
        // The logged error is prefixed with the upper-cased call name, so the failing service can
        // be told apart in the message log.
        AddErrorText(rtl::UpperCase(Name) + ": " + e.what());
        Result = Variant();
        return;
    }
    if (Converted()) {
        Variant out;
        FromServerText(Result, out);
        Result = out;
    }
}

bool TfrmBaseGene::QueryTable(const std::string& Table, const std::string& Kind, bool Query,
                              Variant& Result, const Variant& Params) {
    try {
        // Parameters are converted to database text before the validator check, so a missing
        // validator still returns false without calling anything.
        const Variant params = KtConverter ? KtConverter->ToDBText(Params) : Params;
        if (!HasObject(FValidator)) return false;
        // The settings are applied before every query; failures here are ignored on purpose.
        try {
            FValidator.Set("ProductID", Variant(FProductID));
            FValidator.Set("BaseLimited", Variant(FBaseLimited));
        } catch (const std::exception&) {
            // A validator without these settings still answers queries.
        }
        Variant rows;
        // Query true calls QueryData, otherwise CheckValue; rows come back through the
        // by-reference fifth argument, and the call's own boolean, not the rows, decides the
        // return value.
        const bool found = FValidator
                               .Invoke(Query ? "QueryData" : "CheckValue",
                                       {Variant(Table), Variant(Kind), Variant(FCompanyDB), params,
                                        Variant::ByRef(&rows)})
                               .AsBoolean();
        if (Converted())
            FromServerText(rows, Result);
        else
            Result = rows;
        return found;
    } catch (const std::exception& e) {
        AddErrorText(Table + "/" + Kind + ": " + e.what());
        return false;
    }
}

bool TfrmBaseGene::CheckCodeValue(const std::string& Table, const std::string& Kind,
                                  const std::string& Type, int Index, Variant& Result,
                                  const Variant& Params) {
    // With Cancel focused, or with empty, null or zero-length parameters, the check passes without
    // asking the server and Result is left untouched.
    if (btnCancel && ActiveControl() == btnCancel) return true;
    if (Params.IsEmpty() || Params.IsNull() ||
        (ole::VarIsArray(Params) && ole::VarArrayLength(Params) == 0))
        return true;
    Variant rows;
    // Index -2 selects QueryData; every other index uses CheckValue.
    if (!QueryTable(Table, Kind, Index == -2, rows, Params)) {
        std::string notFound;
        // The not-found text becomes the argument of the shown message: type E shows error 000001,
        // W shows warning 000004, and any other type fails silently.
        GetMessageText("I", "000008", notFound);
        if (Type == "E")
            ShowCodeMessage("E;000001;" + notFound);
        else if (Type == "W")
            ShowCodeMessage("W;000004;" + notFound);
        return false;
    }
    // A one-dimensional answer with Index inside its bounds yields that single element. Example:
    // rows {a,b,c} based at 0 with Index 1 gives b, while Index -1 or -2 gives the whole array.
    if (ole::VarIsArray(rows) && ole::VarArrayDimCount(rows) == 1 &&
        Index >= ole::VarArrayLowBound(rows, 1) && Index <= HighBound(rows))
        Result = rows[Index];
    else
        Result = rows;
    return true;
}

void TfrmBaseGene::F2Lookup(const std::string& Table, const std::string& Kind, Variant& Result,
                            bool MultiSelect, const std::string& Text, const Variant& Params) {
    // Empty on entry, so a missing lookup window or a failed call both leave no answer.
    Result = Variant();
    if (!HasObject(FF2Window)) return;
    const Variant params = KtConverter ? KtConverter->ToDBText(Params) : Params;
    const Variant text = KtConverter ? KtConverter->ToDBText(Variant(Text)) : Variant(Text);
    // One positional array of 19 values: the text and parameters already converted to database
    // text, the form's window handle as a 64-bit integer, the work center itself and the user's
    // rights characters.
    const Variant request = ole::VarArrayOf(
        {Variant(Table), Variant(Kind), params, Variant(MultiSelect), text, Variant(FCompanyID),
         Variant(FCompanyDB), Variant(int64_t(Handle())), Variant(1), Variant(false),
         Variant(FProductID), Variant(""), Variant(""), Variant(""), Variant(FBaseLimited),
         Variant(FPowerChar8), Variant(FPowerChar7), FWorkCenter, Variant(FUserID)});
    try {
        Variant answer = FF2Window.Invoke("F2GetData", {request});
        if (Converted())
            FromServerText(answer, Result);
        else
            Result = answer;
    } catch (const std::exception& e) {
        AddErrorText(e.what());
        Result = Variant();
    }
}

void TfrmBaseGene::PickDate(const std::string& Text, std::string& Result) {
    Result.clear();
    if (!HasObject(FF2Window)) return;
    std::string start = Text;
    // Any text that is not exactly eight characters is replaced by today's date as a four-digit
    // year followed by two-digit month and day.
    if (start.size() != 8) {
        int y, m, d;
        rtl::DecodeDate(rtl::Date(), y, m, d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        start = buf;
    }
    std::string answer;
    try {
        // The flag passed first is whether the date type is above 3; the answer is expected as
        // eight digits.
        answer = rtl::Trim(ole::VarToStr(FF2Window.Invoke(
            "ShowInputDay",
            {ole::VarArrayOf({Variant(DateType() > 3), Variant(start), Variant(FCompanyDB)})})));
    } catch (const std::exception& e) {
        AddErrorText(e.what());
    }
    // A cancelled or failed pick returns the caller's text unchanged.
    if (answer.empty()) {
        Result = Text;
        return;
    }
    // The picked date is rewritten in the current date type and separator.
    Result = FormatDateByType(DateType(), DateSeparator(), Date8ToDate(answer));
}

void TfrmBaseGene::SelectPhrase(vcl::TWinControl* Control) {
    if (!HasObject(FF2Window) || !Control) return;
    try {
        Variant phrase = FF2Window.Invoke(
            "GetPhrase", {Variant(FUserID), Variant(FCompanyDB), Variant(int64_t(Handle()))});
        if (Converted()) {
            Variant out;
            FromServerText(phrase, out);
            phrase = out;
        }
        const std::string text = ole::VarToStr(phrase);
        // Only a non-empty phrase replaces the control's text; cancelling leaves it as it was.
        if (!text.empty()) Control->SetText(text);
    } catch (const std::exception& e) {
        AddErrorText(e.what());
    }
}

// Builds a help ID from the program ID. Example "XYZAR05": the fourth character 'A' gives prefix
// "6", the fifth 'R' adds "2", and the last two characters plus "0000" give "62050000". "XYZB07"
// gives "13070000". The first three characters go along as the module.
bool TfrmBaseGene::ShowHelp() {
    const std::string& id = FProgramID;
    // IDs shorter than four characters, or whose type letter is neither B nor R, have no help and
    // return false.
    if (id.size() < 4) return false;
    std::string prefix;
    char type = 0;
    const char fourth = id[3];
    if (fourth == 'A' || fourth == 'M') {
        prefix = fourth == 'A' ? "6" : "8";
        if (id.size() < 5) return false;
        type = id[4];
    } else {
        prefix = "1";
        type = fourth;
    }
    if (type == 'B')
        prefix += "3";
    else if (type == 'R')
        prefix += "2";
    else
        return false;
    const std::string helpId = prefix + id.substr(id.size() - 2) + "0000";
    try {
        FWorkCenter.Invoke("CallHelp",
                           {ole::VarArrayOf({Variant(id.substr(0, 3)), Variant(helpId)})});
        return true;
    } catch (const std::exception& e) {
        AddErrorText(e.what());
        return false;
    }
}

void TfrmBaseGene::ToDisplayText(const Variant& Value, Variant& Out) {
    // Without a converter both directions pass the value through unchanged.
    Out = KtConverter ? KtConverter->ToUIText(Value) : Value;
}

void TfrmBaseGene::FromServerText(const Variant& Value, Variant& Out) {
    Out = KtConverter ? KtConverter->FromDBText(Value) : Value;
}

// ---- the job's server library in this process ------------------------------------------------

bool TfrmBaseGene::RunServerLocally(const Variant& JobNo, const std::string& ProgramID,
                                    const Variant& SubJobNo, int One, const Variant& Values,
                                    const std::string& CompanyDB, const std::string& ProgramKind,
                                    const std::string& ServerClass, const std::string& UserID,
                                    const std::string& CompanyID, const Variant& Spare) {
    (void)ServerClass;
    // Pending window messages are handled before the long synchronous run and again after it.
    vcl::Application().ProcessMessages();
    std::vector<std::string> folders;
    {
        TOrvaneIniS ini;
        rtl::TStringList list;
        ini.GetWorkDLLPaths(list);
        // Each configured library folder gets a trailing path delimiter, so the file name can
        // simply be appended.
        for (int i = 0; i < list.Count(); ++i)
            folders.push_back(win::IncludeTrailingPathDelimiter(list[i]));
    }
    const std::string file = win::LibraryFileName(ProgramID + "S.DLL");
    // Asks the work center for the file list of the lower-cased file name; a failure is logged and
    // leaves the list empty. Without a hook only existence counts; with one, the hook decides and
    // its failure text, or the path, is logged.
    auto check = [&](const std::string& path) {
        Variant fileList;
        try {
            fileList = FWorkCenter.Invoke(
                "GetFileList",
                {ole::VarArrayOf({Variant(rtl::LowerCase(win::ExtractFileName(path)))})});
        } catch (const std::exception& e) {
            AddErrorText(e.what());
        }
        if (!gNewFileCheck) return win::FileExists(path);
        std::string failure;
        const bool ok = gNewFileCheck(ole::VarToStr(fileList), path, FInteractive, failure);
        if (!ok) AddErrorText(failure.empty() ? path : failure);
        return ok;
    };
    std::string path;
    bool found = false;
    std::string fallback;
    // The first folder where the file exists and passes the check wins, and later folders are not
    // checked again. The scan still runs to the end so the first folder whose name contains
    // "S_PKG" in any case is found as a fallback.
    for (const std::string& folder : folders) {
        if (fallback.empty() && rtl::UpperCase(folder).find("S_PKG") != std::string::npos)
            fallback = folder;
        const std::string candidate = folder + file;
        if (!found && win::FileExists(candidate) && check(candidate)) {
            path = candidate;
            found = true;
        }
    }
    // Without a match the fallback is the S_PKG folder, or else the first folder, and that path is
    // checked without the existence test.
    if (!found) {
        if (folders.empty()) return false;
        if (fallback.empty()) fallback = folders.front();
        path = fallback + file;
        if (!check(path)) return false;
    }

    win::HMODULE lib = win::LoadLibrary(path);
    if (!lib) {
        AddErrorText(path + ": " + win::LastLibraryError());
        return false;
    }
    bool ok = false;
    using GetFn = reportcounter::GetSvrControllerFn;
    // The library must export GetSvrController; without it the library is freed and false is
    // returned.
    if (auto get = reinterpret_cast<GetFn>(win::GetProcAddress(lib, "GetSvrController"))) {
        reportcounter::ISvrController* runner = nullptr;
        try {
            runner = get();
            Variant params;
            // Kind "B" sends seven values; every other kind sends twelve, adding the spare value,
            // the single number, the upper-cased kind, whether option texts are done and the code
            // page.
            if (rtl::UpperCase(ProgramKind) == "B") {
                params = ole::VarArrayOf({JobNo, Variant(CompanyID), Variant(UserID), Values,
                                          Variant(CompanyDB), SubJobNo, Variant(FProductID)});
            } else {
                params = ole::VarArrayOf(
                    {JobNo, Spare, Variant(CompanyID), Variant(UserID), Variant(CompanyDB), Values,
                     Variant(One), Variant(rtl::UpperCase(ProgramKind)), SubJobNo,
                     Variant(FProductID), Variant(int(FOptionTextsDone)), Variant(UICodePage())});
            }
            // True only when a runner was obtained and Execute returned without throwing; the
            // runner is released whenever one was obtained, even after a failure.
            if (runner) {
                runner->Execute(params);
                ok = true;
            }
        } catch (const std::exception& e) {
            AddErrorText(e.what());
            ok = false;
        }
        if (runner) runner->Release();
    } else {
        AddErrorText(path + ": GetSvrController");
    }
    // One old system kept the library loaded; every other frees it.
    if (win::GetOSVersionText() != "4.90.73010104") win::FreeLibrary(lib);
    vcl::Application().ProcessMessages();
    return ok;
}

// ---- dates ------------------------------------------------------------------------------------

int TfrmBaseGene::DateType() {
    // Re-read from the parameter cache on every call and stored in FDateType; blank or non-numeric
    // values give type 1.
    std::string v;
    GetSysParam("Sys001", v);
    FDateType = rtl::StrToIntDef(rtl::Trim(v), 1);
    if (rtl::Trim(v).empty()) FDateType = 1;
    return FDateType;
}

std::string TfrmBaseGene::DateSeparator() {
    std::string v;
    GetSysParam("Sys002", v);
    // An empty Sys002 means "/".
    FDateSep = v.empty() ? "/" : v;
    return FDateSep;
}

namespace {

// Year width by date type: four digits for types 1 to 3, two for 4, three for 5, and none for any
// other type.
void YearMask(int type, std::string& mask, std::string& blank) {
    switch (type) {
    case 1:
    case 2:
    case 3:
        mask = "9999", blank = "    ";
        break;
    case 4:
        mask = "99", blank = "  ";
        break;
    case 5:
        mask = "999", blank = "   ";
        break;
    default:
        mask.clear(), blank.clear();
    }
}

} // namespace

std::string TfrmBaseGene::DateEditMask() {
    const int type = DateType();
    const std::string s = DateSeparator();
    std::string y, b;
    YearMask(type, y, b);
    // Types 2 and 3 put the year last. Example: type 1 with "/" gives "9999/99/99;1; ", type 2
    // gives "99/99/9999;1; "; the trailing ";1; " keeps the separators in the text and uses a
    // space as the blank character.
    if (type == 2 || type == 3) return "99" + s + "99" + s + y + ";1; ";
    return y + s + "99" + s + "99" + ";1; ";
}

std::string TfrmBaseGene::DateBlankText() {
    const int type = DateType();
    const std::string s = DateSeparator();
    std::string y, b;
    YearMask(type, y, b);
    // Same layout as the edit mask with spaces for digits: type 1 with "/" gives "    /  /  ".
    if (type == 2 || type == 3) return "  " + s + "  " + s + b;
    return b + s + "  " + s + "  ";
}

void TfrmBaseGene::DisplayToDbDate(const std::string& Text, std::string& Result) {
    const std::string text = rtl::Trim(Text);
    Result.clear();
    try {
        // An empty text or the blank mask text gives an empty result. Calling DateBlankText here
        // also refreshes FDateType, which the switch below reads.
        if (text.empty() || text == rtl::Trim(DateBlankText())) return;
        const std::string sep = DateSeparator();
        std::vector<int> p;
        size_t from = 0;
        for (int i = 0; i < 3; ++i) {
            size_t at = i < 2 ? text.find(sep, from) : std::string::npos;
            // A text without both separators, or with a part that is empty or not a number, is
            // returned trimmed and unchanged, so IsValidDate8 rejects it later.
            if (i < 2 && at == std::string::npos) {
                Result = text;
                return;
            }
            const std::string part = rtl::Trim(
                text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            const int v = rtl::StrToIntDef(part, -1);
            if (part.empty() || v < 0) {
                Result = text;
                return;
            }
            p.push_back(v);
            if (at != std::string::npos) from = at + sep.size();
        }
        int y, m, d;
        // Example with "/": type 1 "2001/2/3" gives "20010203", type 2 reads month/day/year, type
        // 3 day/month/year, and types 4 and 5 add 1911 to the year. Any other type returns empty.
        switch (FDateType) {
        case 1:
            y = p[0], m = p[1], d = p[2];
            break;
        case 2:
            y = p[2], m = p[0], d = p[1];
            break;
        case 3:
            y = p[2], m = p[1], d = p[0];
            break;
        case 4:
        case 5:
            y = p[0] + 1911, m = p[1], d = p[2];
            break;
        default:
            return;
        }
        char buf[40];
        // Month and day are padded to two digits; the year is written as is.
        std::snprintf(buf, sizeof buf, "%d%.2d%.2d", y, m, d);
        Result = buf;
    } catch (const std::exception&) {
        Result = text;
    }
}

bool TfrmBaseGene::CheckDateField(vcl::TWinControl* Control, bool Setup) {
    std::vector<vcl::TWinControl*> controls;
    TSelectPanel* panel = nullptr;
    // A selection panel checks both its edits, a mask edit or plain edit checks itself, and any
    // other control shows a usage message and fails.
    if (IsA(Control, TSelectPanel::StaticClassInfo())) {
        panel = static_cast<TSelectPanel*>(Control);
        controls = {panel->edBegin, panel->edFinal};
    } else if (IsA(Control, vcl::TCustomMaskEdit::StaticClassInfo()) ||
               IsA(Control, vcl::TCustomEdit::StaticClassInfo())) {
        controls = {Control};
    } else {
        std::string text;
        GetLangText("TfrmBaseGene", "sDatePramError", text, true,
                    "判断日期的函数第一个参数错误, 只能传下列三种物件:");
        vcl::ShowMessage(text + "\r" + "TSelectPanel, TMaskedit, TEdit");
        return false;
    }
    // Setup only prepares the field: panels and mask edits get the date mask, and a plain edit
    // gets the blank text.
    if (Setup) {
        if (panel) {
            panel->SetEditMask(DateEditMask());
        } else if (IsA(Control, vcl::TCustomMaskEdit::StaticClassInfo())) {
            static_cast<vcl::TCustomMaskEdit*>(Control)->SetEditMask(DateEditMask());
        } else if (rtl::Trim(Control->Text()).empty()) {
            // A plain edit shows the blank date only while it holds nothing of its own.
            Control->SetText(DateBlankText());
        }
        return true;
    }
    vcl::TWinControl* bad = nullptr;
    for (vcl::TWinControl* c : controls) {
        if (!c) continue;
        std::string value;
        DisplayToDbDate(c->Text(), value);
        // An empty field passes; only the first invalid one is reported and focused.
        if (!value.empty() && !IsValidDate8(value)) {
            bad = c;
            break;
        }
    }
    // A passing check calls ShowCodeMessage with an empty code, which also clears every message
    // logged before.
    ShowCodeMessage(bad ? "E;000005" : "");
    if (bad) {
        if (bad->CanFocus()) bad->SetFocus();
        return false;
    }
    return true;
}

void TfrmBaseGene::SetDateFields(const std::string& List) {
    std::string list = rtl::Trim(List);
    // The same list again changes nothing and keeps the saved handlers.
    if (list == FDateFields) return;
    if (!FDateFields.empty()) {
        UnhookDateFields(FDateFields);
        // Unless the new list names edPrintDate, the old names are appended to it. Example: old
        // "edA" and new "edB" become "edB,edA", so the old fields stay hooked.
        if (list.find("edPrintDate") == std::string::npos) list += "," + FDateFields;
    }
    FDateFields = list;
    HookDateFields(list);
}

const rtl::TMethod* TfrmBaseGene::SavedHandler(const THandlerStore& Store,
                                               const std::string& Key) const {
    // The first entry whose key matches without regard to case wins. Entries are only ever
    // appended, so a handler saved earlier takes precedence over one saved later under the same
    // key.
    for (const auto& [name, method] : Store)
        if (rtl::SameText(name, Key)) return &method;
    return nullptr;
}

void TfrmBaseGene::HookDateFields(const std::string& List) {
    const rtl::TMethod enter = FOnDateFieldEnter.M, exit = FOnDateFieldExit.M;
    for (const std::string& raw : Split(List, ',')) {
        const std::string name = rtl::Trim(raw);
        vcl::TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (!c) continue;
        // Each found control's OnEnter and OnExit are replaced by the form's date hooks, and its
        // own handler is saved under "name.OnEnter" or "name.OnExit".
        for (const auto& [event, hook] : {std::pair{"OnEnter", enter}, std::pair{"OnExit", exit}}) {
            if (!HasProperty(c, event)) continue;
            const rtl::TMethod own = GetMethodProperty(c, event);
            // The hook itself is never kept as the control's own handler: it would call itself.
            if (own.Assigned() && own != hook) FDateHandlers.emplace_back(name + "." + event, own);
            SetMethodProperty(c, event, hook);
        }
        if (IsA(c, TSelectPanel::StaticClassInfo())) {
            auto* p = static_cast<TSelectPanel*>(c);
            p->SetValueType(components::TValueType::vt_Date);
            p->SetDateSign(DateSeparator());
            const int type = DateType();
            // Date types 1 to 5 map straight onto the panel's date type; any other value means
            // dt_NoneCare.
            p->SetDateType(type >= 1 && type <= 5 ? components::TDateType(type)
                                                  : components::TDateType::dt_NoneCare);
        }
    }
}

void TfrmBaseGene::UnhookDateFields(const std::string& List) {
    for (const std::string& raw : Split(List, ',')) {
        const std::string name = rtl::Trim(raw);
        vcl::TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (!c) continue;
        for (const char* event : {"OnEnter", "OnExit"}) {
            if (!HasProperty(c, event)) continue;
            const rtl::TMethod* saved = SavedHandler(FDateHandlers, name + "." + event);
            // A control without a saved handler is left with none, not with the hook.
            SetMethodProperty(c, event, saved ? *saved : rtl::TMethod{});
        }
    }
}

void TfrmBaseGene::DateFieldEnter(rtl::TObject* Sender) {
    // Each event starts with a clean failure flag, so an earlier failure on another field blocks
    // nothing here.
    FCheckFailed = false;
    RunFieldEvent(static_cast<vcl::TControl*>(Sender), "OnEnter");
}

void TfrmBaseGene::DateFieldExit(rtl::TObject* Sender) {
    // Leaving for Cancel checks nothing: the user is giving up.
    if (btnCancel && ActiveControl() == btnCancel) return;
    FCheckFailed = false;
    RunFieldEvent(static_cast<vcl::TControl*>(Sender), "OnExit");
}

void TfrmBaseGene::RunFieldEvent(vcl::TControl* Control, const std::string& EventName) {
    if (!Control) return;
    const std::string name = Control->Name();
    // Only controls whose name occurs in the date list, found by substring search, are checked.
    // Entering runs the setup and leaving runs the validation.
    if (!name.empty() && FDateFields.find(name) != std::string::npos &&
        IsA(Control, vcl::TWinControl::StaticClassInfo()))
        FCheckFailed = FCheckFailed || !CheckDateField(static_cast<vcl::TWinControl*>(Control),
                                                       EventName == "OnEnter");
    // A failed check skips the control's own handler, so code in it never sees an invalid date.
    if (FCheckFailed) return;
    if (const rtl::TMethod* own = SavedHandler(FDateHandlers, name + "." + EventName))
        rtl::TNotifyEvent(*own).operator()(Control);
}

void TfrmBaseGene::GetEventHandler(vcl::TComponent* Component, const std::string& EventName,
                                   rtl::TMethod& Method) {
    Method = HasProperty(Component, EventName) ? GetMethodProperty(Component, EventName)
                                               : rtl::TMethod{};
}

void TfrmBaseGene::RunExitOf(vcl::TControl* Control, const std::string& EventName) {
    if (!Control) return;
    vcl::TComponent* target = Control;
    // A control owned by a selection panel fires the panel's event with the panel as sender,
    // whatever handler is installed at that moment.
    if (IsA(Control->Owner(), TSelectPanel::StaticClassInfo())) target = Control->Owner();
    FCheckFailed = false;
    rtl::TMethod m;
    GetEventHandler(target, EventName, m);
    if (m.Assigned()) rtl::TNotifyEvent(m).operator()(target);
}

// ---- colours ----------------------------------------------------------------------------------

void TfrmBaseGene::SaveColors(vcl::TWinControl* Parent) {
    if (!Parent) return;
    // The list is created on first use and only ever grows; repeated saves add duplicate keys, and
    // IndexOfName in RestoreColors finds the earliest one.
    if (!FSavedColors) FSavedColors = std::make_unique<rtl::TStringList>();
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* c = Parent->Controls(i);
        if (!IsA(c, vcl::TWinControl::StaticClassInfo())) continue;
        auto* w = static_cast<vcl::TWinControl*>(c);
        // A panel stores three keys: "panel.edBegin", "panel.edFinal" and "panel.ListBox".
        if (IsA(w, TSelectPanel::StaticClassInfo())) {
            auto* p = static_cast<TSelectPanel*>(w);
            FSavedColors->Add(p->Name() + ".edBegin=" + std::to_string(p->edBegin->Color()));
            FSavedColors->Add(p->Name() + ".edFinal=" + std::to_string(p->edFinal->Color()));
            FSavedColors->Add(p->Name() + ".ListBox=" + std::to_string(p->ListBox->Color()));
        } else if (w->ControlCount() > 0 && !IsA(w, components::TKtSpinEdit::StaticClassInfo())) {
            SaveColors(w);
        } else if (!w->Name().empty() && HasProperty(w, "Color")) {
            FSavedColors->Add(w->Name() + "=" + std::to_string(GetOrdProperty(w, "Color")));
        }
    }
}

void TfrmBaseGene::RestoreColors(vcl::TWinControl* Parent) {
    // Without an earlier SaveColors nothing is restored.
    if (!Parent || !FSavedColors) return;
    auto saved = [this](const std::string& key, int& color) {
        const int at = FSavedColors->IndexOfName(key);
        // A missing key or an empty value leaves that control's colour unchanged.
        if (at < 0) return false;
        const std::string v = FSavedColors->ValueFromIndex(at);
        if (v.empty()) return false;
        color = rtl::StrToIntDef(v, 0);
        return true;
    };
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* c = Parent->Controls(i);
        if (!IsA(c, vcl::TWinControl::StaticClassInfo())) continue;
        auto* w = static_cast<vcl::TWinControl*>(c);
        int color = 0;
        if (IsA(w, TSelectPanel::StaticClassInfo())) {
            auto* p = static_cast<TSelectPanel*>(w);
            if (saved(p->Name() + ".edBegin", color)) p->edBegin->SetColor(color);
            if (saved(p->Name() + ".edFinal", color)) p->edFinal->SetColor(color);
            if (saved(p->Name() + ".ListBox", color)) p->ListBox->SetColor(color);
        } else if (w->ControlCount() > 0 && !IsA(w, components::TKtSpinEdit::StaticClassInfo())) {
            RestoreColors(w);
        } else if (!w->Name().empty() && HasProperty(w, "Color") && saved(w->Name(), color)) {
            SetOrdProperty(w, "Color", color);
        }
    }
}

// ---- required fields --------------------------------------------------------------------------

namespace {

constexpr int RequiredColor = 0xAFFFFF;
const char* const RunButtons[] = {"btnOk", "btnQuery", "btnDesign", "btnPeriod"};

// One entry of the required list, written "name;flag;part".
struct TRequiredItem {
    std::string Name;
    bool Checked = true; // false: the item only paints its control
    int Part = 0;
};

// A numeric flag or "N" marks the item as paint-only; any other flag, or none, means it is
// checked. The part is 0 for the whole panel, 1 for its begin edit, 2 for its end edit and 3 for
// its list, and anything outside 0 to 3 means 0. Example: "spDept;N;2" paints only the end edit
// and is never checked.
TRequiredItem ParseItem(const std::string& item) {
    const std::vector<std::string> f = Split(item, ';');
    TRequiredItem r;
    r.Name = rtl::Trim(f[0]);
    if (f.size() > 1) {
        const std::string flag = rtl::Trim(f[1]);
        const bool number = !flag.empty() && rtl::StrToIntDef(flag, INT32_MIN) != INT32_MIN;
        r.Checked = !(number || rtl::SameText(flag, "N"));
    }
    if (f.size() > 2) {
        r.Part = rtl::StrToIntDef(rtl::Trim(f[2]), 0);
        if (r.Part < 0 || r.Part > 3) r.Part = 0;
    }
    return r;
}

} // namespace

void TfrmBaseGene::PaintRequired(vcl::TComponent* Component, int Part) {
    if (IsA(Component, TSelectPanel::StaticClassInfo())) {
        auto* p = static_cast<TSelectPanel*>(Component);
        if (Part == 0 || Part == 1) p->edBegin->SetColor(RequiredColor);
        if (Part == 0 || Part == 2) p->edFinal->SetColor(RequiredColor);
        if (Part == 0 || Part == 3) p->ListBox->SetColor(RequiredColor);
    } else if (HasProperty(Component, "Color")) {
        SetOrdProperty(Component, "Color", RequiredColor);
    }
}

void TfrmBaseGene::SetRequiredFields(const std::string& List) {
    const std::string list = rtl::Trim(List);
    // Colours painted for the previous list are undone first, which relies on SaveColors having
    // been called earlier.
    if (!FRequiredFields.empty()) RestoreColors(this);
    FRequiredFields = list;
    const rtl::TMethod hook = FOnRequiredExit.M;
    for (const std::string& raw : Split(list, ',')) {
        const TRequiredItem item = ParseItem(rtl::Trim(raw));
        vcl::TComponent* c = item.Name.empty() ? nullptr : FindComponent(item.Name);
        if (!c) continue;
        PaintRequired(c, item.Part);
        // Buttons are hooked only when at least one listed control is found. The own != hook test
        // stops the hook from being saved as a button's own handler when later items hook the same
        // buttons again.
        for (const char* name : RunButtons) {
            vcl::TComponent* b = FindComponent(name);
            if (!b || !HasProperty(b, "OnClick")) continue;
            const rtl::TMethod own = GetMethodProperty(b, "OnClick");
            if (own != hook) FButtonHandlers.emplace_back(std::string(name) + ".OnClick", own);
            SetMethodProperty(b, "OnClick", hook);
        }
    }
}

void TfrmBaseGene::RequiredExit(rtl::TObject* Sender) {
    FCheckFailed = false;
    vcl::TComponent* period = FindComponent("btnPeriod");
    vcl::TComponent* query = FindComponent("btnQuery");
    vcl::TComponent* design = FindComponent("btnDesign");
    // The check runs for OK, for any button while the period button is down, and always for Query
    // and Design.
    const bool ok = Sender && Sender == btnOk;
    bool check = false;
    if (period)
        check = ok || GetOrdProperty(period, "Down") != 0;
    else
        check = ok;
    if ((query && Sender == query) || (design && Sender == design)) check = true;
    // CheckRequired returns true when a field is blank, so FCheckFailed means a required field is
    // missing.
    if (check) FCheckFailed = CheckRequired(FRequiredFields);

    auto callOwn = [&] {
        auto* c = IsA(Sender, vcl::TComponent::StaticClassInfo())
                      ? static_cast<vcl::TComponent*>(Sender)
                      : nullptr;
        if (!c) return;
        if (const rtl::TMethod* own = SavedHandler(FButtonHandlers, c->Name() + ".OnClick"))
            if (own->Assigned()) rtl::TNotifyEvent(*own).operator()(Sender);
    };
    // With a period button present, a failure raises that button and hides the last option tab,
    // but only when that tab is not the active page. Success runs the button's own click handler.
    if (period) {
        const int last = pgOption ? pgOption->PageCount() - 1 : -1;
        if (FCheckFailed) {
            if (last >= 0 && pgOption->ActivePageIndex() != last) {
                SetOrdProperty(period, "Down", 0);
                pgOption->Pages(last)->SetTabVisible(false);
            }
        } else {
            callOwn();
        }
    } else if (!FCheckFailed) {
        // Without a period button, the own handler runs only on success.
        callOwn();
    }
}

bool TfrmBaseGene::ControlBlank(vcl::TComponent* Component) {
    if (!HasProperty(Component, "Text")) return false;
    const std::string text = GetStrProperty(Component, "Text");
    if (HasProperty(Component, "EditMask")) {
        const std::string mask = GetStrProperty(Component, "EditMask");
        const std::vector<std::string> f = Split(mask, ';');
        // Only masks that keep their literals need this. Example: "9999/99/99;1; " is switched to
        // "9999/99/99;0; ", the text is emptied, the real mask is set back and the empty text read
        // as "    /  /  ". The user's text is then put back and compared with it after trimming.
        if (f.size() > 1 && f[1] == "1") {
            // The text the mask shows when nothing is filled in: cleared under a mask that
            // keeps no literals, then read back under the real one.
            std::string saving = f[0] + ";0";
            for (size_t i = 2; i < f.size(); ++i)
                saving += ";" + f[i];
            SetStrProperty(Component, "EditMask", saving);
            SetStrProperty(Component, "Text", "");
            SetStrProperty(Component, "EditMask", mask);
            const std::string empty = GetStrProperty(Component, "Text");
            SetStrProperty(Component, "Text", text);
            return rtl::Trim(text) == rtl::Trim(empty);
        }
    }
    return rtl::Trim(text).empty();
}

bool TfrmBaseGene::PanelEmpty(vcl::TComponent* Component) {
    auto* p = static_cast<TSelectPanel*>(Component);
    // A range panel is empty when either end is blank; a list panel when it has no items list or
    // no items.
    if (PanelInRange(p)) return ControlBlank(p->edBegin) || ControlBlank(p->edFinal);
    return !p->Items() || p->Items()->Count() == 0;
}

void TfrmBaseGene::FocusRequired(vcl::TWinControl* Control) {
    // The nearest enclosing tab sheet is activated first, so the control can take focus.
    for (vcl::TControl* c = Control->Parent(); c; c = c->Parent())
        if (IsA(c, vcl::TTabSheet::StaticClassInfo())) {
            auto* sheet = static_cast<vcl::TTabSheet*>(c);
            if (sheet->PageControl()) sheet->PageControl()->SetActivePage(sheet);
            break;
        }
    vcl::TWinControl* target = Control;
    if (IsA(Control, TSelectPanel::StaticClassInfo())) {
        auto* p = static_cast<TSelectPanel*>(Control);
        // A panel takes focus in its begin edit when it works as a range, otherwise in its list.
        target = PanelInRange(p) ? static_cast<vcl::TWinControl*>(p->edBegin) : p->ListBox;
    }
    if (target && target->CanFocus()) target->SetFocus();
}

bool TfrmBaseGene::CheckRequired(const std::string& List) {
    for (const std::string& raw : Split(List, ',')) {
        const TRequiredItem item = ParseItem(rtl::Trim(raw));
        // Paint-only items, unnamed items and names without a matching component are skipped.
        if (!item.Checked || item.Name.empty()) continue;
        vcl::TComponent* c = FindComponent(item.Name);
        if (!c) continue;
        const bool empty =
            IsA(c, TSelectPanel::StaticClassInfo()) ? PanelEmpty(c) : ControlBlank(c);
        if (!empty) continue;
        // Only the first blank field is reported and focused; the scan stops there.
        ShowCodeMessage("E;000037");
        if (IsA(c, vcl::TWinControl::StaticClassInfo()))
            FocusRequired(static_cast<vcl::TWinControl*>(c));
        return true;
    }
    return false;
}
