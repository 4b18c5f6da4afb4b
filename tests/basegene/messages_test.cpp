// Messages by code and the work center's services as the form calls them.
#include "tests/basegene/GeneFixture.h"

#include "components/F2Button.h"

#include "platform/vcl/Buttons.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace genetest;
using ole::Variant;
using vcl::TMsgDlgType;

namespace {

// Flattens a dialog request's buttons into "Name=Caption" strings in button order, so a whole
// button row is compared in one expectation, for example {"OK=确定"}.
std::vector<std::string> ButtonNames(const vcl::TDialogRequest& r) {
    std::vector<std::string> names;
    for (const vcl::TDialogButton& b : r.Buttons)
        names.push_back(b.Name + "=" + b.Caption);
    return names;
}

} // namespace

// A code is split on ';' into letter, number and arguments. The counter is asked for letter plus
// number ("E000015") and the arguments fill its %s places. Every code is appended to FMsgCodes
// followed by "; ", and each distinct text goes once into FMsgText.
TEST(BaseGeneMessages, CodesSignRuleArgumentsAndLogs) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto& dialogs = f.Dialogs.R->Dialogs;
    f.Center->Counter->Messages["E000015"] = "客户 %s 不存在";
    f.Center->Counter->Messages["I000004"] = "作业编号 %s";
    // An empty code adds nothing to the log, so the FMsgCodes check below sees only the one code
    // shown here.
    form->ShowCodeMessage("");

    form->ShowCodeMessage("E;000015;C001");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Type, TMsgDlgType::mtError);
    // rfind(text, 0) == 0 is a prefix test: the dialog may carry more text after the formatted
    // message.
    EXPECT_EQ(dialogs[0].Text.rfind("客户 C001 不存在", 0), 0u);
    // The dialog's caption is the form's own caption, not a fixed title.
    EXPECT_EQ(dialogs[0].Caption, form->Caption());
    EXPECT_EQ(ButtonNames(dialogs[0]), std::vector<std::string>{"OK=确定"});
    EXPECT_EQ(form->FMsgCodes, "E;000015;C001; ");

    // Not positive: logged, looked up without its sign, not shown.
    form->ShowCodeMessage("I;-000004;000123");
    // Still one dialog: the non-positive message was logged and looked up but not shown.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(f.Center->Counter->Asked.back(), "I000004");
    EXPECT_EQ(form->FMsgText, "客户 C001 不存在; 作业编号 000123; ");

    // The same message twice: two codes, one text.
    form->ShowCodeMessage("I;-000004;000123");
    // The log keeps every code, even a repeated one, while the text keeps each message once.
    EXPECT_EQ(form->FMsgCodes, "E;000015;C001; I;-000004;000123; I;-000004;000123; ");
    EXPECT_EQ(form->FMsgText, "客户 C001 不存在; 作业编号 000123; ");

    // Raw error texts go under E;-1, trimmed, once.
    form->AddErrorText("  断线  ");
    // The second call differs from the first only by its spaces, so after trimming it adds a code
    // but no text.
    form->AddErrorText("断线");
    // Each raw error adds "E;-1; " (six characters), so the last twelve characters are two such
    // entries.
    EXPECT_EQ(form->FMsgCodes.substr(form->FMsgCodes.size() - 12), "E;-1; E;-1; ");
    EXPECT_EQ(form->FMsgText, "客户 C001 不存在; 作业编号 000123; 断线; ");
    // A text that is empty after trimming clears both the code log and the text log instead of
    // adding to them.
    form->AddErrorText(" ");
    EXPECT_EQ(form->FMsgCodes, "");
    EXPECT_EQ(form->FMsgText, "");
}

