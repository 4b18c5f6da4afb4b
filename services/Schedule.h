// Periodic jobs: the cycle and range a periodic job carries (its periodic array), the date of
// its first run and the run that follows each run. The form and the job server share this code;
// docs/schedule.md states the rule. Dates are "YYYYMMDD" texts.
#pragma once

#include "platform/ole/Variant.h"

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace schedule {

enum class CycleKind { Days = 0, Weeks = 1, Months = 2, Hours = 3 };

// A cycle array read into its parts.
struct Cycle {
    CycleKind Kind = CycleKind::Days;
    int Every = 1;             // N days, weeks or months (at least 1)
    std::vector<int> Weekdays; // weeks: 0 = Sunday .. 6 = Saturday, ascending, no repeats
    bool ByWeekday = false;    // months: the k-th weekday rather than a day of the month
    int Day = 1;               // months by day; no such day in a month means its last day
    int Ordinal = 0;           // months by weekday: 0..3 first to fourth, 4 the last
    int Weekday = 0;           // months by weekday: 0 = Sunday
    int StepMinutes = 60;      // hours: the step in whole minutes (at least 1)
};

// Cycle arrays as the periodic page builds them: [0] the kind, [1] its parameters.
ole::Variant DaysCycle(int every);
ole::Variant WeeksCycle(int every, int weekday);
// Several weekdays in [1][1] (an array) run on each of them; the page itself sends one.
ole::Variant WeeksCycle(int every, const std::vector<int>& weekdays);
ole::Variant MonthDayCycle(int every, int day);
ole::Variant MonthWeekdayCycle(int every, int ordinal, int weekday);
ole::Variant HoursCycle(double hours);
// Range arrays: [start, 0], [start, 1, runs], [start, 2, end date].
ole::Variant NoEnd(std::string_view start);
ole::Variant EndAfterRuns(std::string_view start, int runs);
ole::Variant EndByDate(std::string_view start, std::string_view endDate);
// The periodic array: "Y", the run time "hh:nn", the cycle and the range.
ole::Variant PeriodicArray(int hour, int minute, const ole::Variant& cycle,
                           const ole::Variant& range);

// False with the reason (naming the element and its value) when the array is malformed.
bool ReadCycle(const ole::Variant& cycle, Cycle& out, std::string& error);

// The date of the first run for a start date; empty for an invalid start and for hourly cycles.
std::string FirstRunDate(std::string_view start, const Cycle& cycle);

// A moment of a run; dates compare as texts, which orders "YYYYMMDD" by time.
struct RunTime {
    std::string Date; // "YYYYMMDD"
    int Hour = 0, Minute = 0, Second = 0;
    auto operator<=>(const RunTime&) const = default;
};
RunTime RunTimeOf(double dateTime); // a TDateTime, to the nearest second
double DateTimeOf(const RunTime& t);

enum class RunStatus { Run, Finished, Invalid };
struct RunAnswer {
    RunStatus Status = RunStatus::Invalid;
    RunTime At;        // Run: when
    std::string Error; // Invalid: what is wrong with the periodic array
};

// The first run of a periodic job submitted at the given moment: the first run date at the run
// time, or for an hourly cycle the moment of submission; Finished when the end date lies
// before it.
RunAnswer FirstRun(const ole::Variant& periodic, const RunTime& submitted);
// The run after the one due at `last`; runCount counts the runs made, that one included.
RunAnswer NextRun(const ole::Variant& periodic, const RunTime& last, int runCount);

} // namespace schedule
