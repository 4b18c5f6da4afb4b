// Dynamic date fields: the option values of a periodic job's run, moved to its run date.
#include "services/LibStrs.h"

#include <gtest/gtest.h>

using ole::Variant;

namespace {

// Fields are joined with byte 0x03 and no separator before the first, so one field yields just
// itself.
std::string Join(std::initializer_list<std::string> fields) {
    std::string r;
    for (const std::string& f : fields)
        r += (r.empty() ? "" : "\x03") + f;
    return r;
}

// One side of a record: ticked, offset, period (0 weeks, 1 months), mode (0 add days, 1 first
// day, 2 last day), days.
struct Side {
    // Each field is text, as it appears in a record, which is why numbers are written as strings.
    std::string Ticked, Offset, Period, Mode, Days;
};

// Single record layout: kind "1", control name, the five side fields, "D", option index.
std::string Single(const Side& s, const std::string& index) {
    return Join({"1", "edDate1", s.Ticked, s.Offset, s.Period, s.Mode, s.Days, "D", index});
}

// Range record layout: kind "0", control name, begin side, end side, "D", option index.
std::string Range(const Side& b, const Side& e, const std::string& index) {
    return Join({"0", "spDate", b.Ticked, b.Offset, b.Period, b.Mode, b.Days, e.Ticked, e.Offset,
                 e.Period, e.Mode, e.Days, "D", index});
}

// Element 0 holds the record count and records fill 1..n; ApplyDynamicFields goes by the count,
// and a count larger than the records makes it fail.
Variant Records(std::initializer_list<std::string> records) {
    Variant r = ole::VarArrayCreate({0, int(records.size())});
    r[0] = int(records.size());
    int i = 0;
    for (const std::string& rec : records)
        r[++i] = rec;
    return r;
}

// Option values: [1] a date, [2] a text, [3] a range (elements 1 and 2).
Variant Values() {
    Variant v = ole::VarArrayCreate({1, 3});
    v[1] = "20200101";
    v[2] = "A001";
    Variant range = ole::VarArrayCreate({1, 2});
    range[1] = "20200101";
    range[2] = "20200131";
    v[3] = range;
    return v;
}

// Slot 1 holds the option values, slot 2 a schedule the function never reads, slot 3 the records.
Variant Input(const Variant& values, const Variant& records) {
    Variant in = ole::VarArrayCreate({1, 3});
    in[1] = values;
    in[2] = ole::VarArrayOf({"Y", "08:00"}); // not consulted
    in[3] = records;
    return in;
}

// Every call starts from the same values, so a field left alone reads "20200101", "A001" or the
// original range.
Variant Apply(std::initializer_list<std::string> records, std::string_view runDate) {
    return ApplyDynamicFields(Input(Values(), Records(records)), runDate);
}

} // namespace

TEST(ApplyDynamicFields, SingleFieldsMoveWithTheRunDate) {
    // 2026-12-16 is a Wednesday in the middle of its month.
    const struct {
        const char* runDate;
        Side side;
        const char* expected;
    } cases[] = {
        {"20261216", {"Y", "0", "1", "0", "0"}, "20261216"},
        {"20261216", {"Y", "0", "1", "1", "0"}, "20261201"},
        {"20261216", {"Y", "-1", "1", "2", "0"}, "20261130"},
        {"20261216", {"Y", "0", "0", "1", "0"}, "20261213"}, // the Sunday before
        {"20261216", {"Y", "0", "0", "2", "0"}, "20261219"}, // the Saturday after
        {"20261216", {"Y", "1", "0", "0", "-3"}, "20261220"},
        {"20261216", {"Y", "0", "0", "0", "0"}, "20261216"},
        {"20240331", {"Y", "-1", "1", "0", "0"}, "20240229"},
        {"20240331", {"Y", "-1", "1", "0", "5"}, "20240305"},
        {"20261216", {"N", "-1", "1", "2", "0"}, "20200101"}, // unticked: the value entered
        {"", {"Y", "0", "1", "0", "0"}, ""},                  // hourly: no run date
        {"", {"Y", "-1", "1", "2", "0"}, ""},
    };
    // Each case moves option 1 with one record; option 2 has no record and stays "A001". Example:
    // 20261216, offset 1 week, add -3 days gives 20261223 then 20261220; 20240331 back one month
    // lands on 20240229, and 5 added days make 20240305.
    for (const auto& c : cases) {
        const Variant v = Apply({Single(c.side, "1")}, c.runDate);
        ASSERT_TRUE(v.IsArray()) << c.runDate << " " << c.expected;
        EXPECT_EQ(ole::VarToStr(v[1]), c.expected) << c.runDate << " " << c.side.Offset;
        EXPECT_EQ(ole::VarToStr(v[2]), "A001");
    }
}