// The letter chooses the dialog type. A number the counter does not know gives the fallback
// "Message <letter><number> ". When a text cannot be formatted with the given arguments, it is
// shown raw, followed by "\r" and each argument with a trailing ';'.
TEST(BaseGeneMessages, LettersUnformattableTextsAndTenArguments) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto& dialogs = f.Dialogs.R->Dialogs;
    auto& msgs = f.Center->Counter->Messages;
    msgs["R000001"] = "plain";
    // Ten %s places take the first ten arguments, giving "12345678910" as the prefix.
    msgs["W000009"] = "%s%s%s%s%s%s%s%s%s%s";
    msgs["W000010"] = "%s%s%s%s%s%s%s%s%s%s%s"; // one place more than arguments
    // %d cannot take a string argument, so this text is shown raw with "\rx;" after it.
    msgs["Q000001"] = "%d files";

    struct Case {
        std::string Code;
        TMsgDlgType Type;
        std::string Text;
    } cases[] = {
        {"C;000001", TMsgDlgType::mtWarning, "Message C000001 "},
        {"D;000001", TMsgDlgType::mtWarning, "Message D000001 "},
        {"R;000001", TMsgDlgType::mtCustom, "plain"},
        {"W;000009;1;2;3;4;5;6;7;8;9;10;11", TMsgDlgType::mtWarning, "12345678910"},
        {"W;000010;a;b", TMsgDlgType::mtWarning, "%s%s%s%s%s%s%s%s%s%s%s\ra;b;"},
        {"Q;000001;x", TMsgDlgType::mtConfirmation, "%d files\rx;"},
    };
    for (const Case& c : cases) {
        // Cleared on every case so that exactly one new dialog can be checked.
        dialogs.clear();
        form->ShowCodeMessage(c.Code);
        ASSERT_EQ(dialogs.size(), 1u) << c.Code;
        EXPECT_EQ(dialogs[0].Type, c.Type) << c.Code;
        EXPECT_EQ(dialogs[0].Text.rfind(c.Text, 0), 0u) << c.Code << ": " << dialogs[0].Text;
        EXPECT_EQ(ButtonNames(dialogs[0]), std::vector<std::string>{"OK=确定"}) << c.Code;
    }

    // Given apart, the letters choose other buttons, shown with their Chinese captions.
    struct ByCode {
        // The letter is passed apart from the number, as ShowMessageByCode takes them.
        std::string Letter;
        std::vector<std::string> Buttons;
    } byCode[] = {
        {"C", {"OK=确定", "Cancel=取消"}},
        {"D", {"Yes=是(&Y)", "No=否(&N)", "Cancel=取消"}},
        {"E", {"OK=确定"}},
        {"Q", {"OK=确定", "Cancel=取消"}},
        {"X", {"OK=确定"}},
    };
    // An empty button set and index -1 leave the choice of buttons to the letter: C and Q give OK
    // and Cancel, D gives Yes, No and Cancel, and E and an unknown X give only OK.
    for (const ByCode& c : byCode) {
        dialogs.clear();
        form->ShowMessageByCode(c.Letter, "000001", {}, -1, {});
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(ButtonNames(dialogs[0]), c.Buttons) << c.Letter;
    }
    dialogs.clear();
    // A scripted answer for the dialog stub; the call below returns it.
    f.Dialogs.R->Rules.push_back({"", vcl::mrAbort});
    // Explicit buttons override the letter's set, and the argument "x" is appended to the fallback
    // text.
    EXPECT_EQ(form->ShowMessageByCode("I", "000001",
                                      {vcl::TMsgDlgBtn::mbAbort, vcl::TMsgDlgBtn::mbAll}, 0,
                                      {Variant("x")}),
              vcl::mrAbort);
    EXPECT_EQ(ButtonNames(dialogs[0]),
              (std::vector<std::string>{"Abort=中断(&A)", "All=全部(&A)"}));
    EXPECT_EQ(dialogs[0].Text.rfind("Message I000001 x", 0), 0u);
}

