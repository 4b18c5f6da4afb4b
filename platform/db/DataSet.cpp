/*
 * Keeps the records of an open dataset in a TRecordStore, with FCurrent as the cursor position and
 * FState driving what each call may do. Open builds the fields from the definitions, lets the
 * subclass fill the store through AppendRecord, sorts it when SortKeys is not empty, then enters
 * browse state. Edit and Insert copy a record or a blank row into FBuffer. Fields write into
 * FBuffer through WriteValue, and Post moves the buffer into a store slot. Most moves call
 * CheckBrowseMode first, so a pending record is posted or cancelled before the cursor changes.
 * Every change reaches the attached TDataSource objects through DataEvent unless controls are
 * disabled.
 */
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace db {

using rtl::Format;

// ---------------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    DetachAll();
}

void TDataSet::DetachAll() {
    // Quietly: no events while the dataset goes away.
    FState = TDataSetState::dsInactive;
    // Iterates over a copy because SetDataSet(nullptr) calls RemoveDataSource, which erases from
    // FDataSources during the loop.
    for (TDataSource* s : std::vector<TDataSource*>(FDataSources))
        s->SetDataSet(nullptr);
    // Fields added from outside are not freed here; they only lose their link to the dataset.
    for (TField* f : FFields)
        f->FDataSet = nullptr;
    FFields.clear();
    // The owned list is moved out and cleared before freeing, so a field that calls back into
    // RemoveField while being freed does not change the list being walked.
    const std::vector<TField*> own = std::move(FOwnFields);
    FOwnFields.clear();
    for (TField* f : own)
        f->Free();
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const {
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

// Linear scan; on duplicate names the first field added wins.
TField* TDataSet::FindField(std::string_view name) const {
    for (TField* f : FFields)
        if (rtl::SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError("Field '" + std::string(name) + "' not found", this);
    return f;
}

// Names are split on ';' and trimmed, and blank entries are skipped: "Name ; Id;" gives [Name,
// Id]. An unknown name throws through FieldByName.
std::vector<TField*> TDataSet::FieldList(std::string_view names) const {
    std::vector<TField*> out;
    for (const std::string& n : rtl::SplitString(names, ";")) {
        const std::string t = rtl::Trim(n);
        if (!t.empty()) out.push_back(FieldByName(t));
    }
    return out;
}

void TDataSet::AddField(TField* field) {
    FFields.push_back(field);
    field->FDataSet = this;
    // Unbound until CreateFields numbers the columns at the next Open; until then ReadValue
    // returns an empty value for this field.
    field->FColumn = -1;
}

// Unlinks the field without freeing it, whether or not the dataset owned it.
void TDataSet::RemoveField(TField* field) {
    FFields.erase(std::remove(FFields.begin(), FFields.end(), field), FFields.end());
    FOwnFields.erase(std::remove(FOwnFields.begin(), FOwnFields.end(), field), FOwnFields.end());
    field->FDataSet = nullptr;
    field->FColumn = -1;
}

void TDataSet::AddDataSource(TDataSource* source) {
    FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source),
                       FDataSources.end());
}

void TDataSet::CreateFields() {
    // Definitions are turned into owned fields only when no fields were added beforehand; added
    // fields take precedence over FieldDefs.
    if (FFields.empty()) {
        for (int i = 0; i < FFieldDefs.Count(); ++i) {
            TField* f = FFieldDefs.Items(i).CreateField(this, this);
            FOwnFields.push_back(f);
        }
    }
    // Store column i belongs to FFields[i]; the store is reset with one text flag per column, in
    // the same order.
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->FColumn = int(i);
    std::vector<bool> text;
    for (const TField* f : FFields)
        text.push_back(f->IsText());
    FStore.Reset(text);
}

void TDataSet::DestroyFields() {
    for (TField* f : FFields)
        f->FColumn = -1;
    // Iterates over a copy because each Free removes the field from FOwnFields. Added fields stay
    // in FFields, unbound, for the next Open.
    for (TField* f : std::vector<TField*>(FOwnFields))
        f->Free(); // removes itself
    FOwnFields.clear();
}

void TDataSet::SetActive(bool value) {
    // While loading from a resource the value is only remembered; Loaded opens the dataset once
    // loading ends.
    if (IsLoading()) {
        FStreamedActive = value;
        return;
    }
    if (value)
        Open();
    else
        Close();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        Open();
    }
}

