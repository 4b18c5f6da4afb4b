/*
 * Implements the field classes that read and write a dataset's record values. Reads go through the
 * dataset's ReadValue into a TFieldValue (a Null flag plus Str or Num), and writes go through
 * Store to WriteValue. The typed accessors convert through the virtual ValueToString,
 * StringToValue, ValueToText and ValueToVariant, which each field subclass overrides, and
 * CheckNumber guards numeric ranges. The file also holds the field-definition list that creates
 * fields by data type, and registers the published properties used when streaming fields.
 */
#include "platform/db/Fields.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db {

using rtl::Format;

// Always throws. A component with a non-empty name prefixes the message, as in "Table1: message",
// and a null or unnamed component leaves the message bare.
void DatabaseError(const std::string& message, const TComponent* component) {
    if (component && !component->Name().empty())
        throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

namespace {

struct TypeName {
    TFieldType Type;
    const char* Name;
};
// One table serves both directions: FieldTypeName searches it by type and FieldTypeFromName by
// name.
constexpr TypeName TypeNames[] = {
    {TFieldType::ftUnknown, "Unknown"},   {TFieldType::ftString, "String"},
    {TFieldType::ftSmallint, "Smallint"}, {TFieldType::ftInteger, "Integer"},
    {TFieldType::ftBoolean, "Boolean"},   {TFieldType::ftFloat, "Float"},
    {TFieldType::ftDate, "Date"},         {TFieldType::ftDateTime, "DateTime"},
    {TFieldType::ftMemo, "Memo"},
};

// True for an empty string as well.
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Gives the UTF-8 sequence length from the lead byte, for example 0xE3 masked with 0xF0 is 0xE0,
// which gives 3. Continuation bytes and invalid leads count as 1, so the scanning loop below
// always moves forward.
size_t Utf8CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The longest run of whole characters that takes at most maxBytes bytes in the system code
// page.
std::string CutToBytes(const std::string& text, int maxBytes) {
    // A zero or negative limit yields an empty string rather than an error.
    if (maxBytes <= 0) return {};
    // ASCII text is cut at maxBytes bytes directly, without asking the code page.
    if (IsAscii(text))
        return text.size() <= size_t(maxBytes) ? text : text.substr(0, size_t(maxBytes));
    const int acp = win::GetACP();
    // When the whole text already fits, it is returned as is and the per-character loop is
    // skipped.
    if (win::ByteLengthInCodePage(acp, text) <= maxBytes) return text;
    int bytes = 0;
    size_t i = 0;
    // Adds each character's size in the code page and stops before the first one that would pass
    // the limit. With maxBytes 5 and characters of 2 code-page bytes each, two fit (4 bytes) and
    // the third would make 6, so two characters are kept.
    while (i < text.size()) {
        // The min keeps a sequence cut short at the end of the text inside the string.
        const size_t n =
            std::min(Utf8CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const int b =
            n == 1 ? 1 : win::ByteLengthInCodePage(acp, std::string_view(text).substr(i, n));
        if (bytes + b > maxBytes) break;
        bytes += b;
        i += n;
    }
    return text.substr(0, i);
}

// Accepts three date parts, then optionally one or more spaces and two or three time parts; "h:nn"
// gives five parts with seconds 0. The three date parts go to TryEncodeDate in the order they
// appear.
bool ParseDateTime(std::string_view text, double& out) {
    const std::string s = rtl::Trim(text);
    int part[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < s.size() && count < 6) {
        // Each part must begin with a digit, so empty parts, signs and stray characters fail.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        int v = 0;
        size_t digits = 0;
        // At most 9 digits per part keeps v below 2^31. A tenth digit then fails the separator
        // check, because a digit is not a separator.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 9) {
            v = v * 10 + (s[i++] - '0');
            ++digits;
        }
        part[count++] = v;
        // Text that ends right after a number stops here; the part count below decides whether
        // that is enough.
        if (i == s.size()) break;
        const char sep = s[i];
        const bool dateSep = sep == '/' || sep == '-' || sep == '.' || sep == rtl::DateSeparator;
        // The separator after parts 1 and 2 must be a date separator, after part 3 a space, and
        // after parts 4 and 5 a colon.
        if (count < 3 ? !dateSep : count == 3 ? sep != ' ' : sep != ':') return false;
        ++i;
        while (count == 3 && i < s.size() && s[i] == ' ')
            ++i;
    }
    // Four parts (an hour without minutes) and a trailing separator both end with a count that is
    // rejected here.
    if (count != 3 && count != 5 && count != 6) return false;
    double date = 0;
    if (!rtl::TryEncodeDate(part[0], part[1], part[2], date)) return false;
    // Parts can't be negative, so only the upper bounds are checked.
    if (part[3] > 23 || part[4] > 59 || part[5] > 59) return false;
    // The time becomes a fraction of a day added to the day number, for example 12:00:00 gives
    // 43200 / 86400 = 0.5.
    out = date + (part[3] * 3600 + part[4] * 60 + part[5]) / 86400.0;
    return true;
}

} // namespace

const char* FieldTypeName(TFieldType type) {
    for (const auto& t : TypeNames)
        if (t.Type == type) return t.Name;
    return "Unknown";
}

// The match ignores case. On failure type is left as it was and false is returned.
bool FieldTypeFromName(std::string_view name, TFieldType& type) {
    for (const auto& t : TypeNames)
        if (rtl::SameText(name, t.Name)) {
            type = t.Type;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}
TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), FDataType(type) {}

// Unbinds from the dataset so the dataset keeps no pointer to a destroyed field.
TField::~TField() {
    if (FDataSet) FDataSet->RemoveField(this);
}

// Both datasets are checked before anything is changed, so an exception leaves the field bound
// where it was.
void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet) return;
    if (FDataSet) FDataSet->CheckInactive();
    if (dataSet) dataSet->CheckInactive();
    if (FDataSet) FDataSet->RemoveField(this);
    if (dataSet) dataSet->AddField(this);
}