// Covers when messages are suppressed and where the focus goes after a dialog.
TEST(BaseGeneMessages, CancelFocusPageChangeAndFocusAfterErrors) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto& dialogs = f.Dialogs.R->Dialogs;
    form->Show();

    // While Cancel holds the focus nothing is logged or shown.
    form->btnCancel->SetFocus();
    form->ShowCodeMessage("E;000015");
    form->AddErrorText("lost");
    EXPECT_TRUE(dialogs.empty());
    // Nothing was logged either, neither the coded message nor the raw error.
    EXPECT_EQ(form->FMsgCodes, "");

    // During a page change only errors are shown.
    form->edCode->SetFocus();
    form->FPageChanging = true;
    // A non-error dialog during a page change returns 0 without being shown.
    EXPECT_EQ(form->ShowMessageDialog("w", TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK}), 0);
    EXPECT_TRUE(dialogs.empty());
    form->ShowMessageDialog("e", TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    EXPECT_EQ(dialogs.size(), 1u);
    form->FPageChanging = false;

    // An error dialog gives the focus back to the control that had it last.
    f.Dialogs.R->Rules.push_back({"", vcl::mrOk});
    form->edDate->SetFocus();
    form->mmNote->SetFocus();
    // FLastFocused is set by hand while mmNote holds the focus. After an error dialog the focus
    // goes to edDate; after an information dialog it stays on mmNote.
    form->FLastFocused = form->edDate;
    form->ShowMessageDialog("e", TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    EXPECT_EQ(form->ActiveControl(), form->edDate);
    form->mmNote->SetFocus();
    form->FLastFocused = form->edDate;
    form->ShowMessageDialog("i", TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    EXPECT_EQ(form->ActiveControl(), form->mmNote);
}

// Failures of the counter must degrade to fixed texts and empty results rather than stopping the
// form.
TEST(BaseGeneMessages, MissingOrFailingCounter) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto& dialogs = f.Dialogs.R->Dialogs;
    // The counter fails in the middle of the call: the message still comes, the form goes on.
    f.Center->Counter->FailMessages = true;
    form->ShowCodeMessage("E;000015");
    ASSERT_EQ(dialogs.size(), 1u);
    // The fixed text names the letter and the number that could not be fetched.
    EXPECT_EQ(dialogs[0].Text.rfind("Can not Get Message\rType= E, ID= 000015 ", 0), 0u);
    f.Center->Counter->FailCounter = true;
    // Preset to 1 so the test can see CallServer empty it when the counter fails.
    Variant result = 1;
    form->CallServer("SimpleSQL", Variant("x"), result);
    EXPECT_TRUE(result.IsEmpty());
    // The counter's failure text lands in the text log.
    EXPECT_NE(form->FMsgText.find("server dropped the call"), std::string::npos);

    // No counter: the fixed text, and calls answer nothing.
    form->FCounter = Variant();
    dialogs.clear();
    form->ShowCodeMessage("W;000004");
    EXPECT_EQ(dialogs.at(0).Text.rfind("Can not Get Message\rType= W, ID= 000004 ", 0), 0u);
    std::string value = "x";
    // With no counter, GetSysParam clears the output string instead of leaving "x".
    form->GetSysParam("", value);
    EXPECT_EQ(value, "");
}

// Covers how CallServer and CheckCodeValue shape their calls to the counter and the validator.
TEST(BaseGeneMessages, ServerCallsAndQueries) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    f.Center->Counter->CounterAnswer = ole::VarArrayOf({ole::VarArrayOf({Variant("C001")})});
    Variant result;
    form->CallServer("SimpleSql",
                     ole::VarArrayOf({Variant("SELECT MA001 FROM $$ACRMA"), Variant("MA001"),
                                      Variant(""), Variant("N")}),
                     result);
    ASSERT_EQ(f.Center->Counter->Calls.size(), 1u);
    // The method name arrives upper-cased ("SimpleSql" becomes "SIMPLESQL"), and the caller's
    // array is passed as the second element.
    EXPECT_EQ(f.Center->Counter->Calls[0][0], Variant("SIMPLESQL"));
    EXPECT_EQ(f.Center->Counter->Calls[0][1][0], Variant("SELECT MA001 FROM $$ACRMA"));
    // The third element is a company pair taken from the form, here "COMP01" twice.
    EXPECT_EQ(f.Center->Counter->Calls[0][2],
              ole::VarArrayOf({Variant("COMP01"), Variant("COMP01")}));
    EXPECT_EQ(result[0][0], Variant("C001"));

    // Code checks: -2 queries, other indexes check and pick that row.
    auto& v = *f.Center->Validator;
    // The row the validator answers for the COPMA table.
    v.Rows["COPMA"] = ole::VarArrayOf({Variant("C001"), Variant("华东")});
    v.Calls.clear();
    // Index -2 asks QueryData and returns the whole row as the result.
    EXPECT_TRUE(
        form->CheckCodeValue("COPMA", "01", "E", -2, result, ole::VarArrayOf({Variant("C001")})));
    EXPECT_EQ(v.Calls.back(), "QueryData COPMA 01 COMP01");
    EXPECT_EQ(result, ole::VarArrayOf({Variant("C001"), Variant("华东")}));
    // Index 0 asks CheckValue and returns element 0 of the row, "C001".
    EXPECT_TRUE(
        form->CheckCodeValue("COPMA", "01", "E", 0, result, ole::VarArrayOf({Variant("C001")})));
    EXPECT_EQ(v.Calls.back(), "CheckValue COPMA 01 COMP01");
    EXPECT_EQ(result, Variant("C001"));
    // The validator was given the work center's product id, 3.
    EXPECT_EQ(v.ProductID, Variant(3));
    // Nothing to check is fine; a value not found is reported by its letter.
    EXPECT_TRUE(form->CheckCodeValue("COPMA", "01", "E", 0, result, Variant::Null()));
    // This message text becomes the argument of the not-found report.
    f.Center->Counter->Messages["I000008"] = "资料不存在";
    // Empties the log so the next check sees only the report.
    form->ShowCodeMessage("");
    EXPECT_FALSE(
        form->CheckCodeValue("CMSME", "01", "W", 0, result, ole::VarArrayOf({Variant("X")})));
    EXPECT_EQ(form->FMsgCodes, "W;000004;资料不存在; ");
    EXPECT_FALSE(
        form->CheckCodeValue("CMSME", "01", "N", 0, result, ole::VarArrayOf({Variant("X")})));
    // Letter N refuses the value without adding to the log.
    EXPECT_EQ(form->FMsgCodes, "W;000004;资料不存在; ");
}

