// Fields: a dataset's columns, typed, with their texts and conversions; and the field
// definitions an open creates fields from.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/RecordStore.h"
#include "platform/ole/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class TField : public TComponent {
    RTL_DECLARE_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    // EDatabaseError while the new or the old dataset is open.
    void SetDataSet(TDataSet* dataSet);
    void SetParentComponent(TComponent* parent) override;

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& name);
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    virtual void SetSize(int size);
    std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const std::string& label) {
        FDisplayLabel = label;
        Changed();
    }
    std::string DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int width) {
        FDisplayWidth = width;
        Changed();
    }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) {
        FVisible = value;
        Changed();
    }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    // Position among the dataset's fields; -1 without a dataset.
    int Index() const;
    bool IsText() const {
        return FDataType == TFieldType::ftString || FDataType == TFieldType::ftMemo;
    }
    // The field can take a new value: writable field of a writable, open dataset.
    bool CanModify() const;

    // The current record's value. Writing needs the dataset in edit or insert state.
    bool IsNull() const;
    void Clear();
    ole::Variant AsVariant() const;
    void SetAsVariant(const ole::Variant& value);
    std::string AsString() const;
    void SetAsString(const std::string& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    double AsDateTime() const;
    void SetAsDateTime(double value);

    // Text for showing (DisplayFormat) and for editing (EditFormat); OnGetText may replace both.
    std::string Text() const { return GetText(false); }
    std::string DisplayText() const { return GetText(true); }
    std::string EditText() const { return GetText(false); }
    // Text as typed by a user: through OnSetText when assigned, else parsed by the field.
    void SetText(const std::string& text);
    void SetEditText(const std::string& text) { SetText(text); }

    // Another record's value and text, without moving the cursor; grids paint with these.
    // index counts the rows as shown, from 0 to DisplayRecordCount() - 1: while a record is
    // inserted it is row RecNo() - 1 and the rows after it move down by one.
    ole::Variant ValueOf(int index) const;
    std::string TextOf(int index, bool displayText = true) const;

    // Conversions between stored values and texts; subclasses define them.
    virtual std::string ValueToString(const TFieldValue& v) const;
    virtual void StringToValue(const std::string& text, TFieldValue& v) const;
    virtual std::string ValueToText(const TFieldValue& v, bool displayText) const;
    virtual ole::Variant ValueToVariant(const TFieldValue& v) const;
    // Raises EDatabaseError when the number does not fit the field.
    virtual void CheckNumber(double value) const;

protected:
    TField(TComponent* owner, TFieldType type);
    virtual int DefaultWidth() const { return 10; }
    std::string GetText(bool displayText) const;
    void Store(TFieldValue v);
    void Changed(); // a display property changed: the layout of bound grids
    [[noreturn]] void ConvertError(const char* what, const std::string& text) const;

    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;

private:
    friend class TDataSet;
    TDataSet* FDataSet = nullptr;
    std::string FFieldName;
    std::string FDisplayLabel;
    int FDisplayWidth = 0;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FRequired = false;
    int FColumn = -1; // the store's column while the dataset is open

public:
    // Events (docs/conventions.md).
    const TFieldNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TFieldNotifyEvent& handler) { FOnChange = handler; }
    const TFieldNotifyEvent& OnValidate() const { return FOnValidate; }
    void SetOnValidate(const TFieldNotifyEvent& handler) { FOnValidate = handler; }
    const TFieldGetTextEvent& OnGetText() const { return FOnGetText; }
    void SetOnGetText(const TFieldGetTextEvent& handler) { FOnGetText = handler; }
    const TFieldSetTextEvent& OnSetText() const { return FOnSetText; }
    void SetOnSetText(const TFieldSetTextEvent& handler) { FOnSetText = handler; }

protected:
    TFieldNotifyEvent FOnChange;
    TFieldNotifyEvent FOnValidate;
    TFieldGetTextEvent FOnGetText;
    TFieldSetTextEvent FOnSetText;
};

// Text of at most Size bytes of the system code page (default 20). Longer texts are cut to
// whole characters, so a double-byte character is never split.
class TStringField : public TField {
    RTL_DECLARE_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* owner);
    void StringToValue(const std::string& text, TFieldValue& v) const override;

