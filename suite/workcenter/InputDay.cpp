/*
 * A modal date-picking dialog around a month calendar. Setup applies the caption and selects the
 * initial date, or today if the calendar rejects the initial text, and labels today's date. Answer
 * returns the calendar's date text. Enter or Escape on the calendar, a double click on a day, or
 * the OK button ends the dialog. ShowInputDayWindow runs it through RunPicker with Setup as the
 * preparing step.
 */
#include "suite/workcenter/InputDay.h"

#include "platform/vcl/MonthCal.h"
#include "platform/vcl/StdCtrls.h"
#include "suite/workcenter/LookupWindows.h"
#include "suite/workcenter/PickerText.h"

#include "platform/rtl/ClassBuilder.h"

#include <cstdio>

namespace workcenter {

using namespace vcl;

RTL_BEGIN_CLASS(TfrmInputDay, TForm)
RTL_END_CLASS

TfrmInputDay::TfrmInputDay(TComponent* owner) : TForm(owner) {
    detail::SetupPickerWindow(*this, "frmInputDay", "选择日期", TFormBorderStyle::bsDialog, 300,
                              254);

    calDay = Create<TMonthCalendar>(this);
    calDay->SetName("calDay");
    calDay->SetParent(this);
    calDay->SetBounds(6, 6, 288, 200);
    calDay->SetOnMouseDown(rtl::MethodOf<&TfrmInputDay::calDayMouseDown>(this));

    pnlButtons = Create<TPanel>(this);
    pnlButtons->SetName("pnlButtons");
    pnlButtons->SetParent(this);
    pnlButtons->SetCaption("");
    pnlButtons->SetBevelOuter(TBevelCut::bvNone);
    pnlButtons->SetBounds(0, 212, 300, 42);
    lblToday = Create<TLabel>(this);
    lblToday->SetName("lblToday");
    lblToday->SetParent(pnlButtons);
    lblToday->SetBounds(8, 14, 120, 14);
    detail::AddOkCancel(*this, pnlButtons, btnOk, btnCancel, 144, 8, 72, false);
    // OK closes the dialog through its own modal result; Cancel gets its result inside
    // AddOkCancel.
    btnOk->SetModalResult(mrOk);

    calDay->SetTabOrder(0);
    pnlButtons->SetTabOrder(1);
    SetActiveControl(calDay);
}

void TfrmInputDay::Setup(const std::string& caption, const std::string& initial) {
    if (!caption.empty()) SetCaption(caption);
    // When the initial text isn't accepted as a date, today is selected instead.
    if (!calDay->SetDateText(initial))
        calDay->SetDate(calDay->TodayYear(), calDay->TodayMonth(), calDay->TodayDay());
    char buf[32];
    std::snprintf(buf, sizeof buf, "今天 %04d/%02d/%02d", calDay->TodayYear(), calDay->TodayMonth(),
                  calDay->TodayDay());
    lblToday->SetCaption(buf);
}

std::string TfrmInputDay::Answer() const {
    return calDay->DateText();
}

void TfrmInputDay::KeyDown(uint16_t& key, TShiftState shift) {
    TForm::KeyDown(key, shift);
    // Only unmodified keys on the calendar are taken; the buttons keep their own Enter and Escape.
    if (ActiveControl() != calDay || !shift.Empty()) return;
    if (key == VK_RETURN)
        SetModalResult(mrOk);
    else if (key == VK_ESCAPE)
        SetModalResult(mrCancel);
    else
        return;
    key = 0;
}

void TfrmInputDay::calDayMouseDown(rtl::TObject*, TMouseButton button, TShiftState shift, int,
                                   int y) {
    // A double click on a day (the first click chose it) answers it.
    if (button == TMouseButton::mbLeft && shift.Contains(TShiftStateItem::ssDouble) &&
        y >= calDay->DayRect(1).Top)
        SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------------------------

std::string ShowInputDayWindow(const std::string& caption, const std::string& initial) {
    return detail::RunPicker<TfrmInputDay>(
        [&](TfrmInputDay& form) { form.Setup(caption, initial); });
}

} // namespace workcenter
