// What the parts of the DB unit share: the error, the field types, dataset states, data events
// and the event types.
#pragma once

#include "platform/rtl/Sets.h"
#include "platform/vcl/Component.h"

#include <string>
#include <string_view>

namespace db {

using rtl::TObject;
using vcl::TComponent;

RTL_EXCEPTION_CLASS(EDatabaseError, rtl::Exception);

// Raises EDatabaseError; when the component has a name the message starts with "Name: ", as the
// VCL writes "cds01: Field 'X' not found".
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftBoolean,
    ftFloat,
    ftDate,
    ftDateTime,
    ftMemo,
};
// "String", "Smallint", "Integer", "Boolean", "Float", "Date", "DateTime", "Memo"
const char* FieldTypeName(TFieldType type);
bool FieldTypeFromName(std::string_view name, TFieldType& type);

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};

enum class TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = rtl::TSet<TLocateOption>;

class TDataSet;
class TDataSource;
class TField;

using TDataSetNotifyEvent = rtl::TEvent<TDataSet*>;
using TFieldNotifyEvent = rtl::TEvent<TField*>;
using TFieldGetTextEvent = rtl::TEvent<TField*, std::string&, bool /*DisplayText*/>;
using TFieldSetTextEvent = rtl::TEvent<TField*, const std::string&>;
using TDataChangeEvent = rtl::TEvent<TObject*, TField*>;

} // namespace db