// Parents that are not datasets are ignored.
void TField::SetParentComponent(TComponent* parent) {
    // A field read inside a dataset's block of a form resource belongs to that dataset.
    if (parent && parent->InheritsFrom(TDataSet::StaticClassInfo()))
        SetDataSet(static_cast<TDataSet*>(parent));
}

// Raises while the bound dataset is open. A field with no dataset can be renamed at any time,
// which CreateField relies on.
void TField::SetFieldName(const std::string& name) {
    if (FDataSet) FDataSet->CheckInactive();
    FFieldName = name;
}

void TField::SetSize(int size) {
    if (FDataSet) FDataSet->CheckInactive();
    FSize = size;
}

// Linear search through the dataset's fields.
int TField::Index() const {
    if (!FDataSet) return -1;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this) return i;
    return -1;
}

// False when the field has no dataset.
bool TField::CanModify() const {
    return !FReadOnly && FDataSet && FDataSet->CanModify();
}

// No layout event fires while the dataset is closed or the field is being loaded, so streaming a
// form does not notify grids.
void TField::Changed() {
    if (FDataSet && FDataSet->Active() && !IsLoading())
        FDataSet->DataEvent(TDataEvent::deLayoutChange);
}

// Builds a message such as "'abc' is not a valid integer value for field 'Qty'". It never returns,
// because DatabaseError always throws.
void TField::ConvertError(const char* what, const std::string& text) const {
    DatabaseError(Format("'%s' is not a valid %s value for field '%s'", text.c_str(), what,
                         DisplayName().c_str()),
                  FDataSet);
}

// The base class accepts any number; integer and float fields override this.
void TField::CheckNumber(double) const {}

std::string TField::ValueToString(const TFieldValue& v) const {
    if (v.Null) return {};
    return IsText() ? v.Str : rtl::FloatToStr(v.Num);
}

// The base conversion keeps the text unchanged and marks it non-null.
void TField::StringToValue(const std::string& text, TFieldValue& v) const {
    v.Null = false;
    v.Str = text;
}

std::string TField::ValueToText(const TFieldValue& v, bool) const {
    return ValueToString(v);
}

ole::Variant TField::ValueToVariant(const TFieldValue& v) const {
    if (v.Null) return ole::Variant::Null();
    return IsText() ? ole::Variant(v.Str) : ole::Variant(v.Num);
}

