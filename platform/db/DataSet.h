// Datasets: the state machine, navigation, editing, bookmarks and Locate over a record store.
#pragma once

#include "platform/db/Fields.h"
#include "platform/db/RecordStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class TDataSet : public TComponent {
    RTL_DECLARE_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // Open and close. Set while loading from a resource, Active opens once loading ends.
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool value);
    TDataSetState State() const { return FState; }

    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(size_t(index)); }
    TField* FindField(std::string_view name) const;   // without regard to case; null
    TField* FieldByName(std::string_view name) const; // EDatabaseError "Field 'X' not found"

    // Navigation. Each move posts a pending edit first (CheckBrowseMode) and runs
    // BeforeScroll/AfterScroll.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // the distance actually moved
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based; 0 when there is no current record; while inserting, the new record's row.
    int RecNo() const;
    // RecordCount, plus the record being inserted.
    int DisplayRecordCount() const;
    void SetRecNo(int recNo);

    // Editing.
    void Edit(); // on an empty dataset: Insert, as the VCL does
    void Insert();
    void Append();
    void Post(); // EDatabaseError "Dataset not in edit or insert mode" in browse state
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a modified pending record, cancels an untouched one
    void UpdateRecord();    // controls write their pending texts (UpdateData)
    bool Modified() const { return FModified; }
    bool CanModify() const { return Active() && !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Deletes every record (no delete events), as EmptyDataSet.
    void EmptyDataSet();

    TBookmark GetBookmark() const; // empty when there is no current record
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark); // EDatabaseError "Record not found"
    void FreeBookmark(TBookmark&) {}

    // keyFields "A;B;C"; values a single value or a variant array of one per key field.
    bool Locate(std::string_view keyFields, const ole::Variant& values,
                TLocateOptions options = {});
    ole::Variant Lookup(std::string_view keyFields, const ole::Variant& values,
                        std::string_view resultFields);

    // Controls hear nothing while disabled; the count nests; the last EnableControls tells
    // them the dataset changed. An extra EnableControls is ignored.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Internal: used by fields, data sources and subclasses.
    void ReadValue(const TField* field, int index, TFieldValue& out) const; // index -1 = current
    void WriteValue(TField* field, TFieldValue value);
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);
    void AddField(TField* field);
    void RemoveField(TField* field);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void CheckActive() const;   // "Cannot perform this operation on a closed dataset"
    void CheckInactive() const; // "Cannot perform this operation on an open dataset"

protected:
    void Loaded() override;
    // Open: fields are bound and the store is empty; fill it with AppendRecord.
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    // Called when the cursor reaches the end; answer true when more records arrived.
    virtual bool FetchMore() { return false; }
    // Before the fields are created: a chance to fill FieldDefs (from a provider's packet).
    virtual void InitFieldDefs() {}
    // Orders two stored records by keys: nulls first, texts by their bytes, numbers by value.
    int CompareRecords(uint32_t slotA, uint32_t slotB, const std::vector<TField*>& keys) const;
    // Appends one record to the store without events (filling from a provider or a file).
    void AppendRecord(const std::vector<TFieldValue>& values);
    // Re-sorts the store by keys (stable) and keeps the current record current.
    void SortRecords(const std::vector<TField*>& keys);
    std::vector<TField*> FieldList(std::string_view names) const; // "A;B"; EDatabaseError
    // The fields the records are kept sorted by; empty keeps the order records were put in.
    virtual std::vector<TField*> SortKeys() const { return {}; }

private:
    void CreateFields();
    void DestroyFields();
    void SetState(TDataSetState state);
    void StartBuffer(int insertPos);
    // Insert and Append: a new record before the current one, or after the last once every
    // record is fetched.
    void StartInsert(bool atEnd);
    int PositionOf(const TBookmark& bookmark) const;
    bool MatchRecord(uint32_t slot, const std::vector<TField*>& keys,
                     const std::vector<TFieldValue>& values, TLocateOptions options) const;
    std::vector<TFieldValue> KeyValues(const std::vector<TField*>& keys,
                                       const ole::Variant& values) const;
    void DoEvent(const TDataSetNotifyEvent& event) { event(this); }
    static std::vector<int> KeyColumns(const std::vector<TField*>& keys);
    void DetachAll();
    friend class TField;

    TRecordStore FStore;
    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    std::vector<TField*> FOwnFields; // created at open from the definitions, freed at close
    std::vector<TDataSource*> FDataSources;
    std::vector<TFieldValue> FBuffer; // the record being edited or inserted
    mutable int FViewIndex = -1;      // a record other than the current one, read by OnGetText
    TDataSetState FState = TDataSetState::dsInactive;
    int FCurrent = -1;   // position in the order; -1 when empty
    int FInsertPos = -1; // where an inserted record goes
    bool FBof = true, FEof = true;
    bool FModified = false;
    bool FReadOnly = false;
    bool FStreamedActive = false;
    int FDisableCount = 0;
    TDataSetState FDisableState = TDataSetState::dsInactive;

