// Data sources: between a dataset and the links of the controls that show it.
#pragma once

#include "platform/db/DBTypes.h"

#include <vector>

namespace db {

class TDataLink;

class TDataSource : public TComponent {
    RTL_DECLARE_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    // The dataset's state; dsInactive without an enabled, open dataset.
    TDataSetState State() const;
    // Puts the dataset into edit state when AutoEdit and in browse state.
    void Edit();

    // Internal: the dataset's events, passed to the links.
    void DataEvent(TDataEvent event, TField* field, int info);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

private:
    void NotifyLinks(TDataEvent event, TField* field, int info);
    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = TDataSetState::dsInactive;

public:
    // Events (docs/conventions.md).
    const TDataChangeEvent& OnDataChange() const { return FOnDataChange; }
    void SetOnDataChange(const TDataChangeEvent& handler) { FOnDataChange = handler; }
    const rtl::TNotifyEvent& OnStateChange() const { return FOnStateChange; }
    void SetOnStateChange(const rtl::TNotifyEvent& handler) { FOnStateChange = handler; }
    const rtl::TNotifyEvent& OnUpdateData() const { return FOnUpdateData; }
    void SetOnUpdateData(const rtl::TNotifyEvent& handler) { FOnUpdateData = handler; }

protected:
    TDataChangeEvent FOnDataChange;
    rtl::TNotifyEvent FOnStateChange;
    rtl::TNotifyEvent FOnUpdateData;
};

} // namespace db
