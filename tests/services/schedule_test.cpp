// Periodic schedules: the first run date of each cycle, and the run sequence the job server
// follows, checked against a calendar built on <chrono>.
#include "services/LibStrs.h"
#include "services/Schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace std::chrono;
using ole::Variant;
using schedule::RunStatus;
using schedule::RunTime;

namespace {

// The schedule takes and returns dates as "yyyymmdd"; this renders a chrono day in that form, for
// inputs and for expected runs.
std::string Date8(sys_days d) {
    const year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buf;
}

sys_days Day(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}};
}

// Flattens an answer into one string: "yyyymmdd hh:nn:ss", "finished", or "invalid: " with the
// reason. Whole answers then compare with EXPECT_EQ and show up readably in failure messages.
std::string Show(const schedule::RunAnswer& a) {
    switch (a.Status) {
    case RunStatus::Run: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", a.At.Date.c_str(), a.At.Hour,
                      a.At.Minute, a.At.Second);
        return buf;
    }
    case RunStatus::Finished:
        return "finished";
    default:
        return "invalid: " + a.Error;
    }
}

// Gives the same text Show gives for a run, so expected and actual runs compare directly.
std::string RunOn(sys_days d, int hour, int minute, int second = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", Date8(d).c_str(), hour, minute, second);
    return buf;
}

RunTime At(sys_days d, int hour, int minute, int second = 0) {
    return RunTime{Date8(d), hour, minute, second};
}

// --- the independent calendar: which days a cycle runs on -----------------------------------

sys_days SundayOf(sys_days d) {
    // Weekday subtraction yields 0 to 6 days, so this is the Sunday on or before d. Weeks are
    // counted Sunday to Saturday, matching the 0 that c_encoding gives Sunday.
    return d - (weekday{d} - Sunday);
}

// Counts calendar months only and ignores the day: from the last day of one month to the first of
// the next is 1.
int MonthsBetween(sys_days a, sys_days b) {
    const year_month_day x{a}, y{b};
    return int(((y.year() / y.month()) - (x.year() / x.month())).count());
}

// Runs fall in periods r0, r0 + N, r0 + 2N, ... counted from the start's period.
bool OnStep(int r, int r0, int every) {
    return r >= r0 && (r - r0) % every == 0;
}

using Calendar = std::function<bool(sys_days)>;

// Runs on the start day and every n days after, never before the start.
Calendar EveryDays(sys_days start, int n) {
    return [=](sys_days d) { return d >= start && (d - start).count() % n == 0; };
}

Calendar EveryWeeks(sys_days start, int n, std::vector<unsigned> weekdays) {
    return [=](sys_days d) {
        // Sunday is 0 and Saturday 6, as in the cycle's weekday numbers.
        const unsigned wd = weekday{d}.c_encoding();
        for (unsigned w : weekdays) {
            if (w != wd) continue;
            // r is the number of whole weeks from the start's week to d's week.
            const int r = int((SundayOf(d) - SundayOf(start)).count() / 7);
            // The first run falls N-1 weeks after the start week if the weekday is the start's own
            // or later in that week, otherwise N weeks after. From a Wednesday every 2 weeks,
            // Friday gives r0 1, the Friday of the next week. Monday, already passed, gives r0 2,
            // the Monday two weeks on.
            if (OnStep(r, w >= weekday{start}.c_encoding() ? n - 1 : n, n)) return true;
        }
        return false;
    };
}

Calendar MonthlyOnDay(sys_days start, int n, unsigned dayOfMonth) {
    const unsigned startDay = unsigned(year_month_day{start}.day());
    return [=](sys_days d) {
        const year_month_day ymd{d};
        const unsigned last =
            unsigned(year_month_day_last{ymd.year(), month_day_last{ymd.month()}}.day());
        // A day beyond the month's end, or below 1, runs on the last day. Day 31 in a 28-day
        // February runs on the 28th, and day 45 runs on every month's last day.
        const unsigned target = dayOfMonth >= 1 && dayOfMonth <= last ? dayOfMonth : last;
        return unsigned(ymd.day()) == target &&
               OnStep(MonthsBetween(start, d), dayOfMonth >= startDay ? n - 1 : n, n);
    };
}