// Each ticked side is moved on its own: on 20240315, last month's first and last days are 20240201
// and 20240229; an unticked begin side keeps "20200101".
TEST(ApplyDynamicFields, RangesMoveEachTickedSide) {
    const Side lastMonthStart{"Y", "-1", "1", "1", "0"}, lastMonthEnd{"Y", "-1", "1", "2", "0"};
    const Side off{"N", "0", "0", "0", "0"};
    const Variant both = Apply({Range(lastMonthStart, lastMonthEnd, "3")}, "20240315");
    EXPECT_EQ(ole::VarToStr(both[3][1]), "20240201");
    EXPECT_EQ(ole::VarToStr(both[3][2]), "20240229");
    const Variant endOnly = Apply({Range(off, lastMonthEnd, "3")}, "20240315");
    EXPECT_EQ(ole::VarToStr(endOnly[3][1]), "20200101");
    EXPECT_EQ(ole::VarToStr(endOnly[3][2]), "20240229");
}

TEST(ApplyDynamicFields, RecordsApplyInOrderAndIgnoreFieldsAfterTheIndex) {
    // A form submitted twice appends the option index twice.
    const Variant v = Apply({Single({"Y", "0", "1", "1", "0"}, "1") + "\x03"
                                                                      "1",
                             Range({"Y", "0", "0", "1", "0"}, {"N", "0", "0", "0", "0"}, "3")},
                            "20261216");
    // The extra field after the index is ignored, so the first record still moves option 1 to the
    // first of the month.
    EXPECT_EQ(ole::VarToStr(v[1]), "20261201");
    // The second record moves only the begin side, to the Sunday before 20261216; the unticked end
    // keeps "20200131".
    EXPECT_EQ(ole::VarToStr(v[3][1]), "20261213");
    EXPECT_EQ(ole::VarToStr(v[3][2]), "20200131");
    // No records: the values as they are.
    EXPECT_TRUE(Apply({}, "20261216") == Values());
}

// Any failure makes the whole result the empty text rather than a partly moved array: an index
// that is missing, beyond 1..3 or not a number, a month of 13, a range record pointing at the text
// value 2, a count above the records, or input that is not an array.
TEST(ApplyDynamicFields, FailuresAnswerTheEmptyText) {
    const Side ticked{"Y", "-1", "1", "2", "0"};
    const struct {
        const char* why;
        Variant input;
        const char* runDate;
    } cases[] = {
        {"no option index",
         Input(Values(), Records({Join({"1", "ed", "Y", "0", "1", "1", "0", "D"})})), "20261216"},
        {"index past the values", Input(Values(), Records({Single(ticked, "7")})), "20261216"},
        {"index not a number", Input(Values(), Records({Single(ticked, "x")})), "20261216"},
        {"run date not a date", Input(Values(), Records({Single(ticked, "1")})), "20261332"},
        {"range value not an array", Input(Values(), Records({Range(ticked, ticked, "2")})),
         "20261216"},
        {"record count past the records",
         Input(Values(), ole::VarArrayOf({2, Single(ticked, "1")})), "20261216"},
        {"not an array", Variant("x"), "20261216"},
    };
    for (const auto& c : cases) {
        const Variant v = ApplyDynamicFields(c.input, c.runDate);
        EXPECT_TRUE(v.IsString() && v.AsString().empty()) << c.why;
    }
}
