// Data links: how data-aware controls hear of a data source's dataset.
#pragma once

#include "platform/db/DBTypes.h"

#include <string>

namespace db {

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const { return FActive; }
    // The dataset is in edit or insert state (and the link is not read-only).
    bool Editing() const { return FEditing; }
    bool ReadOnly = false;
    // Puts the dataset into edit state when the source allows it (AutoEdit); answers Editing.
    bool Edit();
    // Asks the controls of the dataset to write their pending texts.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field, int info);
    void UpdateState();
    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FUpdating = false;
};

// A link to one field of the source's dataset, for single-field controls (edits, labels).
class TFieldDataLink : public TDataLink {
public:
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& name);
    TField* Field() const { return FField; }
    TComponent* Control = nullptr;
    bool CanModify() const;
    // The control's text differs from the field: UpdateData will ask for it.
    void Modified() { FModified = true; }
    void Reset(); // the control shows the field again (OnDataChange)

    // Sender is Control.

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    TObject* Sender() const { return Control; }
    std::string FFieldName;
    TField* FField = nullptr;
    bool FModified = false;

public:
    // Events (docs/conventions.md).
    const rtl::TNotifyEvent& OnDataChange() const { return FOnDataChange; }
    void SetOnDataChange(const rtl::TNotifyEvent& handler) { FOnDataChange = handler; }
    const rtl::TNotifyEvent& OnEditingChange() const { return FOnEditingChange; }
    void SetOnEditingChange(const rtl::TNotifyEvent& handler) { FOnEditingChange = handler; }
    const rtl::TNotifyEvent& OnUpdateData() const { return FOnUpdateData; }
    void SetOnUpdateData(const rtl::TNotifyEvent& handler) { FOnUpdateData = handler; }
    const rtl::TNotifyEvent& OnActiveChange() const { return FOnActiveChange; }
    void SetOnActiveChange(const rtl::TNotifyEvent& handler) { FOnActiveChange = handler; }

protected:
    rtl::TNotifyEvent FOnDataChange;
    rtl::TNotifyEvent FOnEditingChange;
    rtl::TNotifyEvent FOnUpdateData;
    rtl::TNotifyEvent FOnActiveChange;
};

} // namespace db