namespace {
// Uses a default-constructed value when there is no dataset. The value accessors pass index -1,
// while ValueOf and TextOf pass a row index.
TFieldValue ReadOf(const TField* f, int index) {
    TFieldValue v;
    if (f->DataSet()) f->DataSet()->ReadValue(f, index, v);
    return v;
}
} // namespace

bool TField::IsNull() const {
    return ReadOf(this, -1).Null;
}

// Writing without a dataset raises. Otherwise the dataset's WriteValue performs the write.
void TField::Store(TFieldValue v) {
    if (!FDataSet) DatabaseError(Format("Field '%s' has no dataset", DisplayName().c_str()));
    FDataSet->WriteValue(this, std::move(v));
}

void TField::Clear() {
    Store(TFieldValue{});
}

ole::Variant TField::AsVariant() const {
    return ValueToVariant(ReadOf(this, -1));
}

// Deref unwraps a by-reference variant, and null or empty clears the field. Date strings go
// through the variant's AsDate. Other numeric types given a string go through SetAsString, so the
// field's own parsing and range errors apply.
void TField::SetAsVariant(const ole::Variant& value) {
    const ole::Variant& v = value.Deref();
    if (v.IsNull() || v.IsEmpty()) return Clear();
    switch (FDataType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return SetAsString(ole::VarToStr(v));
    case TFieldType::ftBoolean:
        return SetAsBoolean(v.AsBoolean());
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        return SetAsDateTime(v.IsString() ? v.AsDate() : v.AsDouble());
    default:
        if (v.IsString()) return SetAsString(v.AsString());
        return SetAsFloat(v.AsDouble());
    }
}

std::string TField::AsString() const {
    return ValueToString(ReadOf(this, -1));
}

// An empty string on a non-text field stores the default value, which clears it, instead of
// failing to parse. Text fields store the empty string.
void TField::SetAsString(const std::string& value) {
    TFieldValue v;
    if (!value.empty() || IsText()) StringToValue(value, v);
    Store(std::move(v));
}

// Numbers are rounded with std::round (2.5 gives 3, -2.5 gives -3), and values outside 32 bits
// raise ERangeError.
int TField::AsInteger() const {
    const TFieldValue v = ReadOf(this, -1);
    if (v.Null) return 0;
    if (IsText()) return rtl::StrToInt(rtl::Trim(v.Str));
    const double r = std::round(v.Num);
    if (r < INT32_MIN || r > INT32_MAX) throw rtl::ERangeError("Range check error");
    return static_cast<int>(r);
}

// Non-text fields go through SetAsFloat, so rounding and CheckNumber apply.
void TField::SetAsInteger(int value) {
    if (IsText()) return SetAsString(rtl::IntToStr(value));
    SetAsFloat(value);
}

double TField::AsFloat() const {
    const TFieldValue v = ReadOf(this, -1);
    if (v.Null) return 0;
    if (IsText()) return rtl::StrToFloat(v.Str);
    return v.Num;
}

// Booleans are normalised to 0 or 1, and integer types are rounded before CheckNumber. For
// example, 40000.4 on a smallint becomes 40000 and raises the range error.
void TField::SetAsFloat(double value) {
    if (IsText()) return SetAsString(rtl::FloatToStr(value));
    TFieldValue v;
    v.Null = false;
    v.Num = FDataType == TFieldType::ftBoolean ? (value != 0 ? 1 : 0) : value;
    if (FDataType == TFieldType::ftInteger || FDataType == TFieldType::ftSmallint)
        v.Num = std::round(value);
    CheckNumber(v.Num);
    Store(v);
}

bool TField::AsBoolean() const {
    const TFieldValue v = ReadOf(this, -1);
    if (v.Null) return false;
    // Text is true when its first character is Y, y, T, t or 1; anything else, including an empty
    // string, is false.
    if (IsText()) return !v.Str.empty() && std::strchr("YyTt1", v.Str[0]) != nullptr;
    return v.Num != 0;
}

void TField::SetAsBoolean(bool value) {
    if (IsText()) return SetAsString(value ? "True" : "False");
    SetAsFloat(value ? 1 : 0);
}

