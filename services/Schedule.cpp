/*
 * Computes when periodic jobs run, working on whole TDateTime day numbers. Each call to FirstRun
 * or NextRun reads the periodic array afresh into a Periodic through ReadPeriodic and ReadCycle,
 * so no state is kept between calls. Calendar cycles find their day through FirstRunDay and
 * RunDayFrom, and hourly cycles step in seconds. RunAt then applies the end date and the calendar
 * end. The builder functions produce arrays in the same layout the readers accept, with counts as
 * texts and kinds as numbers; ReadInt takes either form.
 */
#include "services/Schedule.h"

#include "services/LibStrs.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using ole::Variant;

namespace schedule {

namespace {

// ---------------------------------------------------------------------------------------------
// Calendar on whole day numbers (TDateTime days, 1899-12-30 = 0).

int64_t DayOf(int y, int m, int d) {
    return static_cast<int64_t>(rtl::EncodeDate(y, m, d));
}

// The stored dates' range, 17530101..99991231.
constexpr int64_t MinDay = -53688;
// Date8 answers empty text outside this range, and RunDayFrom and RunAt treat any day past MaxDay
// as no run.
constexpr int64_t MaxDay = 2958465;

void Decode(int64_t day, int& y, int& m, int& d) {
    rtl::DecodeDate(static_cast<double>(day), y, m, d);
}

// 1 = Sunday .. 7 = Saturday.
int WeekdayOf(int64_t day) {
    return rtl::DayOfWeek(static_cast<double>(day));
}

// A stored date in the system's range; the empty text is no date.
bool ParseDate8(std::string_view s, int64_t& day) {
    // IsValidDate8 is checked first, so num can assume a digit at each of the eight fixed
    // positions. For example, "20240315" gives year 2024, month 3 and day 15.
    if (s.empty() || !IsValidDate8(s)) return false;
    auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i)
            v = v * 10 + (s[i] - '0');
        return v;
    };
    day = DayOf(num(0, 4), num(4, 2), num(6, 2));
    return true;
}

std::string Date8(int64_t day) {
    // Out of range gives empty text, so RunTimeOf and RunAt can produce a RunTime whose Date is
    // empty.
    if (day < MinDay || day > MaxDay) return {};
    int y, m, d;
    Decode(day, y, m, d);
    return rtl::Format("%.4d%.2d%.2d", y, m, d);
}

// Months counted from January of year 0.
int64_t MonthIndex(int64_t day) {
    int y, m, d;
    Decode(day, y, m, d);
    // For example, 2024-03-15 gives 2024 * 12 + 2 = 24290, and MonthBounds turns that back into
    // 24290 / 12 = 2024 and 24290 % 12 + 1 = 3.
    return int64_t(y) * 12 + (m - 1);
}

bool MonthBounds(int64_t index, int64_t& first, int64_t& last) {
    // These bounds are January 1753 and December 9999, so DayOf only ever gets years in the stored
    // range. False stops a search that runs past the end of the calendar.
    if (index < 1753 * 12 || index > 9999 * 12 + 11) return false;
    int y = static_cast<int>(index / 12), m = static_cast<int>(index % 12) + 1;
    first = DayOf(y, m, 1);
    last = first + rtl::DaysInAMonth(y, m) - 1;
    return true;
}

// The monthly cycle's day in the month with that index.
bool MonthRunDay(int64_t index, const Cycle& c, int64_t& day) {
    int64_t first, last;
    if (!MonthBounds(index, first, last)) return false;
    if (!c.ByWeekday) {
        // A Day below 1 or past the month's length falls to the last day: Day 31 in April gives
        // April 30.
        day = (c.Day >= 1 && c.Day <= last - first + 1) ? first + c.Day - 1 : last;
        return true;
    }
    // w turns 0 = Sunday into DayOfWeek's 1..7. A negative off means the weekday came earlier in
    // the first week, so 7 is added. Example: the 1st is a Wednesday (4) and the cycle wants
    // Monday (2) with ordinal 1. Then off = -2 and day = first - 2 + 7 + 7 = the 13th, the second
    // Monday.
    const int w = c.Weekday + 1;
    if (c.Ordinal < 4) {
        const int64_t off = w - WeekdayOf(first);
        day = first + off + 7 * c.Ordinal + (off < 0 ? 7 : 0);
    } else {
        // Steps back from the last day to the wanted weekday. Example: the last day is a Tuesday
        // (3) and the cycle wants Friday (6). Then d = -3 and day = last + 3 - 7 = last - 4, a
        // Friday.
        const int64_t d = WeekdayOf(last) - w;
        day = d >= 0 ? last - d : last - d - 7;
    }
    return true;
}

