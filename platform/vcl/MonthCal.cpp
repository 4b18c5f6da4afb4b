/*
 * Keeps a chosen date as year, month and day fields and draws it as a six-week grid of 42 cells
 * under a title bar with four navigation buttons and a row of weekday titles. After construction,
 * every change of the chosen date, whether from code, keys or the mouse, ends in SetDate. SetDate
 * clamps the values, repaints and fires OnChange only when the date really changes. MoveDays and
 * presses on cells do their arithmetic in std::chrono day counts, so they cross month and year
 * ends, while MoveMonths counts months instead. Every rectangle comes from the current Width and
 * Height, so Paint and MouseDown agree on where each part lies.
 */
#include "platform/vcl/MonthCal.h"

#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vcl {

namespace {

using namespace std::chrono;

// Converts a calendar date to a day count for arithmetic. Callers pass the current fields or the
// month's first day, which SetDate keeps valid and within years 1..9999.
sys_days ToDays(int y, int m, int d) {
    return sys_days{year{y} / month{unsigned(m)} / day{unsigned(d)}};
}

year_month_day FromDays(sys_days d) {
    return year_month_day{d};
}

// The year range the control accepts. SetDate clamps to it, and the move methods drop any step
// that would leave it.
constexpr int kMinYear = 1, kMaxYear = 9999;

} // namespace

// Takes the month's last day from std::chrono, so leap years follow the Gregorian rule: (2024, 2)
// gives 29, (2023, 2) gives 28 and (2023, 13) gives 0.
int DaysInMonth(int y, int m) {
    if (m < 1 || m > 12) return 0;
    return int(unsigned(year_month_day_last{year{y} / month{unsigned(m)} / last}.day()));
}

// Registers TMonthCalendar with the rtl class system as a TCustomControl and exposes FOnChange
// under the name OnChange.
RTL_BEGIN_CLASS(TMonthCalendar, TCustomControl)
c.Event("OnChange", &TMonthCalendar::FOnChange);
RTL_END_CLASS

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner) {
    // The default size is 224 by 176. At that size the title bar is 22 pixels high and the weekday
    // row is 17.
    SetBounds(0, 0, 224, 176);
    SetTabStop(true);
    SetColor(int(clWindow));
    FDayNames = {"日", "一", "二", "三", "四", "五", "六"};
    // Today and the first chosen date both come from the local clock. localtime_r counts tm_year
    // from 1900 and tm_mon from 0, hence the corrections. No OnChange fires here because SetDate
    // is not used.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FToday = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    FYear = FToday[0], FMonth = FToday[1], FDay = FToday[2];
}

// The year is clamped first, then the month, and only then the day, because the day's bound
// depends on both: SetDate(2023, 2, 31) becomes 2023-02-28 and SetDate(2023, 14, 0) becomes
// 2023-12-01. An unchanged date returns before any repaint or event. Otherwise the fields are
// stored before ViewChanged, Invalidate and OnChange, so a handler already reads the new date.
void TMonthCalendar::SetDate(int y, int m, int d) {
    y = std::clamp(y, kMinYear, kMaxYear);
    m = std::clamp(m, 1, 12);
    d = std::clamp(d, 1, DaysInMonth(y, m));
    if (y == FYear && m == FMonth && d == FDay) return;
    FYear = y, FMonth = m, FDay = d;
    ViewChanged(TViewChange::vcState);
    Invalidate();
    FOnChange(this);
}

std::string TMonthCalendar::DateText() const {
    char buf[16];
    // Writes the zero-padded year, month and day with no separators, so 2024-03-05 gives
    // "20240305". The year never needs more than four digits because SetDate keeps it within
    // 1..9999.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", FYear, FMonth, FDay);
    return buf;
}

bool TMonthCalendar::SetDateText(const std::string& text) {
    // Exactly eight ASCII digits are required, which also keeps std::stoi from throwing on the
    // substrings below.
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(4, 2)),
              d = std::stoi(text.substr(6, 2));
    // Validates instead of clamping, so "20230231" is refused even though SetDate would take it as
    // the 28th. Four digits cannot exceed 9999, so only the lower bound is checked. A valid text
    // equal to the current date still returns true, although SetDate then fires no OnChange.
    if (y < kMinYear || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    SetDate(y, m, d);
    return true;
}

void TMonthCalendar::SetToday(int y, int m, int d) {
    // Stored unchecked and without OnChange. Only the red frame in Paint depends on it, so a
    // repaint is all it needs.
    FToday = {y, m, d};
    Invalidate();
}

void TMonthCalendar::MoveDays(int days) {
    // Works on day counts, so steps cross month and year ends: from 2024-02-28, MoveDays(2)
    // reaches 2024-03-01. A result outside years 1..9999 leaves the date unchanged.
    const year_month_day to = FromDays(ToDays(FYear, FMonth, FDay) + std::chrono::days{days});
    if (int(to.year()) < kMinYear || int(to.year()) > kMaxYear) return;
    SetDate(int(to.year()), int(unsigned(to.month())), int(unsigned(to.day())));
}