double TField::AsDateTime() const {
    const TFieldValue v = ReadOf(this, -1);
    if (v.Null) return 0;
    if (IsText()) {
        double d = 0;
        if (!ParseDateTime(v.Str, d)) ConvertError("date and time", v.Str);
        return d;
    }
    return v.Num;
}

void TField::SetAsDateTime(double value) {
    // Text fields store the date formatted with "c".
    if (IsText()) return SetAsString(rtl::FormatDateTime("c", value));
    SetAsFloat(value);
}

// An assigned OnGetText produces the whole text, and the field's own formatting is not used.
std::string TField::GetText(bool displayText) const {
    const TFieldValue v = ReadOf(this, -1);
    if (FOnGetText) {
        std::string text;
        FOnGetText(const_cast<TField*>(this), text, displayText);
        return text;
    }
    return ValueToText(v, displayText);
}

// An assigned OnSetText replaces parsing completely; the handler must store the value itself if
// wanted.
void TField::SetText(const std::string& text) {
    if (FOnSetText)
        FOnSetText(this, text);
    else
        SetAsString(text);
}

ole::Variant TField::ValueOf(int index) const {
    return ValueToVariant(ReadOf(this, index));
}

// The Guard restores FViewIndex on return and when the handler throws, so later reads do not stay
// pointed at row index.
std::string TField::TextOf(int index, bool displayText) const {
    if (!FOnGetText || !FDataSet) return ValueToText(ReadOf(this, index), displayText);
    // The handler reads the field as the current record: let it see this one.
    struct Guard {
        int& Slot;
        int Old;
        ~Guard() { Slot = Old; }
    } guard{FDataSet->FViewIndex, FDataSet->FViewIndex};
    FDataSet->FViewIndex = index;
    return GetText(displayText);
}

// --- string and memo ---

TStringField::TStringField(TComponent* owner) : TField(owner, TFieldType::ftString) {
    // The size is counted in code-page bytes (see CutToBytes); it also sets DefaultWidth.
    FSize = 20;
}

void TStringField::StringToValue(const std::string& text, TFieldValue& v) const {
    v.Null = false;
    // Overlong text is silently cut to FSize bytes, not rejected.
    v.Str = CutToBytes(text, FSize);
}

TMemoField::TMemoField(TComponent* owner) : TField(owner, TFieldType::ftMemo) {}

// Edit text is the memo itself; display text is only a placeholder that tells empty from
// non-empty.
std::string TMemoField::ValueToText(const TFieldValue& v, bool displayText) const {
    if (!displayText) return ValueToString(v);
    return v.Null || v.Str.empty() ? "(memo)" : "(MEMO)";
}

// --- numbers ---

ole::Variant TNumericField::ValueToVariant(const TFieldValue& v) const {
    // The variant type follows the data type: smallint, 32-bit integer, or double for floats.
    if (v.Null) return ole::Variant::Null();
    if (FDataType == TFieldType::ftSmallint) return ole::Variant::Smallint(int16_t(v.Num));
    if (FDataType == TFieldType::ftInteger) return ole::Variant(static_cast<int>(v.Num));
    return ole::Variant(v.Num);
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner, TFieldType::ftInteger) {}

std::string TIntegerField::ValueToString(const TFieldValue& v) const {
    return v.Null ? std::string() : rtl::IntToStr(static_cast<int64_t>(v.Num));
}

// Accepts integer text, or float text without a fractional part, so "1e3" gives 1000 and "2.5"
// raises. The integer attempt trims the text; the float attempt gets it as typed.
void TIntegerField::StringToValue(const std::string& text, TFieldValue& v) const {
    int64_t i = 0;
    double d = 0;
    if (rtl::TryStrToInt64(rtl::Trim(text), i))
        d = double(i);
    else if (!rtl::TryTextToFloat(text, d) || d != std::trunc(d))
        ConvertError("integer", text);
    CheckNumber(d);
    v.Null = false;
    v.Num = d;
}

std::string TIntegerField::ValueToText(const TFieldValue& v, bool displayText) const {
    if (v.Null) return {};
    // An empty format falls back to the plain integer text.
    const std::string& fmt = displayText ? DisplayFormat() : EditFormat();
    return fmt.empty() ? ValueToString(v) : rtl::FormatFloat(fmt, v.Num);
}