// The first run on one weekday (0 = Sunday) of every N weeks.
int64_t FirstWeekRun(int64_t start, int every, int weekday) {
    const int w = weekday + 1;
    // The week of the start counts as the first of the N. Example: start on a Wednesday (4), every
    // 2 weeks, on Friday (6): weeks = 1, so t = start + 7 and the run is start + 9. Monday (2)
    // instead gives weeks = 2 and start + 14 - 2 = start + 12.
    const int64_t weeks = w >= WeekdayOf(start) ? every - 1 : every;
    const int64_t t = start + 7 * weeks;
    return t + (w - WeekdayOf(t));
}

bool FirstRunDay(int64_t start, const Cycle& c, int64_t& out) {
    switch (c.Kind) {
    case CycleKind::Days:
        out = start;
        return true;
    case CycleKind::Weeks:
        if (c.Weekdays.empty()) return false;
        // With several weekdays, the earliest of their first runs wins.
        out = std::numeric_limits<int64_t>::max();
        for (int w : c.Weekdays)
            out = std::min(out, FirstWeekRun(start, c.Every, w));
        return true;
    case CycleKind::Months: {
        const int64_t index = MonthIndex(start);
        if (!c.ByWeekday) {
            int y, m, d;
            Decode(start, y, m, d);
            // When the configured day is on or after the start's day of month, the start's month
            // counts as the first of the Every. Example: start 2024-03-20, Day 15, Every 1 gives
            // April 15, while Day 31 gives March 31.
            return MonthRunDay(index + (c.Day >= d ? c.Every - 1 : c.Every), c, out);
        }
        if (!MonthRunDay(index + c.Every - 1, c, out)) return false;
        // A weekday's position can only be known by computing it, so the month is tried first.
        // When its run falls before the start, the next month is used.
        return out >= start || MonthRunDay(index + c.Every, c, out);
    }
    case CycleKind::Hours:
        // Hourly cycles have no run day; FirstRun handles them apart, and FirstRunDate answers
        // empty for them.
        break;
    }
    return false;
}

// The first step of the arithmetic run sequence first + k * step (k >= 0) on or after `from`.
int64_t StepFrom(int64_t first, int64_t step, int64_t from) {
    if (from <= first) return first;
    // Rounds up to the next step. Example: first 10, step 3, from 15 gives 10 + (5 + 2) / 3 * 3 =
    // 16. The step must be at least 1, which ReadCycle ensures for Every.
    return first + (from - first + step - 1) / step * step;
}

// The first run date of the calendar cycle on or after `from`; false when none is left before
// the end of the calendar.
bool RunDayFrom(int64_t start, const Cycle& c, int64_t from, int64_t& out) {
    switch (c.Kind) {
    case CycleKind::Days:
        out = StepFrom(start, c.Every, from);
        break;
    case CycleKind::Weeks:
        // Each weekday keeps its own sequence from its own first run.
        out = std::numeric_limits<int64_t>::max();
        // If no weekdays were given, out stays at the maximum and the final MaxDay check answers
        // false.
        for (int w : c.Weekdays)
            out = std::min(out,
                           StepFrom(FirstWeekRun(start, c.Every, w), 7 * int64_t(c.Every), from));
        break;
    case CycleKind::Months: {
        int64_t first;
        if (!FirstRunDay(start, c, first)) return false;
        const int64_t m0 = MonthIndex(first);
        // Run months step by Every from the month of the first run. Example: the first run is in
        // month 24290, Every is 2 and from is in month 24293; this gives 24290 + (3 + 1) / 2 * 2 =
        // 24294.
        int64_t index = StepFrom(m0, c.Every, MonthIndex(from));
        if (!MonthRunDay(index, c, out)) return false;
        // The month of `from` may have had its run before `from`.
        if (out < from && !MonthRunDay(index + c.Every, c, out)) return false;
        break;
    }
    case CycleKind::Hours:
        return false;
    }
    return out <= MaxDay;
}