public:
    // Events (docs/conventions.md).
    const TDataSetNotifyEvent& BeforeOpen() const { return FBeforeOpen; }
    void SetBeforeOpen(const TDataSetNotifyEvent& handler) { FBeforeOpen = handler; }
    const TDataSetNotifyEvent& AfterOpen() const { return FAfterOpen; }
    void SetAfterOpen(const TDataSetNotifyEvent& handler) { FAfterOpen = handler; }
    const TDataSetNotifyEvent& BeforeClose() const { return FBeforeClose; }
    void SetBeforeClose(const TDataSetNotifyEvent& handler) { FBeforeClose = handler; }
    const TDataSetNotifyEvent& AfterClose() const { return FAfterClose; }
    void SetAfterClose(const TDataSetNotifyEvent& handler) { FAfterClose = handler; }
    const TDataSetNotifyEvent& BeforeInsert() const { return FBeforeInsert; }
    void SetBeforeInsert(const TDataSetNotifyEvent& handler) { FBeforeInsert = handler; }
    const TDataSetNotifyEvent& AfterInsert() const { return FAfterInsert; }
    void SetAfterInsert(const TDataSetNotifyEvent& handler) { FAfterInsert = handler; }
    const TDataSetNotifyEvent& BeforeEdit() const { return FBeforeEdit; }
    void SetBeforeEdit(const TDataSetNotifyEvent& handler) { FBeforeEdit = handler; }
    const TDataSetNotifyEvent& AfterEdit() const { return FAfterEdit; }
    void SetAfterEdit(const TDataSetNotifyEvent& handler) { FAfterEdit = handler; }
    const TDataSetNotifyEvent& BeforePost() const { return FBeforePost; }
    void SetBeforePost(const TDataSetNotifyEvent& handler) { FBeforePost = handler; }
    const TDataSetNotifyEvent& AfterPost() const { return FAfterPost; }
    void SetAfterPost(const TDataSetNotifyEvent& handler) { FAfterPost = handler; }
    const TDataSetNotifyEvent& BeforeCancel() const { return FBeforeCancel; }
    void SetBeforeCancel(const TDataSetNotifyEvent& handler) { FBeforeCancel = handler; }
    const TDataSetNotifyEvent& AfterCancel() const { return FAfterCancel; }
    void SetAfterCancel(const TDataSetNotifyEvent& handler) { FAfterCancel = handler; }
    const TDataSetNotifyEvent& BeforeDelete() const { return FBeforeDelete; }
    void SetBeforeDelete(const TDataSetNotifyEvent& handler) { FBeforeDelete = handler; }
    const TDataSetNotifyEvent& AfterDelete() const { return FAfterDelete; }
    void SetAfterDelete(const TDataSetNotifyEvent& handler) { FAfterDelete = handler; }
    const TDataSetNotifyEvent& BeforeScroll() const { return FBeforeScroll; }
    void SetBeforeScroll(const TDataSetNotifyEvent& handler) { FBeforeScroll = handler; }
    const TDataSetNotifyEvent& AfterScroll() const { return FAfterScroll; }
    void SetAfterScroll(const TDataSetNotifyEvent& handler) { FAfterScroll = handler; }
    const TDataSetNotifyEvent& OnNewRecord() const { return FOnNewRecord; }
    void SetOnNewRecord(const TDataSetNotifyEvent& handler) { FOnNewRecord = handler; }

protected:
    TDataSetNotifyEvent FBeforeOpen;
    TDataSetNotifyEvent FAfterOpen;
    TDataSetNotifyEvent FBeforeClose;
    TDataSetNotifyEvent FAfterClose;
    TDataSetNotifyEvent FBeforeInsert;
    TDataSetNotifyEvent FAfterInsert;
    TDataSetNotifyEvent FBeforeEdit;
    TDataSetNotifyEvent FAfterEdit;
    TDataSetNotifyEvent FBeforePost;
    TDataSetNotifyEvent FAfterPost;
    TDataSetNotifyEvent FBeforeCancel;
    TDataSetNotifyEvent FAfterCancel;
    TDataSetNotifyEvent FBeforeDelete;
    TDataSetNotifyEvent FAfterDelete;
    TDataSetNotifyEvent FBeforeScroll;
    TDataSetNotifyEvent FAfterScroll;
    TDataSetNotifyEvent FOnNewRecord;
};

} // namespace db