// The limits come from the virtual MinValue and MaxValue, so a smallint rejects 40000 with
// "allowed range is -32768 to 32767".
void TIntegerField::CheckNumber(double value) const {
    if (value < MinValue() || value > MaxValue())
        DatabaseError(
            Format("%s is not a valid value for field '%s'. The allowed range is %d to %d",
                   rtl::FloatToStr(value).c_str(), DisplayName().c_str(), MinValue(), MaxValue()),
            DataSet());
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, TFieldType::ftSmallint) {}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner, TFieldType::ftFloat) {}

std::string TFloatField::ValueToString(const TFieldValue& v) const {
    return v.Null ? std::string() : rtl::FloatToStr(v.Num);
}

void TFloatField::StringToValue(const std::string& text, TFieldValue& v) const {
    double d = 0;
    if (!rtl::TryTextToFloat(text, d)) ConvertError("floating point", text);
    CheckNumber(d);
    v.Null = false;
    v.Num = d;
}

std::string TFloatField::ValueToText(const TFieldValue& v, bool displayText) const {
    if (v.Null) return {};
    // The edit text falls back to the display format, as the VCL does; the reading of typed
    // numbers accepts the thousands separators that format may add.
    const std::string& fmt = displayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
    return fmt.empty() ? rtl::FloatToStr(v.Num) : rtl::FormatFloat(fmt, v.Num);
}

void TFloatField::CheckNumber(double value) const {
    // Rejects infinities and NaN; any finite double is allowed.
    if (!std::isfinite(value)) ConvertError("floating point", rtl::FloatToStr(value));
}

// --- booleans ---

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, TFieldType::ftBoolean) {}

// Needs a ';' with text on both sides. "Yes;No" gives "Yes" and "No", while "Yes;", ";No" and
// "Yes" raise. Only the first ';' splits, so "A;B;C" makes the false text "B;C".
void TBooleanField::SetDisplayValues(const std::string& values) {
    const size_t p = values.find(';');
    if (p == std::string::npos || p == 0 || p + 1 == values.size())
        DatabaseError(Format("'%s' is not a valid boolean display value for field '%s'",
                             values.c_str(), DisplayName().c_str()),
                      DataSet());
    FDisplayValues = values;
    FTrue = values.substr(0, p);
    FFalse = values.substr(p + 1);
    Changed();
}

std::string TBooleanField::ValueToString(const TFieldValue& v) const {
    return v.Null ? std::string() : v.Num != 0 ? FTrue : FFalse;
}

// A typed text matches when it is a case-insensitive prefix of a word. With "Yes;No", "y" is true
// and "N" is false. The true word is tried first, so a prefix shared by both words means true.
// Empty text, or text longer than both words, raises.
void TBooleanField::StringToValue(const std::string& text, TFieldValue& v) const {
    const std::string t = rtl::Trim(text);
    auto starts = [&](const std::string& word) {
        return !t.empty() && t.size() <= word.size() && rtl::SameText(word.substr(0, t.size()), t);
    };
    v.Null = false;
    if (starts(FTrue))
        v.Num = 1;
    else if (starts(FFalse))
        v.Num = 0;
    else
        ConvertError("boolean", text);
}

ole::Variant TBooleanField::ValueToVariant(const TFieldValue& v) const {
    return v.Null ? ole::Variant::Null() : ole::Variant(v.Num != 0);
}

// --- dates ---

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner, TFieldType::ftDateTime) {}

std::string TDateTimeField::ValueToString(const TFieldValue& v) const {
    return v.Null ? std::string() : rtl::FormatDateTime(DefaultFormat(), v.Num);
}

// Date fields drop the time of day with floor, so a parsed x.75 is stored as x.
void TDateTimeField::StringToValue(const std::string& text, TFieldValue& v) const {
    double d = 0;
    if (!ParseDateTime(text, d)) ConvertError("date and time", text);
    v.Null = false;
    v.Num = FDataType == TFieldType::ftDate ? std::floor(d) : d;
}