// Keys are matched without case ("sys010"). KTR002 gives the company name, SYS007 and SYS010 have
// built-in fallback captions, and SYS011 has none.
TEST(BaseGeneMessages, SystemParametersAndFallbackCaptions) {
    FormFixture f;
    std::string v;
    f.Form->GetSysParam("KTR002", v);
    EXPECT_EQ(v, "示范公司");
    f.Form->GetSysParam("sys010", v);
    EXPECT_EQ(v, "商品分类方式四");
    f.Form->GetSysParam("SYS007", v);
    EXPECT_EQ(v, "商品分类方式一");
    f.Form->GetSysParam("SYS011", v);
    EXPECT_EQ(v, "");
    // The counter's own value replaces the fallback. The test reads it again only after a call
    // with an empty key.
    f.Center->Counter->SysParams["SYS007"] = "颜色";
    f.Form->GetSysParam("", v);
    f.Form->GetSysParam("SYS007", v);
    EXPECT_EQ(v, "颜色");
}

// F2Lookup sends the work center a 19-element array: table, flag, start text, company, product id,
// two power characters, a dispatch value and the user.
TEST(BaseGeneMessages, LookupDatePickerPhraseAndHelp) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->FPowerChar7 = true;
    f.Center->F2->LookupAnswer = Variant("C001");
    Variant result;
    // The answer "C001" comes back through result.
    form->F2Lookup("COPMA", "01", result, true, "C0", ole::VarArrayOf({Variant("x")}));
    EXPECT_EQ(result, Variant("C001"));
    const Variant& a = f.Center->F2->LastLookup;
    ASSERT_EQ(ole::VarArrayLength(a), 19);
    EXPECT_EQ(a[0], Variant("COPMA"));
    EXPECT_EQ(a[3], Variant(true));
    EXPECT_EQ(a[4], Variant("C0"));
    EXPECT_EQ(a[5], Variant("COMP01"));
    EXPECT_EQ(a[8], Variant(1));
    EXPECT_EQ(a[9], Variant(false));
    EXPECT_EQ(a[10], Variant(3));
    EXPECT_EQ(a[15], Variant(false)); // the eighth power character, then the seventh
    EXPECT_EQ(a[16], Variant(true));
    EXPECT_EQ(a[17].BaseType(), ole::varDispatch);
    EXPECT_EQ(a[18], Variant("alice"));

    // The date picker: the answer shown by the date type; cancelled keeps the text.
    f.Center->F2->DayAnswer = "20241231";
    std::string picked;
    // The picker's yyyymmdd answer is shown with slashes: "20241231" becomes "2024/12/31". Element
    // 1 of the request carries the given text, "20240101".
    form->PickDate("20240101", picked);
    EXPECT_EQ(picked, "2024/12/31");
    EXPECT_EQ(f.Center->F2->LastDay[1], Variant("20240101"));
    EXPECT_EQ(f.Center->F2->LastDay[0], Variant(false));
    f.Center->F2->DayAnswer = "";
    // An empty answer keeps the given text. With slashed text the picker's start day is an
    // 8-character value.
    form->PickDate("2024/01/01", picked);
    EXPECT_EQ(picked, "2024/01/01");
    EXPECT_EQ(ole::VarToStr(f.Center->F2->LastDay[1]).size(), 8u); // today

    // F2 on the print date and the lookup request message both open the picker.
    f.Center->F2->DayAnswer = "20250102";
    // F2 on the print date goes through the same picker and writes its answer into the edit.
    form->F2KeyPressed(vcl::VK_F2, form->edPrintDate);
    EXPECT_EQ(form->edPrintDate->Text(), "2025/01/02");
    // So does the lookup button beside it, through the form's lookup request.
    form->Show();
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetText("");
    f.Center->F2->DayAnswer = "20250103";
    // The button works only with the print date's page active, and leaves the focus on the edit.
    form->btnPrintDate->Click();
    EXPECT_EQ(form->edPrintDate->Text(), "2025/01/03");
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);

    f.Center->F2->PhraseAnswer = "坏账";
    // The chosen phrase replaces the edit's text.
    form->SelectPhrase(form->edCode);
    EXPECT_EQ(form->edCode->Text(), "坏账");

    // In these cases the fourth letter gives the help number's first two digits (R 12, B 13, A 63,
    // M 82), the last two characters follow, and "0000" pads the rest. An X in the fourth or fifth
    // place, or a three-character id, gives no help and ShowHelp returns false.
    struct Case {
        std::string Id;
        std::string Help; // "" for none
    } cases[] = {{"WODR05", "12050000"},
                 {"ACRB57", "13570000"},
                 {"ACRAB1", "63B10000"},
                 {"ACRMR1", "82R10000"},
                 {"ACRAX1", ""},
                 {"WODX05", ""},
                 {"WOA", ""}};
    for (const Case& c : cases) {
        form->FProgramID = c.Id;
        f.Center->Help.clear();
        EXPECT_EQ(form->ShowHelp(), !c.Help.empty()) << c.Id;
        if (c.Help.empty()) continue;
        ASSERT_EQ(f.Center->Help.size(), 1u);
        // The first element sent is the id's three-character prefix.
        EXPECT_EQ(f.Center->Help[0][0], Variant(c.Id.substr(0, 3)));
        EXPECT_EQ(f.Center->Help[0][1], Variant(c.Help)) << c.Id;
    }
}