void TMonthCalendar::MoveMonths(int months) {
    // Counts months from year 0 so that adding and splitting carries into the year. From 2024-01
    // with months -1, the index is 24288 - 1 = 24287, which gives year 2023 and month 12.
    const int index = FYear * 12 + (FMonth - 1) + months;
    const int y = index / 12, m = index % 12 + 1;
    if (y < kMinYear || y > kMaxYear) return;
    // The day is cut to the target month's length, so 2024-01-31 plus one month gives 2024-02-29.
    SetDate(y, m, std::min(FDay, DaysInMonth(y, m)));
}

void TMonthCalendar::SetDayNames(const std::array<std::string, 7>& names) {
    FDayNames = names;
    Invalidate();
}

int TMonthCalendar::TitleHeight() const {
    // At least 20 pixels, otherwise an eighth of the height: 22 at the default height of 176.
    return std::max(20, Height() / 8);
}

int TMonthCalendar::WeekdayHeight() const {
    // At least 16 pixels, otherwise a tenth of the height: 17 at a height of 176.
    return std::max(16, Height() / 10);
}

int TMonthCalendar::FirstOffset() const {
    // Gives the weekday of the month's first day, with Sunday as 0 and Saturday as 6. This is also
    // the number of leading cells filled by the previous month's days, so a month starting on a
    // Friday gives 5.
    return int(weekday{ToDays(FYear, FMonth, 1)}.c_encoding());
}

TRect TMonthCalendar::TitleRect() const {
    return {0, 0, Width(), TitleHeight()};
}

// The title's buttons, square, from the outside in: year, then month.
TRect TMonthCalendar::PrevYearButtonRect() const {
    // Each button is a square inset 2 pixels within the title bar. With h = 22 and a width of 224,
    // the four buttons span x 2..20, 22..40, 184..202 and 204..222.
    const int h = TitleHeight();
    return {2, 2, h - 2, h - 2};
}

TRect TMonthCalendar::PrevButtonRect() const {
    const int h = TitleHeight();
    return {h, 2, 2 * h - 4, h - 2};
}

TRect TMonthCalendar::NextButtonRect() const {
    const int h = TitleHeight();
    return {Width() - 2 * h + 4, 2, Width() - h, h - 2};
}

TRect TMonthCalendar::NextYearButtonRect() const {
    const int h = TitleHeight();
    return {Width() - h + 2, 2, Width() - 2, h - 2};
}

// Six weeks of seven cells below the weekday titles; cell 0 is the Sunday of the first week.
TRect TMonthCalendar::CellRect(int cell) const {
    // Cells start one pixel under the weekday row, and the remaining height is split into six
    // rows. Each edge is a product divided afterwards, so cells tile without gaps when sizes don't
    // divide evenly. At 224 by 176, top is 40, columns are 32 wide, and row edges fall at 40, 62,
    // 85 and 108.
    const int top = TitleHeight() + WeekdayHeight() + 1;
    const int row = cell / 7, col = cell % 7;
    const int w = Width(), h = Height() - top;
    return {col * w / 7, top + row * h / 6, (col + 1) * w / 7, top + (row + 1) * h / 6};
}

TRect TMonthCalendar::DayRect(int d) const {
    if (d < 1 || d > DaysInMonth(FYear, FMonth)) return {};
    // Day d follows FirstOffset leading cells. With an offset of 5, day 1 is cell 5 and day 10 is
    // cell 14, which is row 2, column 0.
    return CellRect(FirstOffset() + d - 1);
}

void TMonthCalendar::KeyDown(uint16_t& key, TShiftState shift) {
    // The base class handles the key first. Each key handled here is cleared to 0 at the end,
    // while the default branch returns so other keys keep their code.
    TCustomControl::KeyDown(key, shift);
    const bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
    switch (key) {
    case VK_LEFT:
        MoveDays(-1);
        break;
    case VK_RIGHT:
        MoveDays(1);
        break;
    case VK_UP:
        MoveDays(-7);
        break;
    case VK_DOWN:
        MoveDays(7);
        break;
    // Page Up and Page Down turn one month, or twelve with Ctrl, and MoveMonths keeps the day
    // within the new month.
    case 0x21: // VK_PRIOR
        MoveMonths(ctrl ? -12 : -1);
        break;
    case 0x22: // VK_NEXT
        MoveMonths(ctrl ? 12 : 1);
        break;
    case 0x24: // VK_HOME
        SetDate(FYear, FMonth, 1);
        break;
    case 0x23: // VK_END
        SetDate(FYear, FMonth, DaysInMonth(FYear, FMonth));
        break;
    default:
        return;
    }
    key = 0;
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // A left press takes the focus so that the keys work afterwards.
    if (CanFocus() && !Focused()) SetFocus();
    const TPoint p{x, y};
    // The buttons are tested before the cells, and each button turns the month or year and ends
    // the handling.
    if (PrevYearButtonRect().Contains(p)) return MoveMonths(-12);
    if (PrevButtonRect().Contains(p)) return MoveMonths(-1);
    if (NextButtonRect().Contains(p)) return MoveMonths(1);
    if (NextYearButtonRect().Contains(p)) return MoveMonths(12);
    // Each of the 42 cells maps to a day counted from the shown month's first. With an offset of
    // 5, cell 0 is five days before the 1st, so a press there chooses a day of the previous month
    // and SetDate switches the view to it. Days outside years 1..9999 are ignored.
    for (int cell = 0; cell < 42; ++cell)
        if (CellRect(cell).Contains(p)) {
            const year_month_day to =
                FromDays(ToDays(FYear, FMonth, 1) + std::chrono::days{cell - FirstOffset()});
            if (int(to.year()) >= kMinYear && int(to.year()) <= kMaxYear)
                SetDate(int(to.year()), int(unsigned(to.month())), int(unsigned(to.day())));
            return;
        }
}

