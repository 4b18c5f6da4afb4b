// The record store on its own: records in slots, their order, values and nulls, bookmarks and
// sorting, as the dataset (and later SQL-backed datasets) use it.
#include "platform/db/RecordStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using db::TBookmark;
using db::TFieldValue;
using db::TRecordStore;

namespace {

TFieldValue Txt(std::string s) {
    return TFieldValue{false, 0, std::move(s)};
}
TFieldValue Num(double n) {
    return TFieldValue{false, n, {}};
}
TFieldValue Null() {
    return TFieldValue{};
}

// A store of (name text, amount number) records.
class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override { S.Reset({true, false}); }

    uint32_t Add(TFieldValue name, TFieldValue amount) { return S.Append({name, amount}); }

    // The names in order, nulls as "-".
    std::string Names() const {
        std::string out;
        for (int i = 0; i < S.Count(); ++i) {
            TFieldValue v;
            S.Read(S.SlotAt(i), 0, v);
            out += (out.empty() ? "" : ",") + (v.Null ? std::string("-") : v.Str);
        }
        return out;
    }

    TRecordStore S;
};

TEST_F(RecordStoreTest, AppendInsertAndDeleteKeepTheOrder) {
    Add(Txt("a"), Num(1));
    Add(Txt("c"), Num(3));
    const uint32_t b = S.NewSlot();
    S.Write(b, 0, Txt("b"));
    EXPECT_EQ(S.Count(), 2) << "a new slot is not in the order until inserted";
    S.InsertAt(1, b);
    S.InsertAt(0, S.NewSlot()); // a record of nulls first
    EXPECT_EQ(Names(), "-,a,b,c");
    EXPECT_EQ(S.PositionOf(b), 2);

    S.DeleteAt(0);
    EXPECT_EQ(Names(), "a,b,c");
    const uint32_t c = S.RemoveAt(2); // out of the order but still alive
    EXPECT_EQ(Names(), "a,b");
    EXPECT_EQ(S.PositionOf(c), -1);
    EXPECT_TRUE(S.Valid(S.BookmarkOf(c)));
    S.InsertAt(0, c);
    EXPECT_EQ(Names(), "c,a,b");

    S.DeleteAll();
    EXPECT_TRUE(S.Empty());
    EXPECT_EQ(S.ColumnCount(), 2) << "the columns stay";
}

TEST_F(RecordStoreTest, ValuesAndNullsPerColumnKind) {
    const uint32_t s = Add(Txt("name"), Num(-2.5));
    TFieldValue v;
    S.Read(s, 0, v);
    EXPECT_FALSE(v.Null);
    EXPECT_EQ(v.Str, "name");
    S.Read(s, 1, v);
    EXPECT_EQ(v.Num, -2.5);

    // A null stores no stale value behind it: the text is empty and the number zero.
    S.Write(s, 0, TFieldValue{true, 0, "ignored"});
    S.Write(s, 1, TFieldValue{true, 7, {}});
    EXPECT_TRUE(S.IsNull(s, 0));
    EXPECT_TRUE(S.IsNull(s, 1));
    EXPECT_EQ(S.Text(s, 0), "");
    EXPECT_EQ(S.Number(s, 1), 0);

    // Take moves the text out of the value it is given.
    TFieldValue big = Txt(std::string(1000, 'x'));
    S.Take(s, 0, big);
    EXPECT_EQ(S.Text(s, 0).size(), 1000u);
    EXPECT_FALSE(S.IsNull(s, 0));

    // Append fills the columns it is given; the others stay null, extra values are ignored.
    const uint32_t t = S.Append({Txt("only")});
    EXPECT_TRUE(S.IsNull(t, 1));
    const uint32_t u = S.Append({Txt("x"), Num(1), Num(2)});
    EXPECT_EQ(S.Number(u, 1), 1);
}

TEST_F(RecordStoreTest, AReusedSlotStartsAsNullsWithANewBookmark) {
    const uint32_t s = Add(Txt("old"), Num(9));
    const TBookmark old = S.BookmarkOf(s);
    EXPECT_TRUE(old);
    S.DeleteAt(0);
    EXPECT_FALSE(S.Valid(old));

    const uint32_t t = S.Append({Txt("new")}); // only the first column given
    EXPECT_EQ(t, s) << "the freed slot is used again";
    EXPECT_TRUE(S.IsNull(t, 1)) << "nothing of the deleted record shows through";
    EXPECT_FALSE(S.Valid(old)) << "the same slot is another record";
    EXPECT_TRUE(S.Valid(S.BookmarkOf(t)));
    EXPECT_NE(S.BookmarkOf(t), old);

    // Clearing and resetting never revive old bookmarks either.
    const TBookmark current = S.BookmarkOf(t);
    S.Clear();
    EXPECT_FALSE(S.Valid(current));
    S.Reset({true, false});
    Add(Txt("again"), Num(1));
    EXPECT_FALSE(S.Valid(current));
    EXPECT_FALSE(S.Valid(TBookmark{})) << "the empty bookmark";
    EXPECT_FALSE(S.Valid(TBookmark{current.Id, 1000})) << "a slot beyond the store";
}

