// The month calendar control and the date picker built on it.
#include "suite/workcenter/InputDay.h"
#include "suite/workcenter/LookupWindows.h"
#include "tests/workcenter_ui/PickerFixture.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/MonthCal.h"

#include <QColor>
#include <QImage>

using namespace vcl;
using namespace picker_test;
using workcenter::TfrmInputDay;

namespace {

// Creates a calendar with no owner and counts its OnChange events. Because there is no owner,
// TearDown must Free it.
class MonthCalendar : public HeadlessPicker {
protected:
    void SetUp() override {
        HeadlessPicker::SetUp();
        Cal = Create<TMonthCalendar>(nullptr);
        // Cal is freed in TearDown, before the fixture and its Changes member are destroyed, so
        // the handler never points at a dead counter.
        Cal->SetOnChange(rtl::MethodOf<&ChangeCounter::Changed>(&Changes));
    }
    void TearDown() override {
        Cal->Free();
        HeadlessPicker::TearDown();
    }
    struct ChangeCounter : rtl::TObject {
        int Count = 0;
        void Changed(rtl::TObject*) { ++Count; }
    };
    TMonthCalendar* Cal = nullptr;
    ChangeCounter Changes;
};

// The rejected inputs cover a non-leap 29 February, seven and nine digits, a letter, year 0, month
// 13, day 0, 31 April, empty text and a sign. Each failure must leave the earlier date in place.
TEST_F(MonthCalendar, TakesOnlyRealDays) {
    ASSERT_TRUE(Cal->SetDateText("20240229"));
    EXPECT_EQ(Cal->DateText(), "20240229");
    for (const char* bad : {"20230229", "2024022", "202402290", "2024a229", "00000101", "20241301",
                            "20240100", "20240431", "", "-2024010"}) {
        EXPECT_FALSE(Cal->SetDateText(bad)) << bad;
        EXPECT_EQ(Cal->DateText(), "20240229") << bad;
    }
    // SetDate keeps the day within the month.
    Cal->SetDate(2023, 2, 31);
    EXPECT_EQ(Cal->DateText(), "20230228");
}

// Arrows move by a day or a week across month and year ends. PageUp and PageDown move a month,
// Ctrl with them a year, each clamping the day (31 January + 1 month gives 29 February). Home and
// End go to the month's first and last day. The first and last representable days do not move.
TEST_F(MonthCalendar, KeysMoveByDayWeekMonthAndYear) {
    const struct {
        const char* from;
        uint16_t key;
        TShiftState shift;
        const char* to;
    } cases[] = {
        {"20240131", VK_RIGHT, {}, "20240201"},
        {"20240301", VK_LEFT, {}, "20240229"},
        {"20241231", VK_DOWN, {}, "20250107"},
        {"20240110", VK_UP, {}, "20240103"},
        {"20240131", kPageDown, {}, "20240229"},
        {"20240331", kPageUp, {}, "20240229"},
        {"20240115", kPageUp, {}, "20231215"},
        {"20240229", kPageDown, {TShiftStateItem::ssCtrl}, "20250228"},
        {"20240229", kPageUp, {TShiftStateItem::ssCtrl}, "20230228"},
        {"20240315", kHome, {}, "20240301"},
        {"20240315", kEnd, {}, "20240331"},
        {"00010101", VK_LEFT, {}, "00010101"}, // the first day there is
        {"99991231", VK_RIGHT, {}, "99991231"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Cal->SetDateText(c.from)) << c.from;
        // A copy is taken because DoKeyDown takes the key by reference and sets it to 0 once the
        // calendar handles it.
        uint16_t key = c.key;
        Cal->DoKeyDown(key, c.shift);
        EXPECT_EQ(Cal->DateText(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(key, 0) << "the calendar took the key";
    }
}

// Only the first click is checked against the change counter; it fires OnChange exactly once. A
// 32nd day has no cell, so its rect is empty.
TEST_F(MonthCalendar, ClicksChooseDaysAndTurnMonths) {
    Cal->SetDateText("20240310"); // March 2024 begins on a Friday
    Changes.Count = 0;
    auto click = [&](const TRect& r) {
        Cal->MouseDown(TMouseButton::mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    click(Cal->DayRect(15));
    EXPECT_EQ(Cal->DateText(), "20240315");
    EXPECT_EQ(Changes.Count, 1);
    EXPECT_TRUE(Cal->DayRect(32).IsEmpty());
    // The first cell is the Sunday before: February 25th.
    TRect first = Cal->DayRect(1);
    // The 1st of March is a Friday, five columns after Sunday. A cell five widths left of day 1 is
    // Sunday 25 February, and clicking it moves the date there. The arrow buttons then keep day 25
    // while stepping months and years. A right click changes nothing.
    click(
        {first.Left - 5 * first.Width(), first.Top, first.Left - 4 * first.Width(), first.Bottom});
    EXPECT_EQ(Cal->DateText(), "20240225");
    click(Cal->NextButtonRect());
    EXPECT_EQ(Cal->DateText(), "20240325");
    click(Cal->PrevButtonRect());
    click(Cal->PrevButtonRect());
    EXPECT_EQ(Cal->DateText(), "20240125");
    click(Cal->NextYearButtonRect());
    EXPECT_EQ(Cal->DateText(), "20250125");
    click(Cal->PrevYearButtonRect());
    click(Cal->PrevYearButtonRect());
    EXPECT_EQ(Cal->DateText(), "20230125");
    Cal->MouseDown(TMouseButton::mbRight, {}, 100, 100);
    EXPECT_EQ(Cal->DateText(), "20230125");
}

// Today, set apart from the chosen date, is marked red at the left edge of its cell. The chosen
// day's cell is filled with the highlight colour. That colour is unpacked red from the low byte,
// then green, then blue, by the shifts shown.
TEST_F(MonthCalendar, PaintsTheChosenDayAndMarksToday) {
    Cal->SetBounds(0, 0, 280, 210);
    Cal->SetToday(2024, 3, 8);
    Cal->SetDateText("20240320");
    const QImage& img = Cal->PaintImage();
    const TRect today = Cal->DayRect(8), chosen = Cal->DayRect(20);
    EXPECT_EQ(QColor(img.pixel(today.Left + 1, (today.Top + today.Bottom) / 2)), QColor(Qt::red));
    const uint32_t hl = ColorToRGB(clHighlight);
    EXPECT_EQ(QColor(img.pixel(chosen.Left + 3, chosen.Top + 3)),
              QColor(hl & 0xFF, (hl >> 8) & 0xFF, (hl >> 16) & 0xFF));
}

class DatePicker : public HeadlessPicker {};

// From 31 December, Right gives 1 January and PageDown then gives 1 February. Return closes the
// picker with that day.
TEST_F(DatePicker, EnterAnswersTheDayTheKeysReached) {
    OnModal<TfrmInputDay>([](TfrmInputDay& f) {
        EXPECT_EQ(f.Caption(), "坏账日期");
        EXPECT_EQ(f.ActiveControl(), f.calDay);
        Key(f.calDay, VK_RIGHT);
        Key(f.calDay, kPageDown);
        Key(f.calDay, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowInputDayWindow("坏账日期", "20241231"), "20250201");
}

// For an initial value that is not an eight-digit real day, the picker starts on the calendar's
// own today. Escape then answers "".
TEST_F(DatePicker, StartsOnTodayWithoutARealDayAndEscapeCancels) {
    for (const char* initial : {"", "20241345", "2024/12/31"}) {
        SCOPED_TRACE(initial);
        std::string seen;
        OnModal<TfrmInputDay>([&](TfrmInputDay& f) {
            char today[16];
            std::snprintf(today, sizeof today, "%04d%02d%02d", f.calDay->TodayYear(),
                          f.calDay->TodayMonth(), f.calDay->TodayDay());
            EXPECT_EQ(f.Answer(), today);
            Key(f.calDay, VK_ESCAPE);
        });
        EXPECT_EQ(workcenter::ShowInputDayWindow("", initial), "");
    }
}

// Each press on the next-month arrow counts, including the double-click's second press. So 15
// January becomes 15 March, and no day is chosen. A double click on day 9 then answers 9 March.
TEST_F(DatePicker, DoubleClickOnADayChoosesItButNotOnTheArrows) {
    OnModal<TfrmInputDay>([](TfrmInputDay& f) {
        const TRect arrow = f.calDay->NextButtonRect();
        f.calDay->MouseDown(TMouseButton::mbLeft, {}, arrow.Left + 2, arrow.Top + 2);
        f.calDay->MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssDouble}, arrow.Left + 2,
                            arrow.Top + 2);
        EXPECT_EQ(f.ModalResult(), mrNone);
        const TRect day = f.calDay->DayRect(9);
        f.calDay->MouseDown(TMouseButton::mbLeft, {}, day.Left + 3, day.Top + 3);
        f.calDay->MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssDouble}, day.Left + 3,
                            day.Top + 3);
    });
    // two months on: the arrow was pressed twice (a double click is a second press)
    EXPECT_EQ(workcenter::ShowInputDayWindow("", "20240115"), "20240309");
}

} // namespace