Calendar MonthlyOnWeekday(sys_days start, int n, int ordinal, unsigned wd) {
    // Ordinals 0 to 3 pick the first to fourth such weekday; 4 picks the last one in the month.
    auto target = [=](year_month ym) {
        return ordinal < 4 ? sys_days{year_month_weekday{ym.year(), ym.month(),
                                                         weekday{wd}[unsigned(ordinal) + 1]}}
                           : sys_days{year_month_weekday_last{ym.year(), ym.month(),
                                                              weekday_last{weekday{wd}}}};
    };
    const year_month_day s{start};
    // The first candidate is the target in the month N-1 after the start's; if it falls before the
    // start, the first run moves to month N. With N 1 this is the start's own month, so from a
    // Wednesday past the month's first Monday, the first Monday moves to the next month.
    const int r0 = target(s.year() / s.month() + months(n - 1)) < start ? n : n - 1;
    return [=](sys_days d) {
        const year_month_day ymd{d};
        return d == target(ymd.year() / ymd.month()) && OnStep(MonthsBetween(start, d), r0, n);
    };
}

// Name labels failure messages, Cycle goes to the schedule, and Runs is the independent calendar
// the answers are judged by.
struct Case {
    std::string Name;
    Variant Cycle;
    Calendar Runs;
};

// Every run of the schedule from FirstRun and NextRun, compared with the calendar's; each run
// is also asked for from one second before it. Range: 0 no end (up to `horizon`), 1 after
// `runs` runs, 2 up to `end`.
void Walk(const Case& c, sys_days start, int hour, int minute, int rangeKind, int runs,
          sys_days end, sys_days horizon, int& failures) {
    // Expected run days come from scanning every day from the start to the end date or the
    // horizon; for a run count, only the first runs are kept.
    std::vector<sys_days> expected;
    const sys_days stop = rangeKind == 2 ? end : horizon;
    for (sys_days d = start; d <= stop; d += days(1))
        if (c.Runs(d)) expected.push_back(d);
    // Runs left beyond the horizon leave the end after a number of runs unchecked.
    const bool ends = rangeKind == 2 || (rangeKind == 1 && expected.size() >= size_t(runs));
    if (rangeKind == 1 && expected.size() > size_t(runs)) expected.resize(size_t(runs));

    const Variant range = rangeKind == 0   ? schedule::NoEnd(Date8(start))
                          : rangeKind == 1 ? schedule::EndAfterRuns(Date8(start), runs)
                                           : schedule::EndByDate(Date8(start), Date8(end));
    const Variant periodic = schedule::PeriodicArray(hour, minute, c.Cycle, range);
    // Every failure is counted, but only the first ten are reported. Each case stops at its first
    // mismatch, since the later runs would all differ from there.
    auto fail = [&](const std::string& what) {
        if (++failures <= 10)
            ADD_FAILURE() << c.Name << " from " << Date8(start) << " range " << rangeKind << ": "
                          << what;
    };
    // The first run is asked for at 13:14:15 on the start day, yet it is expected on that day at
    // the run time even when that time is earlier. FirstRun thus does not skip the start day's run
    // for a time already passed.
    schedule::RunAnswer a = schedule::FirstRun(periodic, At(start, 13, 14, 15));
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string want = RunOn(expected[i], hour, minute);
        if (Show(a) != want)
            return fail("run " + std::to_string(i + 1) + " is " + Show(a) + ", expected " + want);
        if (i > 0) {
            // Asking from one second before each run must give that run. secs is the run's time
            // less a second, wrapped past midnight: for 08:00 it is 28799, which is 07:59:59. For
            // 00:00 it is 86399, which is 23:59:59 of the day before, hence the day stepped back.
            const sys_days before = hour == 0 && minute == 0 ? expected[i] - days(1) : expected[i];
            const int secs = (hour * 3600 + minute * 60 + 86399) % 86400;
            const auto early =
                schedule::NextRun(periodic, At(before, secs / 3600, secs / 60 % 60, secs % 60), 1);
            if (Show(early) != want)
                return fail("a second before run " + std::to_string(i + 1) + ": " + Show(early));
        }
        // Each call passes the previous run's time and the number of runs made so far, as the job
        // server would.
        a = schedule::NextRun(periodic, a.At, int(i) + 1);
    }
    // Finished is checked only when the expected list is known to be complete: up to an end date,
    // or a run count that the horizon could hold.
    if (ends && a.Status != RunStatus::Finished)
        fail("after " + std::to_string(expected.size()) + " runs: " + Show(a));
}

} // namespace