// RunServerLocally loads the program's server library in this process. Its job writes one line to
// the job log, which the test reads back.
TEST(BaseGeneMessages, ServerLibraryRunsInThisProcess) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    // A 1-based array of two values, read by the job in that order.
    Variant values = ole::VarArrayCreate({1, 2});
    values[1] = "ok";
    values[2] = "20241231";
    EXPECT_TRUE(form->RunServerLocally(Variant("000007"), "WOT001", Variant(1), 1, values, "COMP01",
                                       "B", "WOT001S.Class1", "alice", "COMP01", Variant()));
    // The work center was asked for the library by its lower-cased file name.
    EXPECT_EQ(f.Center->FileLists, std::vector<std::string>{"wot001s.so"});
    std::ifstream log(f.Inst->JobLogPath());
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "start|000007|COMP01|alice|ok|20241231|COMP01|1|3|7");

    // A job that fails reports through the log only.
    values[1] = "fail:余额不足";
    // A value starting with "fail:" makes the job fail, and its reason reaches FMsgText.
    EXPECT_FALSE(form->RunServerLocally(Variant("000008"), "WOT001", Variant(1), 1, values,
                                        "COMP01", "B", "", "alice", "COMP01", Variant()));
    EXPECT_NE(form->FMsgText.find("余额不足"), std::string::npos);
    // The download check sees the work center's file information and may refuse the file.
    static std::string seenInfo, seenFile;
    SetNewFileCheck([](const std::string& info, const std::string& file, bool, std::string& why) {
        seenInfo = info;
        seenFile = file;
        why = "较新的档案下载失败";
        return false;
    });
    // The last directory of the path is joined to the instance root, giving Root +
    // "S_PKG/WOT001S.so".
    f.Center->FileInfo = "<Modify>20260101</Modify><Path>\\\\srv\\S_PKG\\</Path>";
    values[1] = "ok";
    EXPECT_FALSE(form->RunServerLocally(Variant("000010"), "WOT001", Variant(1), 1, values,
                                        "COMP01", "B", "", "alice", "COMP01", Variant()));
    // Removed before any check that could stop the test, so later tests do not inherit it.
    SetNewFileCheck(nullptr);
    EXPECT_EQ(seenInfo, f.Center->FileInfo);
    EXPECT_EQ(seenFile, f.Inst->Root() + "S_PKG/WOT001S.so");
    EXPECT_NE(form->FMsgText.find("较新的档案下载失败"), std::string::npos);
    // No library for the program.
    EXPECT_FALSE(form->RunServerLocally(Variant("000009"), "NOPROG", Variant(1), 1, values,
                                        "COMP01", "B", "", "alice", "COMP01", Variant()));
}

