// The records of an open dataset, held in memory by column. Each record lives in a slot; the
// records' order is a list of slots, so moving, inserting and sorting never copy values. Every
// record carries an id that is never reused, so that a bookmark of a deleted record stays
// recognisably invalid even when its slot is used again.
//
//   TRecordStore store;
//   store.Reset({true, false});                    // a text column and a number column
//   uint32_t s = store.NewSlot();                  // a record of nulls, not yet in the order
//   store.Write(s, 0, TFieldValue{false, 0, "x"});
//   store.InsertAt(store.Count(), s);              // now the last record
//
// The store knows nothing of fields or dataset states; the dataset keeps the current record,
// the edit buffer and the events.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace db {

// One field's value in one record: text fields use Str, the others Num (integers, booleans as
// 0/1, dates as day numbers).
struct TFieldValue {
    bool Null = true;
    double Num = 0;
    std::string Str;
};

// A record's position that survives moves, inserts and deletes; a deleted record's bookmark
// stays recognisably invalid.
struct TBookmark {
    uint64_t Id = 0;
    uint32_t Slot = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const TBookmark&) const = default;
};

class TRecordStore {
public:
    // Drops every record and sets the columns: true for a text column, false for a number.
    void Reset(const std::vector<bool>& textColumns);
    // Drops every record and keeps the columns. Bookmarks taken before stay invalid.
    void Clear();
    int ColumnCount() const { return static_cast<int>(FCols.size()); }
    bool IsTextColumn(int col) const { return FCols[size_t(col)].Text; }

    // ---- Records in order (positions 0 … Count()-1)
    int Count() const { return static_cast<int>(FOrder.size()); }
    bool Empty() const { return FOrder.empty(); }
    uint32_t SlotAt(int pos) const { return FOrder[size_t(pos)]; }
    // The slot's position; -1 when it is not in the order. hint, a likely position, is tried
    // first.
    int PositionOf(uint32_t slot, int hint = -1) const;
    // Puts a slot into the order at pos (0 … Count()).
    void InsertAt(int pos, uint32_t slot);
    // Takes the record at pos out of the order; its slot stays alive.
    uint32_t RemoveAt(int pos);
    // Takes the record at pos out of the order and frees its slot.
    void DeleteAt(int pos);
    // Frees every record in the order.
    void DeleteAll();
    // A new record at the end holding values (missing columns stay null, extra values are
    // ignored); answers its slot.
    uint32_t Append(const std::vector<TFieldValue>& values);

    // ---- Slots
    // A record of nulls with a fresh id, not yet in the order.
    uint32_t NewSlot();
    // Forgets the record: its bookmarks become invalid and the slot may be used again. The
    // slot must be out of the order.
    void FreeSlot(uint32_t slot);

    // ---- Values
    void Read(uint32_t slot, int col, TFieldValue& out) const;
    void Write(uint32_t slot, int col, const TFieldValue& value);
    // As Write, taking the text out of value.
    void Take(uint32_t slot, int col, TFieldValue& value);
    bool IsNull(uint32_t slot, int col) const { return FCols[size_t(col)].Null[slot] != 0; }
    // The stored text of a text column ("" when null).
    const std::string& Text(uint32_t slot, int col) const { return FCols[size_t(col)].S[slot]; }
    // The stored number of a number column (0 when null).
    double Number(uint32_t slot, int col) const { return FCols[size_t(col)].N[slot]; }

    // ---- Bookmarks
    TBookmark BookmarkOf(uint32_t slot) const { return TBookmark{FIds[slot], slot}; }
    // The bookmark's record still exists (it may be out of the order).
    bool Valid(const TBookmark& bookmark) const;

    // ---- Ordering by key columns: nulls first, texts by their bytes, numbers by value.
    int Compare(uint32_t slotA, uint32_t slotB, const std::vector<int>& keys) const;
    // Where the slot goes among the ordered records by the keys: after those equal to it.
    int SortedPosition(uint32_t slot, const std::vector<int>& keys) const;
    // Sorts the order by the keys; records with equal keys keep their order.
    void Sort(const std::vector<int>& keys);

private:
    struct Column {
        bool Text = false;
        std::deque<std::string> S; // grows without moving the texts it holds
        std::vector<double> N;
        std::vector<uint8_t> Null;
    };
    std::vector<Column> FCols;
    std::vector<uint64_t> FIds; // 0 for a free slot
    std::vector<uint32_t> FFree;
    std::vector<uint32_t> FOrder;
    uint64_t FNextId = 1; // never reset, so that old bookmarks stay invalid
};

} // namespace db