// An empty result means there is no first run date. This covers hours cycles, which follow the
// moment of submission instead. It also covers starts that are not valid dates and cycles with an
// impossible step, weekday, ordinal, value, kind or shape.
TEST(FirstRunDate, EdgeCases) {
    // 2026-12-16 is a Wednesday; December 2026 begins on a Tuesday and ends on a Thursday.
    const struct {
        const char* start;
        Variant cycle;
        const char* expected;
    } cases[] = {
        {"20261216", schedule::DaysCycle(3), "20261216"},
        {"20261216", schedule::WeeksCycle(1, 5), "20261218"}, // later in the week
        {"20261216", schedule::WeeksCycle(1, 3), "20261216"}, // the start's own weekday
        {"20261216", schedule::WeeksCycle(1, 1), "20261221"}, // passed: the following week
        {"20261216", schedule::WeeksCycle(1, 0), "20261220"},
        {"20261216", schedule::WeeksCycle(2, 5), "20261225"}, // the week after the start week
        {"20261216", schedule::WeeksCycle(2, 1), "20261228"},
        {"20261216", schedule::MonthDayCycle(1, 20), "20261220"},
        {"20261216", schedule::MonthDayCycle(1, 16), "20261216"},
        {"20261216", schedule::MonthDayCycle(1, 10), "20270110"},
        {"20261216", schedule::MonthDayCycle(2, 20), "20270120"},
        {"20240215", schedule::MonthDayCycle(1, 31), "20240229"},
        {"20260215", schedule::MonthDayCycle(1, 31), "20260228"},
        {"20261216", schedule::MonthDayCycle(1, 45), "20261231"},
        {"20261216", schedule::MonthWeekdayCycle(1, 2, 5), "20261218"}, // third Friday
        {"20261216", schedule::MonthWeekdayCycle(1, 2, 3), "20261216"}, // third Wednesday: start
        {"20261216", schedule::MonthWeekdayCycle(1, 0, 1), "20270104"}, // first Monday passed
        {"20261216", schedule::MonthWeekdayCycle(1, 1, 3), "20270113"},
        {"20261216", schedule::MonthWeekdayCycle(1, 4, 4), "20261231"}, // last Thursday = month end
        {"20261216", schedule::MonthWeekdayCycle(1, 4, 1), "20261228"},
        {"20261216", schedule::MonthWeekdayCycle(3, 0, 1), "20270201"},
        {"20261216", schedule::HoursCycle(1.5), ""},
        // Starts that are no date, and cycles that cannot run.
        {"20260230", schedule::DaysCycle(1), ""},
        {"", schedule::DaysCycle(1), ""},
        {"2026121", schedule::WeeksCycle(1, 1), ""},
        {"20261216", schedule::WeeksCycle(1, 7), ""},
        {"20261216", schedule::WeeksCycle(0, 3), ""},
        {"20261216", schedule::MonthWeekdayCycle(1, 5, 1), ""},
        {"20261216", ole::VarArrayOf({0, "x"}), ""},
        {"20261216", ole::VarArrayOf({4, "1"}), ""},
        {"20261216", Variant("1"), ""},
    };
    // The start and the cycle's kind label a failing case.
    for (const auto& c : cases)
        EXPECT_EQ(FirstRunDate(c.start, c.cycle), c.expected)
            << c.start << " " << ole::VarToStr(c.cycle[0]);
}

// From a Wednesday, Monday has passed and Friday has not, so the weekly cycle runs on Friday
// first. Every 2 weeks, Friday falls in the next week and Monday in the week after, so Friday
// again comes first.
TEST(FirstRunDate, SeveralWeekdaysRunOnTheEarliest) {
    EXPECT_EQ(FirstRunDate("20261216", schedule::WeeksCycle(1, {1, 5})), "20261218");
    EXPECT_EQ(FirstRunDate("20261216", schedule::WeeksCycle(2, {1, 5})), "20261225");
}

