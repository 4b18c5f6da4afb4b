// Date fields and required fields.
#include "tests/basegene/GeneFixture.h"

#include "components/SelectPnl.h"

#include "platform/vcl/Buttons.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace genetest;
using ole::Variant;

namespace {

bool Ran(const TfrmWOT001* form) {
    return std::find(form->Log.begin(), form->Log.end(), "ok") != form->Log.end();
}

void SetDateFormat(FormFixture& f, int type, const std::string& sep) {
    f.Center->Counter->SysParams["Sys001"] = std::to_string(type);
    f.Center->Counter->SysParams["Sys002"] = sep;
    std::string ignored;
    f.Form->GetSysParam("", ignored);
}

} // namespace

TEST(BaseGeneDates, EveryDateTypeMasksBlanksAndConversion) {
    FormFixture f;
    struct Case {
        int Type;
        std::string Mask, Blank, Text, Db;
    } cases[] = {
        {1, "9999/99/99;1; ", "    /  /  ", "2024/12/31", "20241231"},
        {2, "99/99/9999;1; ", "  /  /    ", "12/31/2024", "20241231"},
        {3, "99/99/9999;1; ", "  /  /    ", "31/12/2024", "20241231"},
        {4, "99/99/99;1; ", "  /  /  ", "13/05/07", "19240507"},
        {5, "999/99/99;1; ", "   /  /  ", "113/05/07", "20240507"},
        {1, "9999/99/99;1; ", "    /  /  ", "2024/13/40", "20241340"},
        {1, "9999/99/99;1; ", "    /  /  ", "2024/1x/01", "2024/1x/01"},
        {1, "9999/99/99;1; ", "    /  /  ", "    /  /  ", ""},
        {9, "/99/99;1; ", "/  /  ", "2024/01/01", ""},
    };
    for (const Case& c : cases) {
        SetDateFormat(f, c.Type, "/");
        EXPECT_EQ(f.Form->DateEditMask(), c.Mask) << c.Type;
        EXPECT_EQ(f.Form->DateBlankText(), c.Blank) << c.Type;
        std::string db = "?";
        f.Form->DisplayToDbDate(c.Text, db);
        EXPECT_EQ(db, c.Db) << c.Type << " " << c.Text;
    }
    SetDateFormat(f, 1, "-");
    std::string db;
    f.Form->DisplayToDbDate("2024-02-29", db);
    EXPECT_EQ(db, "20240229");
    SetDateFormat(f, 0, "");
    EXPECT_EQ(f.Form->DateType(), 0);
    EXPECT_EQ(f.Form->DateSeparator(), "/");
}

TEST(BaseGeneDates, CheckOnLeavingHooksAndOwnHandlers) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->Show();
    // Entering sets the mask up; the date edit's own OnExit runs after a good check.
    form->edDate->SetFocus();
    EXPECT_EQ(form->edDate->EditMask(), "9999/99/99;1; ");
    form->edDate->SetText("2024/12/31");
    form->edCode->SetFocus();
    EXPECT_EQ(form->Log, std::vector<std::string>{"exit:edDate"});
    EXPECT_FALSE(form->FCheckFailed);

    // An impossible date: E;000005, the focus returns, the own handler is not called.
    form->edDate->SetFocus();
    form->edDate->SetText("2024/13/40");
    form->edCode->SetFocus();
    EXPECT_TRUE(form->FCheckFailed);
    EXPECT_EQ(form->ActiveControl(), form->edDate);
    EXPECT_EQ(form->FMsgCodes, "E;000005; ");
    EXPECT_EQ(form->Log.size(), 1u);
    ASSERT_FALSE(f.Dialogs.R->Dialogs.empty());
    EXPECT_EQ(f.Dialogs.R->Dialogs.back().Type, vcl::TMsgDlgType::mtError);

    // Leaving for Cancel checks nothing.
    const size_t shown = f.Dialogs.R->Dialogs.size();
    form->edDate->SetText("2024/1x/01");
    form->btnCancel->SetFocus();
    EXPECT_EQ(f.Dialogs.R->Dialogs.size(), shown);
    EXPECT_EQ(form->ActiveControl(), form->btnCancel);

    // The list holds the job's names first; a new list gives the old controls their handlers.
    EXPECT_EQ(form->FDateFields, "edDate,edPrintDate");
    form->SetDateFields("edCode");
    EXPECT_EQ(form->FDateFields, "edCode,edDate,edPrintDate");
    EXPECT_EQ(form->edDate->OnExit(), form->OnDateFieldExit());
    form->UnhookDateFields("edDate");
    EXPECT_EQ(form->edDate->OnExit().M.Data, form);
    EXPECT_NE(form->edDate->OnExit(), form->OnDateFieldExit());
    EXPECT_FALSE(form->edDate->OnEnter().Assigned());
}