std::string TDateTimeField::ValueToText(const TFieldValue& v, bool displayText) const {
    if (v.Null) return {};
    // DisplayFormat applies only to display text. Edit text and plain text use the class's
    // DefaultFormat.
    if (displayText && !FDisplayFormat.empty()) return rtl::FormatDateTime(FDisplayFormat, v.Num);
    return ValueToString(v);
}

ole::Variant TDateTimeField::ValueToVariant(const TFieldValue& v) const {
    return v.Null ? ole::Variant::Null() : ole::Variant::FromDate(v.Num);
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDate) {}

// Returns null for ftUnknown and any unlisted type, and CreateField turns that into an error.
const rtl::TClassInfo* FieldClassOf(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return &TStringField::StaticClassInfo();
    case TFieldType::ftSmallint:
        return &TSmallintField::StaticClassInfo();
    case TFieldType::ftInteger:
        return &TIntegerField::StaticClassInfo();
    case TFieldType::ftBoolean:
        return &TBooleanField::StaticClassInfo();
    case TFieldType::ftFloat:
        return &TFloatField::StaticClassInfo();
    case TFieldType::ftDate:
        return &TDateField::StaticClassInfo();
    case TFieldType::ftDateTime:
        return &TDateTimeField::StaticClassInfo();
    case TFieldType::ftMemo:
        return &TMemoField::StaticClassInfo();
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Field definitions

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
    // The name, size and required flag are set before binding. At that point the field has no
    // dataset yet, so SetFieldName and SetSize skip the inactive check. Only string fields get a
    // size, 20 when the definition gives 0 or less.
    const rtl::TClassInfo* cls = FieldClassOf(DataType);
    if (!cls) DatabaseError(Format("Field '%s' is of an unknown type", Name.c_str()), dataSet);
    auto* field = static_cast<TField*>(vcl::CreateComponent(*cls, owner));
    field->SetFieldName(Name);
    if (DataType == TFieldType::ftString) field->SetSize(Size > 0 ? Size : 20);
    field->SetRequired(Required);
    field->SetDataSet(dataSet);
    return field;
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    // Names are compared without case, so "ID" and "id" count as duplicates.
    if (IndexOf(name) >= 0) DatabaseError(Format("Duplicate field name '%s'", name.c_str()));
    FItems.push_back(TFieldDef{name, type, size, required});
    // The returned reference stays valid only until a later Add grows the vector.
    return FItems.back();
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i].Name, name)) return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Published properties

RTL_BEGIN_ABSTRACT_CLASS(TField, TComponent)
c.Str("FieldName", &TField::FieldName, &TField::SetFieldName);
// Each entry publishes a property by its streamed name with its getter and setter, or an event by
// its handler field and handler type name.
c.Str("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
c.Int("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
c.Bool("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly);
c.Bool("Visible", &TField::Visible, &TField::SetVisible);
c.Bool("Required", &TField::Required, &TField::SetRequired);
c.Int("Size", &TField::Size, &TField::SetSize);
c.Event("OnChange", &TField::FOnChange, "TFieldNotifyEvent");
c.Event("OnValidate", &TField::FOnValidate, "TFieldNotifyEvent");
c.Event("OnGetText", &TField::FOnGetText, "TFieldGetTextEvent");
c.Event("OnSetText", &TField::FOnSetText, "TFieldSetTextEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TStringField, TField)
RTL_END_CLASS
RTL_BEGIN_CLASS(TMemoField, TField)
RTL_END_CLASS
RTL_BEGIN_ABSTRACT_CLASS(TNumericField, TField)
c.Str("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
c.Str("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
RTL_END_CLASS
RTL_BEGIN_CLASS(TIntegerField, TNumericField)
RTL_END_CLASS
RTL_BEGIN_CLASS(TSmallintField, TIntegerField)
RTL_END_CLASS
RTL_BEGIN_CLASS(TFloatField, TNumericField)
RTL_END_CLASS
RTL_BEGIN_CLASS(TBooleanField, TField)
c.Str("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
RTL_END_CLASS
RTL_BEGIN_CLASS(TDateTimeField, TField)
c.Str("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
RTL_END_CLASS
RTL_BEGIN_CLASS(TDateField, TDateTimeField)
RTL_END_CLASS

} // namespace db