TEST_F(RecordStoreTest, OrderingPutsNullsFirstTextsByBytesNumbersByValue) {
    struct Case {
        TFieldValue a, b;
        int column, expected;
    };
    const Case cases[] = {
        {Null(), Txt("a"), 0, -1},      {Txt("a"), Null(), 0, 1},
        {Null(), Null(), 0, 0},         {Txt("B"), Txt("a"), 0, -1}, // bytes, not case
        {Txt("ab"), Txt("abc"), 0, -1}, {Txt("\xe4\xb8\x80"), Txt("z"), 0, 1},
        {Num(-1), Num(2), 1, -1},       {Num(10), Num(9), 1, 1},
        {Null(), Num(-1e300), 1, -1},   {Num(0.5), Num(0.5), 1, 0},
    };
    for (const Case& c : cases) {
        S.Reset({true, false});
        const uint32_t a = S.NewSlot(), b = S.NewSlot();
        S.Write(a, c.column, c.a);
        S.Write(b, c.column, c.b);
        EXPECT_EQ(S.Compare(a, b, {c.column}), c.expected) << "column " << c.column;
        EXPECT_EQ(S.Compare(b, a, {c.column}), -c.expected) << "column " << c.column;
    }
}

TEST_F(RecordStoreTest, SortIsStableAndSortedPositionGoesAfterEquals) {
    Add(Txt("x"), Num(2));
    Add(Txt("a"), Num(1));
    Add(Txt("y"), Num(2));
    Add(Txt("n"), Null());
    Add(Txt("b"), Num(1));
    S.Sort({1});
    EXPECT_EQ(Names(), "n,a,b,x,y");

    const uint32_t s = S.NewSlot();
    S.Write(s, 0, Txt("c"));
    S.Write(s, 1, Num(1));
    EXPECT_EQ(S.SortedPosition(s, {1}), 3) << "after a and b";
    S.InsertAt(S.SortedPosition(s, {1}), s);
    EXPECT_EQ(Names(), "n,a,b,c,x,y");

    // A second key orders the records the first leaves equal.
    S.Sort({1, 0});
    EXPECT_EQ(Names(), "n,a,b,c,x,y");
    S.Sort({0});
    EXPECT_EQ(Names(), "a,b,c,n,x,y");
    EXPECT_EQ(S.Compare(S.SlotAt(0), S.SlotAt(0), {}), 0) << "no keys: all equal";
}

// The dataset's edit cycle on the store: read the record into a buffer, change it, and post it
// back (moving it to its sorted place) or drop the buffer to cancel.
TEST_F(RecordStoreTest, EditPostAndCancelThroughABuffer) {
    Add(Txt("a"), Num(1));
    Add(Txt("b"), Num(2));
    Add(Txt("c"), Num(3));
    const TBookmark mark = S.BookmarkOf(S.SlotAt(0));

    auto edit = [&](int pos) {
        std::vector<TFieldValue> buffer(size_t(S.ColumnCount()));
        for (int c = 0; c < S.ColumnCount(); ++c)
            S.Read(S.SlotAt(pos), c, buffer[size_t(c)]);
        return buffer;
    };
    std::vector<TFieldValue> buffer = edit(0);
    buffer[1] = Num(5); // cancelled: never written
    EXPECT_EQ(S.Number(S.SlotAt(0), 1), 1);

    buffer = edit(0);
    buffer[1] = Num(5);
    const uint32_t slot = S.RemoveAt(0);
    for (int c = 0; c < S.ColumnCount(); ++c)
        S.Take(slot, c, buffer[size_t(c)]);
    S.InsertAt(S.SortedPosition(slot, {1}), slot);
    EXPECT_EQ(Names(), "b,c,a");
    EXPECT_TRUE(S.Valid(mark)) << "an edited record keeps its bookmark";
    EXPECT_EQ(S.PositionOf(mark.Slot), 2);
}

TEST_F(RecordStoreTest, PositionOfTriesTheHintFirst) {
    for (int i = 0; i < 5; ++i)
        Add(Txt(std::to_string(i)), Num(i));
    const uint32_t third = S.SlotAt(2);
    EXPECT_EQ(S.PositionOf(third, 2), 2);
    EXPECT_EQ(S.PositionOf(third, 4), 2) << "a wrong hint still finds it";
    EXPECT_EQ(S.PositionOf(third, 99), 2) << "a hint out of range is ignored";
    EXPECT_EQ(S.PositionOf(12345), -1);
}

TEST_F(RecordStoreTest, ManyRecordsKeepTheirTextsAndBookmarks) {
    constexpr int n = 20000;
    std::vector<TBookmark> marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i) {
        const uint32_t s = Add(Txt("r" + std::to_string(i)), Num(n - i));
        marks.push_back(S.BookmarkOf(s));
    }
    // Texts live in a deque: a reference taken early survives later growth.
    const std::string& first = S.Text(S.SlotAt(0), 0);
    for (int i = 0; i < 1000; ++i)
        Add(Txt("more"), Num(0));
    EXPECT_EQ(first, "r0");

    // Delete every other record of the first n, then sort by amount (ascending = reversed).
    for (int pos = 0; pos < S.Count() - 1000; ++pos)
        S.DeleteAt(pos);
    EXPECT_EQ(S.Count(), n / 2 + 1000);
    S.Sort({1});
    EXPECT_EQ(S.Text(S.SlotAt(0), 0), "more");
    EXPECT_EQ(S.Text(S.SlotAt(1000), 0), "r19999");
    EXPECT_EQ(S.Text(S.SlotAt(S.Count() - 1), 0), "r1");

    int valid = 0;
    for (const TBookmark& b : marks)
        valid += S.Valid(b) ? 1 : 0;
    EXPECT_EQ(valid, n / 2);
    EXPECT_FALSE(S.Valid(marks[0]));
    EXPECT_TRUE(S.Valid(marks[1]));
    EXPECT_EQ(S.PositionOf(marks[1].Slot), S.Count() - 1);
}

} // namespace
