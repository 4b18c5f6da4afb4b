// The calendar date picker: a month calendar with OK and Cancel. The arrows move the day,
// PgUp/PgDn the month, Enter (or a double click on a day) chooses, Escape cancels.
#pragma once

#include "platform/vcl/Forms.h"

#include <string>

namespace vcl {
class TMonthCalendar;
class TPanel;
class TLabel;
class TButton;
} // namespace vcl

namespace workcenter {

class TfrmInputDay : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmInputDay, vcl::TForm)
public:
    explicit TfrmInputDay(vcl::TComponent* owner);
    // Starts on initial ("YYYYMMDD"); today when it is empty or not a real day.
    void Setup(const std::string& caption, const std::string& initial);
    // The chosen day as "YYYYMMDD".
    std::string Answer() const;

    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;

    vcl::TMonthCalendar* calDay = nullptr;
    vcl::TPanel* pnlButtons = nullptr;
    vcl::TLabel* lblToday = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

private:
    void calDayMouseDown(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                         int X, int Y);
};

} // namespace workcenter