void TDataSet::Open() {
    if (Active()) return;
    DoEvent(FBeforeOpen);
    try {
        InitFieldDefs();
        CreateFields();
        // Set directly, without SetState, so no events fire yet. Active() is true here, and
        // AppendRecord's first record moves the cursor to row 0.
        FState = TDataSetState::dsBrowse; // the subclass fills the store through AppendRecord
        InternalOpen();
        const std::vector<TField*> keys = SortKeys();
        if (!keys.empty()) SortRecords(keys);
    } catch (...) {
        FState = TDataSetState::dsInactive;
        FStore.Clear();
        DestroyFields();
        throw;
    }
    // Dropped back to inactive so that the SetState below sees a real change and broadcasts
    // deUpdateState.
    FState = TDataSetState::dsInactive;
    FCurrent = FStore.Empty() ? -1 : 0;
    FBof = true;
    FEof = FStore.Empty();
    FModified = false;
    SetState(TDataSetState::dsBrowse);
    DoEvent(FAfterOpen);
}

void TDataSet::Close() {
    if (!Active()) return;
    DoEvent(FBeforeClose);
    // A pending edit is discarded without BeforeCancel or AfterCancel.
    FBuffer.clear();
    // Controls hear the inactive state before the subclass closes and the store is cleared.
    SetState(TDataSetState::dsInactive);
    InternalClose();
    FStore.Clear();
    FCurrent = -1;
    FBof = FEof = true;
    DestroyFields();
    DoEvent(FAfterClose);
}