TEST(BaseGeneDates, CheckDateFieldKindsAndPanels) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    // A control of the wrong kind is refused with the list of the accepted ones.
    f.Dialogs.R->Dialogs.clear();
    EXPECT_FALSE(form->CheckDateField(form->rgKind, false));
    ASSERT_EQ(f.Dialogs.R->Dialogs.size(), 1u);
    EXPECT_NE(f.Dialogs.R->Dialogs[0].Text.find("TSelectPanel, TMaskedit, TEdit"),
              std::string::npos);

    // A panel: its begin edit before its end edit; the first bad one takes the focus.
    form->Show();
    form->SetDateFields("spRange");
    EXPECT_EQ(form->spRange->ValueType(), components::TValueType::vt_Date);
    EXPECT_EQ(form->spRange->DateType(), components::TDateType::dt_YYYYMMDD);
    EXPECT_TRUE(form->CheckDateField(form->spRange, true));
    EXPECT_EQ(form->spRange->EditMask(), "9999/99/99;1; ");
    form->spRange->edBegin->SetText("2024/01/01");
    form->spRange->edFinal->SetText("2024/02/30");
    EXPECT_FALSE(form->CheckDateField(form->spRange, false));
    EXPECT_EQ(form->ActiveControl(), form->spRange->edFinal);
    form->spRange->edFinal->SetText("2024/02/29");
    EXPECT_TRUE(form->CheckDateField(form->spRange, false));
    EXPECT_EQ(form->FMsgCodes, ""); // a good check starts a fresh log
    // A plain edit shows the blank date while it is empty.
    EXPECT_TRUE(form->CheckDateField(form->edCode, true));
    EXPECT_EQ(form->edCode->Text(), "    /  /  ");
}

TEST(BaseGeneRequired, PaintBlockEmptyMaskAndPage) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    form->Show();
    const int before = form->mmNote->Color();
    form->SetRequiredFields("edCode, mmNote;N, edDate, spRange;;2, nothing");
    EXPECT_EQ(form->edCode->Color(), 0xAFFFFF);
    EXPECT_EQ(form->mmNote->Color(), 0xAFFFFF);
    EXPECT_EQ(form->spRange->edFinal->Color(), 0xAFFFFF);
    EXPECT_NE(form->spRange->edBegin->Color(), 0xAFFFFF);
    EXPECT_EQ(form->btnOk->OnClick(), form->OnRequiredExit());

    // OK with an empty required edit: E;000037, its page comes forward, no run.
    form->pgOption->SetActivePage(form->tsOption2);
    form->btnOk->Click();
    EXPECT_TRUE(form->FCheckFailed);
    EXPECT_EQ(form->FMsgCodes, "E;000037; ");
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), form->edCode);
    EXPECT_FALSE(Ran(form));

    // A masked edit showing only its literals is empty too; the N item never blocks.
    form->edCode->SetText("C001");
    form->edDate->SetEditMask("9999/99/99;1; ");
    form->edDate->SetText("");
    EXPECT_TRUE(form->CheckRequired(form->FRequiredFields));
    EXPECT_EQ(form->ActiveControl(), form->edDate);
    form->edDate->SetText("2024/12/31");
    form->spRange->edBegin->SetText("A");
    form->spRange->edFinal->SetText("B");
    form->btnOk->Click();
    EXPECT_FALSE(form->FCheckFailed);
    EXPECT_TRUE(Ran(form));

    // A new list puts the recorded colours back first.
    form->SetRequiredFields("edCode");
    EXPECT_EQ(form->mmNote->Color(), before);
    EXPECT_EQ(form->edCode->Color(), 0xAFFFFF);
}

TEST(BaseGeneRequired, PeriodButtonHidesTheLastTab) {
    FormFixture f;
    TfrmWOT001* form = f.Form;
    auto* period = vcl::Create<vcl::TSpeedButton>(form);
    period->SetName("btnPeriod");
    period->SetParent(form->Panel1);
    form->Show();
    form->SetRequiredFields("edCode");
    EXPECT_EQ(period->OnClick(), form->OnRequiredExit());

    // OK with a failed check and the last page not active: the period is released and its
    // page's tab goes.
    period->SetDown(true);
    form->btnOk->Click();
    EXPECT_TRUE(form->FCheckFailed);
    EXPECT_FALSE(period->Down());
    EXPECT_FALSE(form->tsOption2->TabVisible());
    EXPECT_FALSE(Ran(form));

    // Filled in, OK runs the button's own handler.
    form->tsOption2->SetTabVisible(true);
    form->edCode->SetText("C001");
    form->btnOk->Click();
    EXPECT_TRUE(Ran(form));
}
