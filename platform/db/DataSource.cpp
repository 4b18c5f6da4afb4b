/*
 * Connects one dataset to a list of data links. It registers itself with the dataset, forwards the
 * dataset's events to the links and raises its own OnStateChange, OnDataChange and OnUpdateData.
 * The state seen through it is cached in FState, and only a real change is passed on. When Enabled
 * is false the state reads as inactive and every other event is dropped.
 */
#include "platform/db/DataSource.h"

#include "platform/db/DataLinks.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace db {

using rtl::Format;

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    // Unregisters from the dataset first, so the dataset never calls into a destroyed source.
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    // Each link loses its source and re-evaluates its state; iterating over a copy keeps the loop
    // intact if a link detaches itself.
    for (TDataLink* l : std::vector<TDataLink*>(FLinks)) {
        l->FDataSource = nullptr;
        l->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet) return;
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = dataSet;
    if (FDataSet) FDataSet->AddDataSource(this);
    const TDataSetState before = FState;
    // The state is recomputed from the new dataset; links and OnStateChange hear of it only if it
    // changed.
    DataEvent(TDataEvent::deUpdateState, nullptr, 0);
    // From one open dataset to another the state may not change, but the data did.
    if (FEnabled && before == FState && FState != TDataSetState::dsInactive)
        NotifyLinks(TDataEvent::deLayoutChange, nullptr, 0);
}

void TDataSource::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    DataEvent(TDataEvent::deUpdateState, nullptr, 0);
}

TDataSetState TDataSource::State() const {
    // Reads inactive when disabled or without a dataset, whatever the dataset's own state is.
    return FEnabled && FDataSet ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    if (FAutoEdit && State() == TDataSetState::dsBrowse) FDataSet->Edit();
}

void TDataSource::AddLink(TDataLink* link) {
    FLinks.push_back(link);
    link->FDataSource = this;
}

void TDataSource::RemoveLink(TDataLink* link) {
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
    link->FDataSource = nullptr;
}

void TDataSource::NotifyLinks(TDataEvent event, TField* field, int info) {
    // A link removed by an earlier link's handler is skipped, because each one is looked up in the
    // live list before it is called.
    for (TDataLink* l : std::vector<TDataLink*>(FLinks))
        if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end())
            l->DataEvent(event, field, info);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info) {
    // State changes get through even when disabled, since disabling itself shows as a change to
    // inactive.
    if (event == TDataEvent::deUpdateState) {
        const TDataSetState s = State();
        if (s == FState) return;
        FState = s;
        NotifyLinks(event, field, info);
        FOnStateChange(this);
        return;
    }
    if (!FEnabled) return;
    NotifyLinks(event, field, info);
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        // Only deFieldChange passes its field to OnDataChange; every other data event passes null.
        FOnDataChange(this, event == TDataEvent::deFieldChange ? field : nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        FOnUpdateData(this);
        break;
    default:
        break;
    }
}

RTL_BEGIN_CLASS(TDataSource, TComponent)
c.Obj("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
c.Bool("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled);
c.Bool("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit);
c.Event("OnDataChange", &TDataSource::FOnDataChange, "TDataChangeEvent");
c.Event("OnStateChange", &TDataSource::FOnStateChange);
c.Event("OnUpdateData", &TDataSource::FOnUpdateData);
RTL_END_CLASS

} // namespace db