void TDataSet::SetState(TDataSetState state) {
    if (FState == state) return;
    FState = state;
    // Every state change clears FModified, so Modified describes only the current edit.
    FModified = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::ReadValue(const TField* field, int index, TFieldValue& out) const {
    const int col = field->FColumn;
    if (col < 0 || !Active()) {
        out = TFieldValue{};
        return;
    }
    // An index of -1 means the current record, unless FViewIndex names another row.
    if (index < 0) index = FViewIndex;
    if (FState == TDataSetState::dsInsert) {
        // The rows as shown: the new record sits where it is being inserted.
        if (index < 0 || index == FInsertPos) {
            out = FBuffer[size_t(col)];
            return;
        }
        // In insert state the rows as shown are one more than the store holds. With FInsertPos 2,
        // shown row 2 is the buffer and shown row 3 is store row 2.
        if (index > FInsertPos) --index;
    } else if (FState == TDataSetState::dsEdit && (index < 0 || index == FCurrent)) {
        out = FBuffer[size_t(col)];
        return;
    }
    if (index < 0) index = FCurrent;
    if (index < 0 || index >= FStore.Count()) {
        out = TFieldValue{};
        return;
    }
    FStore.Read(FStore.SlotAt(index), col, out);
}

void TDataSet::WriteValue(TField* field, TFieldValue value) {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        DatabaseError("Dataset not in edit or insert mode", this);
    if (field->ReadOnly())
        DatabaseError("Field '" + field->DisplayName() + "' cannot be modified", this);
    const int col = field->FColumn;
    if (col < 0) DatabaseError("Field '" + field->DisplayName() + "' is not bound", this);
    TFieldValue& slot = FBuffer[size_t(col)];
    // With a validator, the new value is stored first so the handler can read it through the
    // field. If the handler throws, the old value is put back and the exception passes on.
    if (field->OnValidate()) {
        // The handler reads the new value through the field; a refusal puts the old one back.
        TFieldValue old = std::move(slot);
        slot = std::move(value);
        try {
            field->OnValidate()(field);
        } catch (...) {
            FBuffer[size_t(col)] = std::move(old);
            throw;
        }
    } else {
        slot = std::move(value);
    }
    // The change marks the record modified, then deFieldChange runs the field's OnChange and
    // notifies the sources.
    FModified = true;
    DataEvent(TDataEvent::deFieldChange, field);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int info) {
    // The field's OnChange runs even while controls are disabled; only the sources are silenced.
    if (event == TDataEvent::deFieldChange && field) field->OnChange()(field);
    if (FDisableCount > 0) return;
    // Iterates over a copy so a source that detaches while handling the event does not disturb the
    // loop.
    for (TDataSource* s : std::vector<TDataSource*>(FDataSources))
        s->DataEvent(event, field, info);
}

void TDataSet::DisableControls() {
    // The state at the outermost DisableControls is remembered, so EnableControls can tell whether
    // it changed.
    if (FDisableCount++ == 0) FDisableState = FState;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    // Only the call that brings the count back to zero notifies: deUpdateState if the state
    // differs from when controls were disabled, then deDataSetChange if the dataset is open.
    if (--FDisableCount > 0) return;
    if (FDisableState != FState) DataEvent(TDataEvent::deUpdateState);
    if (Active()) DataEvent(TDataEvent::deDataSetChange);
}

// --- navigation ---

bool TDataSet::IsEmpty() const {
    // A record being inserted makes an otherwise empty dataset count as non-empty.
    return FStore.Empty() && FState != TDataSetState::dsInsert;
}

int TDataSet::RecordCount() const {
    return Active() ? FStore.Count() : 0;
}

int TDataSet::DisplayRecordCount() const {
    return RecordCount() + (FState == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSet::RecNo() const {
    if (FState == TDataSetState::dsInsert) return FInsertPos + 1;
    // FCurrent of -1 gives 0.
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int recNo) {
    // Runs before RecNo is read, so a pending insert is posted or cancelled first. From RecNo 2,
    // SetRecNo(5) moves by 3.
    CheckBrowseMode();
    MoveBy(recNo - RecNo());
}

void TDataSet::First() {
    CheckBrowseMode();
    DoEvent(FBeforeScroll);
    FCurrent = FStore.Empty() ? -1 : 0;
    FBof = true;
    FEof = FStore.Empty();
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoEvent(FBeforeScroll);
    // Every record is fetched before moving, so the cursor lands on the true last record. On an
    // empty dataset FCurrent becomes -1 and both Bof and Eof are true.
    while (FetchMore()) {
    }
    FCurrent = FStore.Count() - 1;
    FEof = true;
    FBof = FStore.Empty();
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterScroll);
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    DoEvent(FBeforeScroll);
    int moved = 0;
    // Moving forward at Eof or backward at Bof moves nothing and returns 0, but BeforeScroll and
    // AfterScroll still run.
    if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
        FBof = FEof = false;
        int target = FCurrent + distance;
        // Records are fetched only as far as the target needs. With 3 records, FCurrent 1 and
        // MoveBy(5), the target 6 is clamped to 2, Eof is set and 1 is returned.
        while (target >= FStore.Count() && FetchMore()) {
        }
        const int count = FStore.Count();
        if (target >= count) {
            target = count - 1;
            FEof = true;
        }
        // Backward overshoot clamps to the first row: from FCurrent 1, MoveBy(-4) lands on 0, sets
        // Bof and returns -1. An empty store gives -1.
        if (target < 0) {
            target = count > 0 ? 0 : -1;
            FBof = true;
        }
        moved = target - FCurrent;
        FCurrent = target;
        // The scroll event carries the distance actually moved as its info. No event is sent when
        // nothing moved, even if Bof or Eof changed.
        if (moved != 0) DataEvent(TDataEvent::deDataSetScroll, nullptr, moved);
    }
    DoEvent(FAfterScroll);
    return moved;
}

// --- editing ---

void TDataSet::StartBuffer(int insertPos) {
    // One default value per store column; FInsertPos records where the new row is shown and later
    // stored.
    FBuffer.assign(size_t(FStore.ColumnCount()), TFieldValue{});
    FInsertPos = insertPos;
}

void TDataSet::Edit() {
    // Calling Edit while already editing or inserting does nothing.
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
    CheckActive();
    // An empty dataset starts an insert instead of an edit.
    if (FStore.Empty()) return Insert();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
    DoEvent(FBeforeEdit);
    const uint32_t slot = FStore.SlotAt(FCurrent);
    FBuffer.assign(size_t(FStore.ColumnCount()), TFieldValue{});
    // The whole current record is copied, so Cancel can drop the buffer and leave the store
    // untouched.
    for (size_t c = 0; c < FBuffer.size(); ++c)
        FStore.Read(slot, int(c), FBuffer[c]);
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
    DoEvent(FAfterEdit);
}

void TDataSet::Insert() {
    StartInsert(false);
}

void TDataSet::Append() {
    StartInsert(true);
}

void TDataSet::StartInsert(bool atEnd) {
    // Any pending record is posted or cancelled before the new one starts.
    CheckBrowseMode();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
    DoEvent(FBeforeInsert);
    DoEvent(FBeforeScroll);
    if (atEnd) {
        // Append fetches every record so the new row goes after the true last one. Insert places
        // it at the current row, or at 0 when the dataset is empty.
        while (FetchMore()) {
        }
    }
    StartBuffer(atEnd ? FStore.Count() : FCurrent < 0 ? 0 : FCurrent);
    SetState(TDataSetState::dsInsert);
    try {
        DoEvent(FOnNewRecord);
    } catch (...) {
        FBuffer.clear();
        SetState(TDataSetState::dsBrowse);
        throw;
    }
    // Defaults written by OnNewRecord do not count as a modification, so CheckBrowseMode cancels a
    // new row the user never touched.
    FModified = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterInsert);
    DoEvent(FAfterScroll);
}