protected:
    int DefaultWidth() const override { return FSize; }
};

// Text without a size limit; shown in grids as "(MEMO)" ("(memo)" when empty) as the VCL does.
class TMemoField : public TField {
    RTL_DECLARE_CLASS(TMemoField, TField)
public:
    explicit TMemoField(TComponent* owner);
    std::string ValueToText(const TFieldValue& v, bool displayText) const override;
};

// Numbers with a FormatFloat display format and edit format.
class TNumericField : public TField {
    RTL_DECLARE_CLASS(TNumericField, TField)
public:
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& f) {
        FDisplayFormat = f;
        Changed();
    }
    const std::string& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const std::string& f) {
        FEditFormat = f;
        Changed();
    }
    ole::Variant ValueToVariant(const TFieldValue& v) const override;

protected:
    TNumericField(TComponent* owner, TFieldType type) : TField(owner, type) {}

private:
    std::string FDisplayFormat;
    std::string FEditFormat;
};

class TIntegerField : public TNumericField {
    RTL_DECLARE_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* owner);
    std::string ValueToString(const TFieldValue& v) const override;
    void StringToValue(const std::string& text, TFieldValue& v) const override;
    std::string ValueToText(const TFieldValue& v, bool displayText) const override;
    void CheckNumber(double value) const override;

protected:
    TIntegerField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}
    int DefaultWidth() const override { return 11; }
    virtual int MinValue() const { return INT32_MIN; }
    virtual int MaxValue() const { return INT32_MAX; }
};

class TSmallintField : public TIntegerField {
    RTL_DECLARE_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 6; }
    int MinValue() const override { return -32768; }
    int MaxValue() const override { return 32767; }
};

class TFloatField : public TNumericField {
    RTL_DECLARE_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* owner);
    std::string ValueToString(const TFieldValue& v) const override;
    void StringToValue(const std::string& text, TFieldValue& v) const override;
    std::string ValueToText(const TFieldValue& v, bool displayText) const override;
    void CheckNumber(double value) const override;
};

// DisplayValues "True;False" give the texts of true and false.
class TBooleanField : public TField {
    RTL_DECLARE_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* owner);
    const std::string& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const std::string& values);
    std::string ValueToString(const TFieldValue& v) const override;
    void StringToValue(const std::string& text, TFieldValue& v) const override;
    ole::Variant ValueToVariant(const TFieldValue& v) const override;

protected:
    int DefaultWidth() const override { return 5; }

private:
    std::string FDisplayValues = "True;False";
    std::string FTrue = "True", FFalse = "False";
};

// Day numbers with a FormatDateTime display format; texts read as "yyyy/m/d [h:nn[:ss]]" with
// the process's date separator.
class TDateTimeField : public TField {
    RTL_DECLARE_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* owner);
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& f) {
        FDisplayFormat = f;
        Changed();
    }
    std::string ValueToString(const TFieldValue& v) const override;
    void StringToValue(const std::string& text, TFieldValue& v) const override;
    std::string ValueToText(const TFieldValue& v, bool displayText) const override;
    ole::Variant ValueToVariant(const TFieldValue& v) const override;

protected:
    TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}
    int DefaultWidth() const override { return 18; }
    virtual const char* DefaultFormat() const { return "c"; }

private:
    std::string FDisplayFormat;
};

class TDateField : public TDateTimeField {
    RTL_DECLARE_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 10; }
    const char* DefaultFormat() const override { return "ddddd"; }
};

// The field class for a data type (null for ftUnknown).
const rtl::TClassInfo* FieldClassOf(TFieldType type);

// ---------------------------------------------------------------------------------------------
// Field definitions: what an open creates fields from when the dataset has none of its own.

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    bool Required = false;
    // Creates the field (owned by owner) bound to dataSet.
    TField* CreateField(TComponent* owner, TDataSet* dataSet) const;
};

class TFieldDefs {
public:
    TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int index) const { return FItems.at(size_t(index)); }
    int IndexOf(std::string_view name) const; // without regard to case; -1
    void Clear() { FItems.clear(); }

private:
    std::vector<TFieldDef> FItems;
};

} // namespace db