void TMonthCalendar::Paint() {
    TCanvas* canvas = Canvas();
    // The canvas font is reset from the control's font on every paint, because the title switches
    // it to bold and the weekday and day text change its colour.
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(TColor(uint32_t(Color())));
    canvas->FillRect({0, 0, Width(), Height()});

    // The title bar: month and year between the arrows.
    const TRect title = TitleRect();
    canvas->Brush()->SetColor(clActiveCaption);
    canvas->FillRect(title);
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->Font()->SetColor(clCaptionText);
    canvas->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    char caption[32];
    // The caption puts the year before the month, so 2024 and 3 give "2024年3月".
    std::snprintf(caption, sizeof caption, "%d年%d月", FYear, FMonth);
    TRect tr = title;
    DrawTextRect(*canvas, caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas->Font()->SetStyle(TFontStyles{});
    // A button with one arrow (the month) or two (the year).
    auto arrow = [&](const TRect& r, bool left, bool twice) {
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(r);
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(r.Right - 1, r.Top);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Bottom - 1);
        const int cy = (r.Top + r.Bottom) / 2, s = r.Height() / 4;
        canvas->Brush()->SetColor(clBtnText);
        canvas->Pen()->SetColor(clBtnText);
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            const int cx = (r.Left + r.Right) / 2 + (twice ? (i == 0 ? -s / 2 - 1 : s / 2 + 1) : 0);
            if (left)
                canvas->Polygon({{cx - s / 2, cy}, {cx + s / 2, cy - s}, {cx + s / 2, cy + s}});
            else
                canvas->Polygon({{cx + s / 2, cy}, {cx - s / 2, cy - s}, {cx - s / 2, cy + s}});
        }
    };
    arrow(PrevYearButtonRect(), true, true);
    arrow(PrevButtonRect(), true, false);
    arrow(NextButtonRect(), false, false);
    arrow(NextYearButtonRect(), false, true);

    // The weekday titles, Sunday and Saturday in red, over a line.
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    // The columns use the same col * Width / 7 edges as CellRect, so the titles line up with the
    // day cells.
    const int wtop = TitleHeight(), wh = WeekdayHeight();
    for (int col = 0; col < 7; ++col) {
        TRect r{col * Width() / 7, wtop, (col + 1) * Width() / 7, wtop + wh};
        canvas->Font()->SetColor(col == 0 || col == 6 ? TColor(clRed) : clWindowText);
        DrawTextRect(*canvas, FDayNames[size_t(col)], r,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    canvas->Pen()->SetColor(clGrayText);
    canvas->MoveTo(4, wtop + wh);
    canvas->LineTo(Width() - 4, wtop + wh);

    // The days: the shown month's in the text colour, the neighbours' in grey; the chosen day
    // highlighted, today framed in red.
    const sys_days first = ToDays(FYear, FMonth, 1);
    // The first day and its offset are computed once for all 42 cells.
    const int offset = FirstOffset();
    for (int cell = 0; cell < 42; ++cell) {
        // Uses the same cell-to-day mapping as MouseDown, so each number drawn is the day a press
        // on that cell chooses.
        const year_month_day d = FromDays(first + std::chrono::days{cell - offset});
        const int dy = int(d.year()), dm = int(unsigned(d.month())), dd = int(unsigned(d.day()));
        TRect r = CellRect(cell);
        const bool inMonth = dm == FMonth && dy == FYear;
        // Only a day of the shown month can be chosen, so a grey neighbour day is never
        // highlighted even when its number equals FDay.
        const bool chosen = inMonth && dd == FDay;
        if (chosen) {
            canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas->Brush()->SetColor(clHighlight);
            canvas->FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
            if (Focused())
                canvas->DrawFocusRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
        }
        // Today is framed after any highlight so the frame stays visible on the chosen day.
        // FrameRect draws with the brush, hence the red brush.
        if (dy == FToday[0] && dm == FToday[1] && dd == FToday[2]) {
            canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas->Brush()->SetColor(clRed);
            canvas->FrameRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
        }
        // A clear brush draws the number over the highlight without its own background.
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        canvas->Font()->SetColor(chosen ? clHighlightText : inMonth ? clWindowText : clGrayText);
        DrawTextRect(*canvas, std::to_string(dd), r,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The control's edge.
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    // The edge is framed last so that no cell covers it.
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect({0, 0, Width(), Height()});
}

} // namespace vcl