std::vector<int> TDataSet::KeyColumns(const std::vector<TField*>& keys) {
    std::vector<int> cols;
    cols.reserve(keys.size());
    for (const TField* f : keys)
        cols.push_back(f->FColumn);
    return cols;
}

void TDataSet::Post() {
    // Throws unless editing or inserting; otherwise controls write their pending texts into the
    // buffer before the checks below.
    UpdateRecord();
    DataEvent(TDataEvent::deCheckBrowseMode);
    DoEvent(FBeforePost);
    // Each required, bound field must be non-null in the buffer, or Post throws and the dataset
    // stays in edit or insert state.
    for (TField* f : FFields)
        if (f->Required() && f->FColumn >= 0 && FBuffer[size_t(f->FColumn)].Null)
            DatabaseError("Field '" + f->DisplayName() + "' must have a value", this);
    const std::vector<int> keys = KeyColumns(SortKeys());
    const bool sorted = !keys.empty();
    uint32_t slot;
    int pos;
    // An edit reuses the record's slot. When sorted, the slot leaves the order and is placed again
    // by its new key values.
    if (FState == TDataSetState::dsEdit) {
        slot = FStore.SlotAt(FCurrent);
        pos = FCurrent;
        if (sorted) FStore.RemoveAt(pos);
    } else {
        slot = FStore.NewSlot();
        // A new slot goes to FInsertPos clamped to [0, Count]: with 3 records and FInsertPos 5 it
        // becomes position 3, the end.
        pos = std::clamp(FInsertPos, 0, FStore.Count());
    }
    for (size_t c = 0; c < FBuffer.size(); ++c)
        FStore.Take(slot, int(c), FBuffer[c]); // the buffer is done with
    if (sorted) pos = FStore.SortedPosition(slot, keys);
    // In an unsorted edit the slot never left the order, so it is not inserted again.
    if (sorted || FState == TDataSetState::dsInsert) FStore.InsertAt(pos, slot);
    FCurrent = pos;
    FBof = FEof = false;
    FBuffer.clear();
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterPost);
}

