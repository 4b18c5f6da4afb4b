/*
 * Keeps each data link in step with its data source. The source calls DataEvent, a friend entry
 * point. It handles state notices itself and routes the other notices to virtual hooks, but only
 * while the link is active. TDataLink tracks Active and Editing from the source's state and fires
 * ActiveChanged and EditingChanged when they flip. TFieldDataLink finds its field by name whenever
 * the link's activity or the layout changes. It passes notices to the control's notify events and
 * holds a modified flag until UpdateData asks for the text.
 */
#include "platform/db/DataLinks.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace db {

using rtl::Format;

// ---------------------------------------------------------------------------------------------
// Data links

TDataLink::~TDataLink() {
    // Leaves the source so that it keeps no pointer to a freed link.
    if (FDataSource) FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == FDataSource) return;
    if (FDataSource) FDataSource->RemoveLink(this);
    if (source) source->AddLink(this);
    // Brings Active and Editing in line with whatever source the link now has.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Edit() {
    if (!ReadOnly && FDataSource) FDataSource->Edit();
    // A read-only link never asks the source; the answer is whatever Editing holds after the
    // request.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While FUpdating is set, field and record notices caused by writing the field do not reach
    // RecordChanged and reset the control. The flag is cleared again when UpdateData throws.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::UpdateState() {
    const bool active = FDataSource && FDataSource->State() != TDataSetState::dsInactive;
    if (active != FActive) {
        FActive = active;
        // Losing activity clears FEditing directly, so EditingChanged does not fire as well.
        if (!active) FEditing = false;
        ActiveChanged();
    }
    const TDataSetState s = FDataSource ? FDataSource->State() : TDataSetState::dsInactive;
    const bool editing =
        active && !ReadOnly && (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert);
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int info) {
    // State notices are handled even while inactive, because they are what makes the link active.
    if (event == TDataEvent::deUpdateState) return UpdateState();
    if (!FActive) return;
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (!FUpdating) RecordChanged(field);
        break;
    case TDataEvent::deDataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        DataSetScrolled(info);
        break;
    case TDataEvent::deLayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == FFieldName) return;
    FFieldName = name;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    // A field is looked up only while active and with a name; otherwise the link has no field.
    FField = Active() && !FFieldName.empty() ? DataSet()->FieldByName(FFieldName) : nullptr;
    // Tells the control to show the field (or nothing) and clears the modified flag.
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly && FField && FField->CanModify();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    FOnActiveChange(Sender());
}

void TFieldDataLink::EditingChanged() {
    FOnEditingChange(Sender());
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A change to some other field is ignored; a null field means the whole record.
    if (field && field != FField) return;
    FModified = false;
    FOnDataChange(Sender());
}

void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    // Without a field, a pending modification is dropped rather than written.
    if (FField) FOnUpdateData(Sender());
    FModified = false;
}

} // namespace db
