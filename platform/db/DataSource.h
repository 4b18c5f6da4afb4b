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

    TDataChangeEvent OnDataChange;
    rtl::TNotifyEvent OnStateChange;
    rtl::TNotifyEvent OnUpdateData;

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
};

} // namespace db