// An English interface: the program's English name, English fallback captions and the dialog
// buttons as the platform names them.
TEST(BaseGeneMessages, EnglishInterface) {
    // The fourth argument sets the interface code page, here 437.
    FormFixture f(false, "127.0.0.1", 211, "437");
    // Under this code page the eighth element of the program row, "Test job", becomes the program
    // name.
    f.Center->Validator->Rows["ADMMB"] =
        ole::VarArrayOf({Variant("测试作业"), Variant(""), Variant(""), Variant(""), Variant("N"),
                         Variant(""), Variant(""), Variant("Test job")});
    ASSERT_TRUE(f.Initialise());
    EXPECT_EQ(f.Form->UICodePage(), "437");
    EXPECT_EQ(f.Form->FProgramName, "Test job");
    EXPECT_FALSE(f.Form->WantLog());
    std::string v;
    // The English fallback caption of the same SYS key family.
    f.Form->GetSysParam("Sys009", v);
    EXPECT_EQ(v, "Inv.Cate.3");
    f.Form->ShowMessageByCode("D", "000001", {}, -1, {});
    ASSERT_EQ(f.Dialogs.R->Dialogs.size(), 1u);
    // No button keeps a Chinese caption, yet D still gives three buttons.
    for (const vcl::TDialogButton& b : f.Dialogs.R->Dialogs[0].Buttons)
        EXPECT_EQ(b.Caption.find("是"), std::string::npos) << b.Caption;
    EXPECT_EQ(f.Dialogs.R->Dialogs[0].Buttons.size(), 3u);
}

// The dialog's face follows the interface's conversion mode: GB2312 for modes 0, 1 and 4, Big5
// for 2 and 3.
TEST(BaseGeneMessages, DialogFontFollowsTheConversionMode) {
    // Code pages 936 and 437 give mode 0 and charset 134; 950 gives mode 2 and charset 136.
    struct Case {
        const char* UICodePage;
        int Mode;
        int Charset;
    } cases[] = {{"936", 0, 134}, {"950", 2, 136}, {"437", 0, 134}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.UICodePage);
        FormFixture f(false, "127.0.0.1", 211, c.UICodePage);
        ASSERT_TRUE(f.Initialise());
        EXPECT_EQ(f.Form->UIConvertMode(), c.Mode);
        f.Form->ShowMessageDialog("x", TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
        ASSERT_EQ(f.Dialogs.R->Dialogs.size(), 1u);
        // The face name is SimSun in every case; only the charset follows the mode.
        EXPECT_EQ(f.Dialogs.R->Dialogs[0].FontName, "SimSun");
        EXPECT_EQ(f.Dialogs.R->Dialogs[0].FontCharset, c.Charset);
    }
}