// ---------------------------------------------------------------------------------------------
// Reading the arrays

std::string Show(const Variant& v) {
    // Builds the text of a value for error messages: placeholders for arrays and empty values, the
    // quoted text when conversion works, else the type's name.
    const Variant& d = v.Deref();
    if (d.IsArray()) return "(array)";
    if (d.IsEmpty()) return "(empty)";
    try {
        return "\"" + ole::VarToStr(d) + "\"";
    } catch (const std::exception&) {
        return "(" + ole::VarTypeAsText(d.BaseType()) + ")";
    }
}

// Element low + offset of a one-dimensional array, or null.
const Variant* Element(const Variant& arr, int offset) {
    const Variant& a = arr.Deref();
    if (ole::VarArrayDimCount(a) != 1) return nullptr;
    // The offset counts from the low bound, so arrays based at 0 or 1 read alike. A value whose
    // dimension count is not 1 gives null.
    const int i = ole::VarArrayLowBound(a, 1) + offset;
    if (i > ole::VarArrayHighBound(a, 1)) return nullptr;
    return &a[i];
}

bool ReadInt(const Variant* p, int& out) {
    if (!p) return false;
    const Variant& v = p->Deref();
    try {
        // Strings are trimmed and parsed. Numbers count only when finite, whole and within 1e9 in
        // size, so the cast to int cannot overflow: 2.0 gives 2, while 2.5 is rejected. A
        // conversion that throws answers false.
        if (v.IsString()) return rtl::TryStrToInt(rtl::Trim(v.AsString()), out);
        if (v.IsNumeric()) {
            const double d = v.AsDouble();
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e9) return false;
            out = static_cast<int>(d);
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool ReadNumber(const Variant* p, double& out) {
    if (!p) return false;
    const Variant& v = p->Deref();
    try {
        // Strings are parsed with '.' as the decimal separator.
        if (v.IsString()) return rtl::TryStrToFloat(rtl::Trim(v.AsString()), out, '.');
        if (v.IsNumeric()) {
            out = v.AsDouble();
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool Fail(std::string& error, const std::string& what, const Variant* v) {
    // Always answers false so callers can return it directly, and it appends the shown value, or "
    // missing" when there is none.
    error = what + (v ? " " + Show(*v) : std::string(" missing"));
    return false;
}

// Start and End are day numbers. Runs matters only for EndKind 1, and End only for EndKind 2.
struct Periodic {
    int Hour = 0, Minute = 0;
    Cycle C;
    int64_t Start = 0;
    int EndKind = 0; // 0 no end, 1 after a number of runs, 2 by an end date
    int Runs = 0;
    int64_t End = 0;
};

bool ReadRunTime(const Variant* p, int& hour, int& minute) {
    if (!p || !p->Deref().IsString()) return false;
    const std::string t = rtl::Trim(p->Deref().AsString());
    const size_t colon = t.find(':');
    // Splits at the first colon, and both parts must be whole numbers in range. "07:30" gives 7
    // and 30, and "7:5" is also accepted.
    return colon != std::string::npos &&
           rtl::TryStrToInt(std::string_view(t).substr(0, colon), hour) &&
           rtl::TryStrToInt(std::string_view(t).substr(colon + 1), minute) && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59;
}

bool ReadDate(const Variant* p, int64_t& day) {
    return p && p->Deref().IsString() && ParseDate8(rtl::Trim(p->Deref().AsString()), day);
}

bool ReadPeriodic(const Variant& periodic, Periodic& out, std::string& error) {
    // Elements are read in order and the first bad one stops the read, with an error that names
    // its position. [3][2] is checked only for the end kind that uses it.
    const Variant* flag = Element(periodic, 0);
    if (!flag || !flag->Deref().IsString() || rtl::Trim(flag->Deref().AsString()) != "Y")
        return Fail(error, "periodic array: [0] is not \"Y\":", flag);
    const Variant* time = Element(periodic, 1);
    if (!ReadRunTime(time, out.Hour, out.Minute))
        return Fail(error, "periodic array: [1] run time is not hh:nn:", time);
    const Variant* cycle = Element(periodic, 2);
    if (!cycle) return Fail(error, "periodic array: [2] cycle", nullptr);
    std::string why;
    if (!ReadCycle(*cycle, out.C, why)) {
        error = "periodic array: [2] " + why;
        return false;
    }
    const Variant* range = Element(periodic, 3);
    if (!range || !range->Deref().IsArray())
        return Fail(error, "periodic array: [3] range is not an array:", range);
    const Variant* start = Element(*range, 0);
    if (!ReadDate(start, out.Start))
        return Fail(error, "periodic array: [3][0] start date is not a date:", start);
    const Variant* kind = Element(*range, 1);
    if (!ReadInt(kind, out.EndKind) || out.EndKind < 0 || out.EndKind > 2)
        return Fail(error, "periodic array: [3][1] range end is not 0, 1 or 2:", kind);
    const Variant* limit = Element(*range, 2);
    if (out.EndKind == 1 && (!ReadInt(limit, out.Runs) || out.Runs < 1))
        return Fail(error,
                    "periodic array: [3][2] number of runs is not a positive number:", limit);
    if (out.EndKind == 2 && !ReadDate(limit, out.End))
        return Fail(error, "periodic array: [3][2] end date is not a date:", limit);
    return true;
}

int SecondsOf(const RunTime& t) {
    return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

bool ReadMoment(const RunTime& t, int64_t& day) {
    // The date and all three time fields must be valid together. One bad field rejects the whole
    // moment.
    return ParseDate8(t.Date, day) && t.Hour >= 0 && t.Hour <= 23 && t.Minute >= 0 &&
           t.Minute <= 59 && t.Second >= 0 && t.Second <= 59;
}

std::string ShowMoment(const RunTime& t) {
    return rtl::Format("\"%s %.2d:%.2d:%.2d\"", t.Date.c_str(), t.Hour, t.Minute, t.Second);
}

RunAnswer Invalid(std::string error) {
    RunAnswer a;
    a.Status = RunStatus::Invalid;
    a.Error = std::move(error);
    return a;
}

RunAnswer Finished() {
    RunAnswer a;
    a.Status = RunStatus::Finished;
    return a;
}

// A run on that day at that second of the day, unless it lies past the end date.
RunAnswer RunAt(const Periodic& p, int64_t day, int seconds) {
    // Past the end date or the calendar, the answer is Finished rather than a run.
    if (day > MaxDay || (p.EndKind == 2 && day > p.End)) return Finished();
    RunAnswer a;
    a.Status = RunStatus::Run;
    a.At.Date = Date8(day);
    // Example: 45000 seconds gives 12:30:00.
    a.At.Hour = seconds / 3600;
    a.At.Minute = seconds / 60 % 60;
    a.At.Second = seconds % 60;
    return a;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward negative infinity, so second counts before day 0 land on the right day: -1 /
    // 86400 gives -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

// ---------------------------------------------------------------------------------------------

Variant DaysCycle(int every) {
    return ole::VarArrayOf({0, std::to_string(every)});
}

Variant WeeksCycle(int every, int weekday) {
    return ole::VarArrayOf({1, ole::VarArrayOf({std::to_string(every), weekday})});
}

Variant WeeksCycle(int every, const std::vector<int>& weekdays) {
    std::vector<Variant> days(weekdays.begin(), weekdays.end());
    return ole::VarArrayOf({1, ole::VarArrayOf({std::to_string(every), ole::VarArrayOf(days)})});
}

Variant MonthDayCycle(int every, int day) {
    return ole::VarArrayOf({2, ole::VarArrayOf({0, std::to_string(every), std::to_string(day)})});
}

Variant MonthWeekdayCycle(int every, int ordinal, int weekday) {
    return ole::VarArrayOf({2, ole::VarArrayOf({1, std::to_string(every), ordinal, weekday})});
}

Variant HoursCycle(double hours) {
    // The hours go in as a number, possibly fractional; ReadNumber also accepts them as text.
    return ole::VarArrayOf({3, hours});
}

Variant NoEnd(std::string_view start) {
    return ole::VarArrayOf({start, 0});
}

Variant EndAfterRuns(std::string_view start, int runs) {
    return ole::VarArrayOf({start, 1, std::to_string(runs)});
}

Variant EndByDate(std::string_view start, std::string_view endDate) {
    return ole::VarArrayOf({start, 2, endDate});
}

Variant PeriodicArray(int hour, int minute, const Variant& cycle, const Variant& range) {
    return ole::VarArrayOf({"Y", rtl::Format("%.2d:%.2d", hour, minute), cycle, range});
}

bool ReadCycle(const Variant& cycle, Cycle& out, std::string& error) {
    // Resets out so that parts a kind does not use keep their defaults.
    out = Cycle{};
    int kind;
    const Variant* k = Element(cycle, 0);
    if (!ReadInt(k, kind) || kind < 0 || kind > 3)
        return Fail(error, "cycle: [0] kind is not 0..3:", k);
    out.Kind = static_cast<CycleKind>(kind);
    const Variant* p = Element(cycle, 1);
    switch (out.Kind) {
    case CycleKind::Days:
        if (!ReadInt(p, out.Every) || out.Every < 1)
            return Fail(error, "cycle: [1] days is not a positive number:", p);
        return true;
    case CycleKind::Weeks: {
        const Variant* n = p ? Element(*p, 0) : nullptr;
        if (!ReadInt(n, out.Every) || out.Every < 1)
            return Fail(error, "cycle: [1][0] weeks is not a positive number:", n);
        const Variant* w = Element(*p, 1);
        std::vector<const Variant*> items;
        // [1][1] may be a single weekday or an array, and array items are read until Element runs
        // out. A missing [1][1] pushes null, which fails as " missing".
        if (w && w->Deref().IsArray())
            for (int i = 0; const Variant* e = Element(*w, i); ++i)
                items.push_back(e);
        else
            items.push_back(w);
        for (const Variant* e : items) {
            int day;
            if (!ReadInt(e, day) || day < 0 || day > 6)
                return Fail(error, "cycle: [1][1] weekday is not 0..6:", e);
            out.Weekdays.push_back(day);
        }
        if (out.Weekdays.empty()) return Fail(error, "cycle: [1][1] weekday", nullptr);
        // Sorting and removing repeats keeps Weekdays ascending without repeats: [3, 1, 3] becomes
        // [1, 3].
        std::sort(out.Weekdays.begin(), out.Weekdays.end());
        out.Weekdays.erase(std::unique(out.Weekdays.begin(), out.Weekdays.end()),
                           out.Weekdays.end());
        return true;
    }
    case CycleKind::Months: {
        int variant;
        const Variant* v = p ? Element(*p, 0) : nullptr;
        if (!ReadInt(v, variant) || variant < 0 || variant > 1)
            return Fail(error, "cycle: [1][0] monthly variant is not 0 or 1:", v);
        out.ByWeekday = variant == 1;
        const Variant* n = Element(*p, 1);
        if (!ReadInt(n, out.Every) || out.Every < 1)
            return Fail(error, "cycle: [1][1] months is not a positive number:", n);
        if (!out.ByWeekday) {
            const Variant* d = Element(*p, 2);
            // Day is only checked to be a number; MonthRunDay turns a day that a month lacks into
            // its last day.
            if (!ReadInt(d, out.Day)) return Fail(error, "cycle: [1][2] day is not a number:", d);
            return true;
        }
        const Variant* o = Element(*p, 2);
        if (!ReadInt(o, out.Ordinal) || out.Ordinal < 0 || out.Ordinal > 4)
            return Fail(error, "cycle: [1][2] week of the month is not 0..4:", o);
        const Variant* w = Element(*p, 3);
        if (!ReadInt(w, out.Weekday) || out.Weekday < 0 || out.Weekday > 6)
            return Fail(error, "cycle: [1][3] weekday is not 0..6:", w);
        return true;
    }
    case CycleKind::Hours: {
        double h;
        if (!ReadNumber(p, h) || !std::isfinite(h) || h <= 0 || h > 1e6)
            return Fail(error, "cycle: [1] hours is not a positive number:", p);
        // Rounds to whole minutes, at least 1: 1.5 hours gives 90, and 0.001 hours gives 1.
        out.StepMinutes = std::max(1, static_cast<int>(std::llround(h * 60)));
        return true;
    }
    }
    return false;
}

std::string FirstRunDate(std::string_view start, const Cycle& cycle) {
    int64_t s, first;
    // Empty for an invalid start, an hourly cycle or no run day; Date8 also answers empty past the
    // calendar.
    if (!ParseDate8(start, s) || !FirstRunDay(s, cycle, first)) return {};
    return Date8(first);
}

RunTime RunTimeOf(double dateTime) {
    RunTime t;
    if (!std::isfinite(dateTime)) return t;
    // Truncates toward zero and takes the absolute fraction, since negative TDateTime days keep a
    // positive time part. A fraction that rounds up to 86400 seconds moves on to the next day:
    // 45000.5 gives day 45000 at 12:00:00.
    int64_t day = static_cast<int64_t>(std::trunc(dateTime));
    int64_t secs = std::llround(std::fabs(dateTime - double(day)) * 86400);
    if (secs >= 86400) {
        ++day;
        secs -= 86400;
    }
    t.Date = Date8(day);
    t.Hour = int(secs / 3600);
    t.Minute = int(secs / 60 % 60);
    t.Second = int(secs % 60);
    return t;
}

double DateTimeOf(const RunTime& t) {
    int64_t day;
    // An invalid moment gives 0.
    if (!ReadMoment(t, day)) return 0;
    const double frac = SecondsOf(t) / 86400.0;
    // Days before 1899-12-30 are negative with a positive time part, as TDateTime keeps them.
    return day < 0 ? double(day) - frac : double(day) + frac;
}

RunAnswer FirstRun(const Variant& periodic, const RunTime& submitted) {
    Periodic p;
    std::string error;
    if (!ReadPeriodic(periodic, p, error)) return Invalid(error);
    // An hourly job first runs at the moment it was submitted. Only the end date can stop this
    // run.
    if (p.C.Kind == CycleKind::Hours) {
        int64_t day;
        if (!ReadMoment(submitted, day))
            return Invalid("submission time is not a date and time: " + ShowMoment(submitted));
        return RunAt(p, day, SecondsOf(submitted));
    }
    int64_t first;
    // No first run day for the start means the job is Finished.
    if (!FirstRunDay(p.Start, p.C, first)) return Finished();
    return RunAt(p, first, p.Hour * 3600 + p.Minute * 60);
}

RunAnswer NextRun(const Variant& periodic, const RunTime& last, int runCount) {
    Periodic p;
    std::string error;
    if (!ReadPeriodic(periodic, p, error)) return Invalid(error);
    int64_t day;
    if (!ReadMoment(last, day))
        return Invalid("last run is not a date and time: " + ShowMoment(last));
    // Example: with Runs 3, a runCount of 3 answers Finished.
    if (p.EndKind == 1 && runCount >= p.Runs) return Finished();
    if (p.C.Kind == CycleKind::Hours) {
        // Counts seconds from day 0 and adds the step. Example: a last run at 23:30 with a
        // 90-minute step gives 01:00 on the next day.
        const int64_t at = day * 86400 + SecondsOf(last) + int64_t(p.C.StepMinutes) * 60;
        const int64_t next = FloorDiv(at, 86400);
        return RunAt(p, next, static_cast<int>(at - next * 86400));
    }
    // The run time on the day of the last run counts only when it is still to come.
    const int runSeconds = p.Hour * 3600 + p.Minute * 60;
    int64_t next;
    // The search always starts from the start date's sequence, so runs stay on that cycle whatever
    // the day of the last run.
    if (!RunDayFrom(p.Start, p.C, runSeconds > SecondsOf(last) ? day : day + 1, next))
        return Finished();
    return RunAt(p, next, runSeconds);
}

} // namespace schedule