void TDataSet::Cancel() {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
    DoEvent(FBeforeCancel);
    FBuffer.clear();
    SetState(TDataSetState::dsBrowse);
    // The cursor is kept within the store: at the last record, or -1 when the store is empty.
    if (FCurrent >= FStore.Count()) FCurrent = FStore.Count() - 1;
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record that is still being inserted only cancels it.
    if (FState == TDataSetState::dsInsert) return Cancel();
    if (FStore.Empty()) DatabaseError("Cannot perform this operation on an empty dataset", this);
    DataEvent(TDataEvent::deCheckBrowseMode);
    DoEvent(FBeforeDelete);
    DoEvent(FBeforeScroll);
    // A pending edit of the record is discarded before the record is deleted.
    if (FState == TDataSetState::dsEdit) {
        FBuffer.clear();
        SetState(TDataSetState::dsBrowse);
    }
    FStore.DeleteAt(FCurrent);
    // The cursor keeps its position, which now shows the next record, or steps back at the end.
    // With 3 records, deleting at 2 leaves FCurrent 1.
    if (FCurrent >= FStore.Count()) FCurrent = FStore.Count() - 1;
    // Bof and Eof are both true only when the store is empty; otherwise both are false.
    FBof = FEof = FStore.Empty();
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterDelete);
    DoEvent(FAfterScroll);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
        // Controls flush their texts first, which may set FModified and turn a would-be cancel
        // into a post.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        DatabaseError("Dataset not in edit or insert mode", this);
    DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::EmptyDataSet() {
    CheckActive();
    // A pending edit or insert is cancelled. Records are then removed without any delete or scroll
    // events.
    if (FState != TDataSetState::dsBrowse) Cancel();
    FStore.DeleteAll();
    FCurrent = -1;
    FBof = FEof = true;
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::AppendRecord(const std::vector<TFieldValue>& values) {
    FStore.Append(values);
    // Sends no events and does not sort. Only when an empty, open dataset gets its first record
    // does the cursor move to it.
    if (FCurrent < 0 && FState == TDataSetState::dsBrowse && FEof) {
        // Records arriving into an empty open dataset: the first becomes current.
        FCurrent = 0;
        FEof = false;
    }
}

int TDataSet::CompareRecords(uint32_t a, uint32_t b, const std::vector<TField*>& keys) const {
    return FStore.Compare(a, b, KeyColumns(keys));
}

void TDataSet::SortRecords(const std::vector<TField*>& keys) {
    // The current record is remembered by slot, not position, so it stays current after the
    // reorder.
    const bool hasCurrent = FCurrent >= 0 && FCurrent < FStore.Count();
    const uint32_t current = hasCurrent ? FStore.SlotAt(FCurrent) : 0;
    FStore.Sort(KeyColumns(keys));
    if (hasCurrent) FCurrent = FStore.PositionOf(current);
}

// --- bookmarks, locate ---

TBookmark TDataSet::GetBookmark() const {
    // Returns an empty bookmark when there is no current record or the dataset is closed.
    if (!Active() || FCurrent < 0 || FCurrent >= FStore.Count()) return {};
    return FStore.BookmarkOf(FStore.SlotAt(FCurrent));
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
    return Active() && FStore.Valid(b);
}

int TDataSet::PositionOf(const TBookmark& b) const {
    // An invalid bookmark, or a closed dataset, gives -1.
    if (!BookmarkValid(b)) return -1;
    return FStore.PositionOf(b.Slot, FCurrent);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    const int pos = PositionOf(bookmark);
    // An unknown bookmark throws before BeforeScroll, so the cursor and the events are untouched.
    if (pos < 0) DatabaseError("Record not found", this);
    DoEvent(FBeforeScroll);
    FCurrent = pos;
    FBof = FEof = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(FAfterScroll);
}

std::vector<TFieldValue> TDataSet::KeyValues(const std::vector<TField*>& keys,
                                             const ole::Variant& values) const {
    // A single value gives one key value. An array gives one per element from its low to its high
    // bound in the first dimension, e.g. VarArrayOf([1, "x"]) for "Id;Name". The counts must
    // match.
    const ole::Variant& v = values.Deref();
    std::vector<ole::Variant> items;
    if (ole::VarIsArray(v)) {
        for (int i = ole::VarArrayLowBound(v, 1); i <= ole::VarArrayHighBound(v, 1); ++i)
            items.push_back(v[i]);
    } else {
        items.push_back(v);
    }
    if (items.size() != keys.size())
        DatabaseError(Format("%d key fields but %d values", int(keys.size()), int(items.size())),
                      this);
    std::vector<TFieldValue> out(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const ole::Variant& item = items[i].Deref();
        // A null or empty item leaves a default value, which MatchRecord compares through its Null
        // flag.
        if (item.IsNull() || item.IsEmpty()) continue;
        out[i].Null = false;
        // Text keys become strings and booleans become numbers; any other key becomes a double, so
        // comparisons are numeric.
        if (keys[i]->IsText())
            out[i].Str = ole::VarToStr(item);
        else if (keys[i]->DataType() == TFieldType::ftBoolean)
            out[i].Num = item.AsBoolean();
        else
            out[i].Num = item.AsDouble();
    }
    return out;
}

bool TDataSet::MatchRecord(uint32_t slot, const std::vector<TField*>& keys,
                           const std::vector<TFieldValue>& values, TLocateOptions options) const {
    const bool noCase = options.Contains(TLocateOption::loCaseInsensitive);
    const bool partial = options.Contains(TLocateOption::loPartialKey);
    for (size_t i = 0; i < keys.size(); ++i) {
        const int col = keys[i]->FColumn;
        const TFieldValue& k = values[i];
        const bool null = FStore.IsNull(slot, col);
        // A null matches only a null; one null side fails the record.
        if (null || k.Null) {
            if (!(null && k.Null)) return false;
            continue;
        }
        if (FStore.IsTextColumn(col)) {
            const std::string& s = FStore.Text(slot, col);
            // A partial key must be a prefix of the stored text. Case-insensitive and partial,
            // "smith" matches "Smithson". Both options apply only to text columns; numbers must be
            // exactly equal.
            if (partial) {
                if (s.size() < k.Str.size()) return false;
                const std::string_view head(s.data(), k.Str.size());
                if (noCase ? !rtl::SameText(head, k.Str) : head != k.Str) return false;
            } else if (noCase ? !rtl::SameText(s, k.Str) : s != k.Str) {
                return false;
            }
        } else if (FStore.Number(slot, col) != k.Num) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(std::string_view keyFields, const ole::Variant& values,
                      TLocateOptions options) {
    CheckBrowseMode();
    const std::vector<TField*> keys = FieldList(keyFields);
    const std::vector<TFieldValue> key = KeyValues(keys, values);
    // Every record is fetched, then scanned in order; the first match becomes current. With no
    // match the cursor stays and no scroll events run.
    while (FetchMore()) {
    }
    for (int i = 0; i < FStore.Count(); ++i) {
        if (!MatchRecord(FStore.SlotAt(i), keys, key, options)) continue;
        DoEvent(FBeforeScroll);
        FCurrent = i;
        FBof = FEof = false;
        DataEvent(TDataEvent::deDataSetChange);
        DoEvent(FAfterScroll);
        return true;
    }
    return false;
}

ole::Variant TDataSet::Lookup(std::string_view keyFields, const ole::Variant& values,
                              std::string_view resultFields) {
    CheckBrowseMode();
    const std::vector<TField*> keys = FieldList(keyFields);
    const std::vector<TField*> results = FieldList(resultFields);
    const std::vector<TFieldValue> key = KeyValues(keys, values);
    while (FetchMore()) {
    }
    for (int i = 0; i < FStore.Count(); ++i) {
        // Lookup matches exactly and case-sensitively, and never moves the cursor. One result
        // field gives a plain value, several a variant array, and no match gives Null.
        if (!MatchRecord(FStore.SlotAt(i), keys, key, {})) continue;
        if (results.size() == 1) return results[0]->ValueOf(i);
        std::vector<ole::Variant> row;
        for (TField* f : results)
            row.push_back(f->ValueOf(i));
        return ole::VarArrayOf(row);
    }
    return ole::Variant::Null();
}

RTL_BEGIN_ABSTRACT_CLASS(TDataSet, TComponent)
c.Bool("Active", &TDataSet::Active, &TDataSet::SetActive);
c.Event("BeforeOpen", &TDataSet::FBeforeOpen, "TDataSetNotifyEvent");
c.Event("AfterOpen", &TDataSet::FAfterOpen, "TDataSetNotifyEvent");
c.Event("BeforeClose", &TDataSet::FBeforeClose, "TDataSetNotifyEvent");
c.Event("AfterClose", &TDataSet::FAfterClose, "TDataSetNotifyEvent");
c.Event("BeforeInsert", &TDataSet::FBeforeInsert, "TDataSetNotifyEvent");
c.Event("AfterInsert", &TDataSet::FAfterInsert, "TDataSetNotifyEvent");
c.Event("BeforeEdit", &TDataSet::FBeforeEdit, "TDataSetNotifyEvent");
c.Event("AfterEdit", &TDataSet::FAfterEdit, "TDataSetNotifyEvent");
c.Event("BeforePost", &TDataSet::FBeforePost, "TDataSetNotifyEvent");
c.Event("AfterPost", &TDataSet::FAfterPost, "TDataSetNotifyEvent");
c.Event("BeforeCancel", &TDataSet::FBeforeCancel, "TDataSetNotifyEvent");
c.Event("AfterCancel", &TDataSet::FAfterCancel, "TDataSetNotifyEvent");
c.Event("BeforeDelete", &TDataSet::FBeforeDelete, "TDataSetNotifyEvent");
c.Event("AfterDelete", &TDataSet::FAfterDelete, "TDataSetNotifyEvent");
c.Event("BeforeScroll", &TDataSet::FBeforeScroll, "TDataSetNotifyEvent");
c.Event("AfterScroll", &TDataSet::FAfterScroll, "TDataSetNotifyEvent");
c.Event("OnNewRecord", &TDataSet::FOnNewRecord, "TDataSetNotifyEvent");
RTL_END_CLASS

} // namespace db
