/*
 * Holds a dataset's records column by column: each column keeps parallel arrays indexed by slot,
 * FOrder lists the slots in record order, FFree keeps released slots for reuse, and FIds stamps
 * each live slot with an id taken from FNextId. NewSlot and FreeSlot are the only places slots are
 * made or released. InsertAt, RemoveAt and Sort only move slot numbers, so values never move. A
 * slot has to leave the order (RemoveAt) before FreeSlot; DeleteAt and DeleteAll do both steps.
 * Compare is the single ordering rule behind both Sort and SortedPosition.
 */
#include "platform/db/RecordStore.h"

#include <algorithm>

namespace db {

// FNextId is left alone, so ids handed out after a Reset keep rising and bookmarks from before can
// never match again.
void TRecordStore::Reset(const std::vector<bool>& textColumns) {
    FCols.clear();
    FIds.clear();
    FFree.clear();
    FOrder.clear();
    FCols.resize(textColumns.size());
    for (size_t i = 0; i < textColumns.size(); ++i)
        FCols[i].Text = textColumns[i];
}

// FFree is emptied too, because with FIds empty the slot numbers start again at 0; every old
// bookmark then fails Valid's size check.
void TRecordStore::Clear() {
    for (auto& c : FCols) {
        c.S.clear();
        c.N.clear();
        c.Null.clear();
    }
    FIds.clear();
    FFree.clear();
    FOrder.clear();
}

// With hint 5 and FOrder[5] equal to slot, the answer is 5 without a scan; otherwise the order is
// searched from the start.
int TRecordStore::PositionOf(uint32_t slot, int hint) const {
    if (hint >= 0 && hint < Count() && FOrder[size_t(hint)] == slot) return hint;
    auto it = std::find(FOrder.begin(), FOrder.end(), slot);
    return it == FOrder.end() ? -1 : int(it - FOrder.begin());
}

void TRecordStore::InsertAt(int pos, uint32_t slot) {
    FOrder.insert(FOrder.begin() + pos, slot);
}

uint32_t TRecordStore::RemoveAt(int pos) {
    const uint32_t slot = FOrder[size_t(pos)];
    FOrder.erase(FOrder.begin() + pos);
    return slot;
}

void TRecordStore::DeleteAt(int pos) {
    FreeSlot(RemoveAt(pos));
}

void TRecordStore::DeleteAll() {
    for (uint32_t s : FOrder)
        FreeSlot(s);
    FOrder.clear();
}

uint32_t TRecordStore::Append(const std::vector<TFieldValue>& values) {
    const uint32_t slot = NewSlot();
    for (size_t c = 0; c < values.size() && c < FCols.size(); ++c)
        Write(slot, int(c), values[c]);
    FOrder.push_back(slot);
    return slot;
}

// A reused slot gets a fresh id: if slot 3 was freed while holding id 7 and FNextId is 12, it
// comes back with id 12, so the bookmark {7, 3} stays invalid.
uint32_t TRecordStore::NewSlot() {
    if (!FFree.empty()) {
        const uint32_t s = FFree.back();
        FFree.pop_back();
        FIds[s] = FNextId++;
        return s;
    }
    // A brand-new slot grows every column by one entry: null, with 0 or an empty text.
    const auto s = static_cast<uint32_t>(FIds.size());
    FIds.push_back(FNextId++);
    for (auto& c : FCols) {
        if (c.Text)
            c.S.emplace_back();
        else
            c.N.push_back(0);
        c.Null.push_back(1);
    }
    return s;
}

void TRecordStore::FreeSlot(uint32_t s) {
    // Id 0 marks a free slot; live ids start at 1.
    FIds[s] = 0;
    for (auto& c : FCols) {
        // A reused slot starts as a record of nulls, as a new one does.
        c.Null[s] = 1;
        // Swapping with an empty string gives back the text's memory, which clear would keep.
        if (c.Text)
            std::string().swap(c.S[s]);
        else
            c.N[s] = 0;
    }
    FFree.push_back(s);
}

void TRecordStore::Read(uint32_t slot, int col, TFieldValue& v) const {
    const Column& c = FCols[size_t(col)];
    v.Null = c.Null[slot] != 0;
    if (c.Text)
        v.Str = c.S[slot];
    else
        v.Num = c.N[slot];
}

// v.Str is moved from, so the caller must not rely on its text afterwards.
void TRecordStore::Take(uint32_t slot, int col, TFieldValue& v) {
    Column& c = FCols[size_t(col)];
    c.Null[slot] = v.Null;
    if (!c.Text)
        c.N[slot] = v.Null ? 0 : v.Num;
    else if (v.Null)
        c.S[slot].clear();
    else
        c.S[slot] = std::move(v.Str);
}

void TRecordStore::Write(uint32_t slot, int col, const TFieldValue& v) {
    Column& c = FCols[size_t(col)];
    c.Null[slot] = v.Null;
    if (c.Text)
        c.S[slot] = v.Null ? std::string() : v.Str;
    else
        c.N[slot] = v.Null ? 0 : v.Num;
}

// A default bookmark (Id 0) is never valid, and neither is a slot beyond FIds, as after Clear.
bool TRecordStore::Valid(const TBookmark& b) const {
    return b.Id != 0 && b.Slot < FIds.size() && FIds[b.Slot] == b.Id;
}

// With keys {1, 0}: if column 1 is null in a and not in b, the result is -1 and column 0 is not
// looked at. Two nulls count as equal and go on to the next key.
int TRecordStore::Compare(uint32_t a, uint32_t b, const std::vector<int>& keys) const {
    for (int k : keys) {
        const Column& c = FCols[size_t(k)];
        const bool na = c.Null[a], nb = c.Null[b];
        if (na || nb) {
            if (na != nb) return na ? -1 : 1;
            continue;
        }
        if (c.Text) {
            const int r = c.S[a].compare(c.S[b]);
            if (r != 0) return r < 0 ? -1 : 1;
        } else if (c.N[a] != c.N[b]) {
            return c.N[a] < c.N[b] ? -1 : 1;
        }
    }
    return 0;
}

// FOrder must already be sorted by the same keys for upper_bound to be right; the slot itself need
// not be in the order.
int TRecordStore::SortedPosition(uint32_t slot, const std::vector<int>& keys) const {
    auto it = std::upper_bound(FOrder.begin(), FOrder.end(), slot,
                               [&](uint32_t a, uint32_t b) { return Compare(a, b, keys) < 0; });
    return int(it - FOrder.begin());
}

void TRecordStore::Sort(const std::vector<int>& keys) {
    std::stable_sort(FOrder.begin(), FOrder.end(),
                     [&](uint32_t a, uint32_t b) { return Compare(a, b, keys) < 0; });
}

} // namespace db