// Every cycle kind over several years of starts, N and range ends.
TEST(NextRun, FollowsTheCalendarForEveryCycle) {
    std::vector<sys_days> starts;
    // A 53-day step moves each start four weekdays on and across days of the month. The fixed
    // starts add month ends, leap days and a year end.
    for (sys_days d = Day(2019, 12, 1); d < Day(2026, 6, 1); d += days(53))
        starts.push_back(d);
    for (sys_days d : {Day(2024, 1, 31), Day(2024, 2, 29), Day(2023, 2, 28), Day(2024, 12, 31),
                       Day(2025, 3, 31), Day(2027, 12, 26)})
        starts.push_back(d);

    int failures = 0, index = 0;
    for (sys_days start : starts) {
        std::vector<Case> cases;
        for (int n : {1, 2, 3, 7, 30, 45})
            cases.push_back({"every " + std::to_string(n) + " days", schedule::DaysCycle(n),
                             EveryDays(start, n)});
        for (int n : {1, 2, 3})
            for (int w = 0; w < 7; ++w)
                cases.push_back({"every " + std::to_string(n) + " weeks on " + std::to_string(w),
                                 schedule::WeeksCycle(n, w), EveryWeeks(start, n, {unsigned(w)})});
        cases.push_back({"weekly on 1,3,5", schedule::WeeksCycle(1, {5, 1, 3}),
                         EveryWeeks(start, 1, {1, 3, 5})});
        cases.push_back({"every 2 weeks on 0,6", schedule::WeeksCycle(2, {0, 6}),
                         EveryWeeks(start, 2, {0, 6})});
        for (int n : {1, 2, 3, 12})
            for (int d : {1, 15, 28, 29, 30, 31})
                cases.push_back(
                    {"every " + std::to_string(n) + " months on day " + std::to_string(d),
                     schedule::MonthDayCycle(n, d), MonthlyOnDay(start, n, unsigned(d))});
        for (int n : {1, 2, 5})
            for (int k = 0; k <= 4; ++k)
                for (int w : {index % 7, (index + 3) % 7})
                    cases.push_back({"every " + std::to_string(n) + " months, week " +
                                         std::to_string(k) + " weekday " + std::to_string(w),
                                     schedule::MonthWeekdayCycle(n, k, w),
                                     MonthlyOnWeekday(start, n, k, unsigned(w))});
        for (const Case& c : cases) {
            ++index;
            // The running index varies everything else per case: hour 0 to 23, minute in steps of
            // 7, range kind 0 to 2, a run count of 1 to 6, and an end date 150 to 449 days on. The
            // horizon is 480 days, so every end date falls inside it.
            const int hour = index % 24, minute = index * 7 % 60;
            Walk(c, start, hour, minute, index % 3, 1 + index % 6, start + days(150 + index % 300),
                 start + days(480), failures);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(NextRun, HourlyStepsCrossMidnightMonthsAndYears) {
    int failures = 0;
    // Hourly cycles ignore the array's 08:00. The first run is the submission moment itself, and
    // each next run is the previous one plus h hours rounded to whole minutes, which the loop
    // mirrors with lround. The steps run over midnight, month ends and the year end. All seven
    // step sizes share the limit of ten failures.
    for (double h : {0.25, 1.0, 1.5, 7.0, 24.0, 25.0, 49.5}) {
        const Variant periodic =
            schedule::PeriodicArray(8, 0, schedule::HoursCycle(h), schedule::NoEnd("20231201"));
        sys_seconds t = sys_days{Day(2023, 12, 30)} + hours(22) + minutes(10) + seconds(5);
        auto first =
            schedule::FirstRun(periodic, At(floor<days>(t), 22, 10, 5)); // the moment of submission
        ASSERT_EQ(Show(first), "20231230 22:10:05");
        RunTime last = first.At;
        for (int i = 0; i < 1500 && failures < 10; ++i) {
            t += minutes(std::lround(h * 60));
            const sys_days d = floor<days>(t);
            // hh_mm_ss splits the time since midnight into hour, minute and second fields.
            const hh_mm_ss hms{t - d};
            const std::string want = RunOn(d, int(hms.hours().count()), int(hms.minutes().count()),
                                           int(hms.seconds().count()));
            const auto a = schedule::NextRun(periodic, last, i + 1);
            if (Show(a) != want) {
                ++failures;
                ADD_FAILURE() << h << " hours after " << last.Date << ": " << Show(a)
                              << ", expected " << want;
            }
            last = a.At;
        }
    }
    // Two hours from late on 28 February of a leap year.
    const Variant periodic =
        schedule::PeriodicArray(0, 0, schedule::HoursCycle(2), schedule::NoEnd("20240201"));
    EXPECT_EQ(Show(schedule::NextRun(periodic, At(Day(2024, 2, 28), 23, 30), 1)),
              "20240229 01:30:00");
    // Hours are rounded to whole minutes: 2.05 hours is 123 minutes, not 122.99…
    const Variant odd =
        schedule::PeriodicArray(0, 0, ole::VarArrayOf({3, "2.05"}), schedule::NoEnd("20240201"));
    EXPECT_EQ(Show(schedule::NextRun(odd, At(Day(2024, 2, 28), 23, 0), 1)), "20240229 01:03:00");
    // A step below a minute is one minute.
    const Variant fast =
        schedule::PeriodicArray(0, 0, ole::VarArrayOf({3, "0.001"}), schedule::NoEnd("20240201"));
    EXPECT_EQ(Show(schedule::NextRun(fast, At(Day(2024, 2, 28), 23, 59, 30), 1)),
              "20240229 00:00:30");
}

TEST(NextRun, RangeEnds) {
    const Variant weekly = schedule::WeeksCycle(1, 3); // Wednesdays, from 2026-12-16
    // After three runs.
    const Variant three =
        schedule::PeriodicArray(9, 30, weekly, schedule::EndAfterRuns("20261216", 3));
    // Asked at 10:00 on the start day, the first run is still that day's 09:30.
    EXPECT_EQ(Show(schedule::FirstRun(three, At(Day(2026, 12, 16), 10, 0))), "20261216 09:30:00");
    EXPECT_EQ(Show(schedule::NextRun(three, At(Day(2026, 12, 16), 9, 30), 2)), "20261223 09:30:00");
    // The count passed is the number of runs already made; with three of three made, the range is
    // finished.
    EXPECT_EQ(Show(schedule::NextRun(three, At(Day(2026, 12, 23), 9, 30), 3)), "finished");

    // By an end date: a run on the end date itself still happens.
    const Variant byDate =
        schedule::PeriodicArray(9, 30, weekly, schedule::EndByDate("20261216", "20261230"));
    EXPECT_EQ(Show(schedule::NextRun(byDate, At(Day(2026, 12, 23), 9, 30), 2)),
              "20261230 09:30:00");
    EXPECT_EQ(Show(schedule::NextRun(byDate, At(Day(2026, 12, 30), 9, 30), 3)), "finished");
    // A first run after the end date never happens.
    const Variant none = schedule::PeriodicArray(0, 0, schedule::MonthDayCycle(1, 31),
                                                 schedule::EndByDate("20260201", "20260215"));
    // Day 31 from the 1st of February clamps to the 28th, which is after the end date, so the
    // range finishes without any run.
    EXPECT_EQ(Show(schedule::FirstRun(none, At(Day(2026, 2, 1), 10, 0))), "finished");
    // Hourly runs stop at the end of the end date.
    const Variant hourly = schedule::PeriodicArray(0, 0, schedule::HoursCycle(1.5),
                                                   schedule::EndByDate("20261216", "20261216"));
    // 22:00 plus an hour and a half is 23:30, still on the end date; the next step, 01:00 the next
    // day, lies beyond it.
    EXPECT_EQ(Show(schedule::NextRun(hourly, At(Day(2026, 12, 16), 22, 0), 5)),
              "20261216 23:30:00");
    EXPECT_EQ(Show(schedule::NextRun(hourly, At(Day(2026, 12, 16), 23, 30), 6)), "finished");
    // The calendar ends with the year 9999 (every 12 months on day 31 from January: December).
    const Variant yearly =
        schedule::PeriodicArray(0, 0, schedule::MonthDayCycle(12, 31), schedule::NoEnd("99990101"));
    // The 31st is not before the start's 1st, so with N 12 the first run is 11 months on, in
    // December. The next run would lie past the calendar's end, so the answer is finished.
    EXPECT_EQ(Show(schedule::FirstRun(yearly, At(Day(9999, 1, 1), 0, 0))), "99991231 00:00:00");
    EXPECT_EQ(Show(schedule::NextRun(yearly, At(Day(9999, 12, 31), 0, 0), 1)), "finished");
}

// A server that was down passes the time it is now: missed runs are skipped, not replayed.
TEST(NextRun, LateCallsLandOnTheCycle) {
    const Variant monthly = schedule::PeriodicArray(6, 0, schedule::MonthDayCycle(2, 31),
                                                    schedule::NoEnd("20240110")); // Feb, Apr, Jun…
    // Day 31 is ahead of the start's 10th, so with N 2 runs fall in the month after the start's
    // and every second month from there, each clamped to its month's end.
    EXPECT_EQ(Show(schedule::NextRun(monthly, At(Day(2024, 3, 10), 12, 0), 1)),
              "20240430 06:00:00");
    // At 05:59 on a run day that run is still ahead; at exactly 06:00 it counts as done, and the
    // next cycle month follows.
    EXPECT_EQ(Show(schedule::NextRun(monthly, At(Day(2024, 4, 30), 5, 59), 1)),
              "20240430 06:00:00");
    EXPECT_EQ(Show(schedule::NextRun(monthly, At(Day(2024, 4, 30), 6, 0), 1)), "20240630 06:00:00");
    // Before the first run the answer is the first run.
    EXPECT_EQ(Show(schedule::NextRun(monthly, At(Day(2023, 5, 1), 0, 0), 0)), "20240229 06:00:00");
}

// The array holds the "Y" flag at [0], an hh:nn time at [1], the cycle at [2] and the range at
// [3]. The range holds a start date, an end kind and its value. Each fault gives Invalid, with an
// error naming the element and, where there is one, the quoted bad value.
TEST(NextRun, MalformedArraysAreNamed) {
    const Variant days = schedule::DaysCycle(1);
    const Variant range = schedule::NoEnd("20261216");
    const struct {
        Variant periodic;
        const char* mentions;
    } cases[] = {
        {Variant(), "[0]"},
        {ole::VarArrayOf({"N", "08:00", days, range}), "[0] is not \"Y\": \"N\""},
        {ole::VarArrayOf({"Y", "24:00", days, range}), "[1] run time is not hh:nn: \"24:00\""},
        {ole::VarArrayOf({"Y", "08:00", days}), "[3] range"},
        {ole::VarArrayOf({"Y", "08:00", schedule::DaysCycle(0), range}),
         "days is not a positive number: \"0\""},
        {ole::VarArrayOf({"Y", "08:00", schedule::WeeksCycle(1, 9), range}),
         "weekday is not 0..6: \"9\""},
        {ole::VarArrayOf({"Y", "08:00", schedule::HoursCycle(-1), range}), "hours"},
        {ole::VarArrayOf({"Y", "08:00", schedule::HoursCycle(NAN), range}), "hours"},
        {ole::VarArrayOf({"Y", "08:00", days, ole::VarArrayOf({"2026", 0})}),
         "start date is not a date: \"2026\""},
        {ole::VarArrayOf({"Y", "08:00", days, ole::VarArrayOf({"20261216", 3})}), "range end"},
        {ole::VarArrayOf({"Y", "08:00", days, schedule::EndAfterRuns("20261216", 0)}),
         "number of runs"},
        {ole::VarArrayOf({"Y", "08:00", days, ole::VarArrayOf({"20261216", 2, ""})}),
         "end date is not a date"},
    };
    for (const auto& c : cases) {
        const auto a = schedule::NextRun(c.periodic, At(Day(2026, 12, 16), 8, 0), 1);
        EXPECT_EQ(a.Status, RunStatus::Invalid) << c.mentions;
        EXPECT_NE(a.Error.find(c.mentions), std::string::npos) << a.Error;
    }
    const Variant good = schedule::PeriodicArray(8, 0, days, range);
    // A well-formed array asked about an impossible date is also Invalid, and the error names that
    // date.
    const auto a = schedule::NextRun(good, RunTime{"20261232", 8, 0, 0}, 1);
    EXPECT_EQ(a.Status, RunStatus::Invalid);
    EXPECT_NE(a.Error.find("20261232"), std::string::npos) << a.Error;
}

// DateTimeOf and RunTimeOf must invert each other to the second, over dates from early in the
// calendar to its last day.
TEST(RunTime, RoundTripsThroughTDateTime) {
    for (const RunTime& t : {RunTime{"20261216", 9, 30, 0}, RunTime{"18991229", 6, 0, 0},
                             RunTime{"17530101", 23, 59, 59}, RunTime{"99991231", 0, 0, 1}}) {
        EXPECT_EQ(schedule::RunTimeOf(schedule::DateTimeOf(t)), t) << t.Date;
    }
}
