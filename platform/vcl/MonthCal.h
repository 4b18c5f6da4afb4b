// A month calendar: the days of one month in weeks under weekday titles, with the month and
// year in a title bar between arrows to the previous and next month and, outside them, to the
// previous and next year. One day is chosen; the
// keyboard moves it by day (Left/Right), by week (Up/Down) and by month (PgUp/PgDn; with Ctrl
// by year); Home and End go to the month's first and last day. Today is marked.
#pragma once

#include "platform/vcl/Controls.h"

#include <array>
#include <string>

namespace vcl {

class TMonthCalendar : public TCustomControl {
    RTL_DECLARE_CLASS(TMonthCalendar, TCustomControl)
public:
    explicit TMonthCalendar(TComponent* owner);

    int Year() const { return FYear; }
    int Month() const { return FMonth; }
    int Day() const { return FDay; }
    // The day is kept within the month (31 in February gives the 28th or 29th), the year
    // within 1..9999. OnChange follows when the day changed.
    void SetDate(int year, int month, int day);
    // "YYYYMMDD".
    std::string DateText() const;
    // Takes "YYYYMMDD"; false (and nothing changes) for anything that is not a real day.
    bool SetDateText(const std::string& text);
    // Today is the machine's local date unless set (a test's fixed day).
    int TodayYear() const { return FToday[0]; }
    int TodayMonth() const { return FToday[1]; }
    int TodayDay() const { return FToday[2]; }
    void SetToday(int year, int month, int day);
    // Moves the chosen day by days or by months (the day kept within the month).
    void MoveDays(int days);
    void MoveMonths(int months);

    // Sunday first. The titles default to Chinese ("日", "一", ...).
    const std::array<std::string, 7>& DayNames() const { return FDayNames; }
    void SetDayNames(const std::array<std::string, 7>& names);

    // Where the parts are drawn, in client coordinates (for the view and for tests).
    TRect TitleRect() const;
    TRect PrevButtonRect() const;
    TRect NextButtonRect() const;
    TRect PrevYearButtonRect() const;
    TRect NextYearButtonRect() const;
    // The cell of a day of the shown month; empty for a day outside it.
    TRect DayRect(int day) const;

    void KeyDown(uint16_t& key, TShiftState shift) override;
    // A press on an arrow turns the month (or the year); on a day chooses it (a day of the month
    // before or after shows that month).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseClick() override {}
    void Paint() override;

private:
    int TitleHeight() const;
    int WeekdayHeight() const;
    // The first cell's weekday offset of the shown month (0: it starts on Sunday).
    int FirstOffset() const;
    TRect CellRect(int cell) const;
    int FYear = 2000, FMonth = 1, FDay = 1;
    std::array<int, 3> FToday{2000, 1, 1};
    std::array<std::string, 7> FDayNames;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }

protected:
    TNotifyEvent FOnChange;
};

// Days in a month of the Gregorian calendar (0 for a month outside 1..12).
int DaysInMonth(int year, int month);

} // namespace vcl
