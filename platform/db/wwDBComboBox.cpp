/*
 * Combo box bound to one field through a TFieldDataLink. The link's data-change callback shows the
 * field's code as its name, and its update callback writes the selected line's code back. Select
 * and KeyDown write user choices after the link enters edit state. Lines split at the first TAB
 * only while MapList is on, and every lookup scans Items in order.
 */
#include "platform/db/wwDBComboBox.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

namespace db {

using namespace vcl;

RTL_BEGIN_CLASS(TwwDBComboBox, TCustomComboBox)
c.Obj("DataSource", &TwwDBComboBox::DataSource, &TwwDBComboBox::SetDataSource);
c.Str("DataField", &TwwDBComboBox::DataField, &TwwDBComboBox::SetDataField);
c.Bool("MapList", &TwwDBComboBox::MapList, &TwwDBComboBox::SetMapList);
c.Bool("ReadOnly", &TwwDBComboBox::ReadOnly, &TwwDBComboBox::SetReadOnly);
c.Bool("AllowClearKey", &TwwDBComboBox::AllowClearKey, &TwwDBComboBox::SetAllowClearKey);
c.Bool("ShowButton", &TwwDBComboBox::ShowButton, &TwwDBComboBox::SetShowButton);
c.Bool("AutoDropDown", &TwwDBComboBox::AutoDropDown, &TwwDBComboBox::SetAutoDropDown);
RTL_END_CLASS

TwwDBComboBox::TwwDBComboBox(TComponent* owner)
    : TCustomComboBox(owner), FDataLink(std::make_unique<TFieldDataLink>()) {
    SetStyle(TComboBoxStyle::csDropDownList);
    FDataLink->Control = this;
    FDataLink->SetOnDataChange(rtl::MethodOf<&TwwDBComboBox::DataChange>(this));
    FDataLink->SetOnUpdateData(rtl::MethodOf<&TwwDBComboBox::UpdateData>(this));
}

// The callbacks are unhooked before the data source is dropped, so detaching the link does not
// call back into the box during destruction.
TwwDBComboBox::~TwwDBComboBox() {
    FDataLink->SetOnDataChange({});
    FDataLink->SetOnUpdateData({});
    FDataLink->SetDataSource(nullptr);
}

void TwwDBComboBox::SetMapList(bool v) {
    FMapList = v;
    // Shows the field again under the new split. This is skipped while loading, because Loaded
    // does it.
    if (!IsLoading() && Field()) ShowCode(Field()->AsString());
}

std::string TwwDBComboBox::ItemName(int index) const {
    const std::string& line = Items()->Get(index);
    // With MapList off, or on a line without a TAB, the whole line is both name and code; for
    // example, "Cash" gives "Cash" twice.
    const size_t tab = FMapList ? line.find('\t') : std::string::npos;
    return tab == std::string::npos ? line : line.substr(0, tab);
}

std::string TwwDBComboBox::ItemCode(int index) const {
    const std::string& line = Items()->Get(index);
    const size_t tab = FMapList ? line.find('\t') : std::string::npos;
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

int TwwDBComboBox::IndexOfCode(const std::string& code) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (ItemCode(i) == code) return i;
    return -1;
}

int TwwDBComboBox::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (rtl::SameText(ItemName(i), name)) return i;
    return -1;
}

std::string TwwDBComboBox::NameOfCode(const std::string& code) const {
    const int i = IndexOfCode(code);
    return i < 0 ? code : ItemName(i);
}

std::string TwwDBComboBox::CodeOfName(const std::string& name) const {
    const int i = IndexOfName(name);
    return i < 0 ? name : ItemCode(i);
}

std::string TwwDBComboBox::Value() const {
    return ItemIndex() < 0 ? std::string() : ItemCode(ItemIndex());
}

void TwwDBComboBox::ShowCode(const std::string& code) {
    const int i = IndexOfCode(code);
    // An unknown code leaves ItemIndex at -1, so Value returns empty even though the text shows
    // the code.
    SetItemIndex(i);
    // The box shows the name; a code without a line shows as it is.
    TWinControl::SetText(i < 0 ? code : ItemName(i));
    ViewChanged(TViewChange::vcText);
}

void TwwDBComboBox::DataChange(TObject*) {
    TField* f = Field();
    ShowCode(f && f->DataSet()->Active() && !f->DataSet()->IsEmpty() ? f->AsString() : "");
}

void TwwDBComboBox::UpdateData(TObject*) {
    if (TField* f = Field()) f->SetAsString(Value());
}

void TwwDBComboBox::Select() {
    TField* f = Field();
    const int chosen = ItemIndex();
    if (f) {
        // Edit may throw or be refused by the dataset's events. The box then returns to the
        // field's value and drops the chosen line.
        if (FReadOnly || !FDataLink->CanModify() || !FDataLink->Edit()) {
            DataChange(this); // refused: the box shows the field again
            return;
        }
        // Going into edit state showed the field again; the choice is what counts.
        SetItemIndex(chosen);
        f->SetAsString(Value());
    }
    if (ItemIndex() >= 0) TWinControl::SetText(ItemName(ItemIndex()));
    TCustomComboBox::Select();
}

void TwwDBComboBox::Loaded() {
    TCustomComboBox::Loaded();
    if (Field()) DataChange(this);
}

void TwwDBComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    if (FAllowClearKey && (key == VK_DELETE || key == VK_BACK) && !FReadOnly) {
        TField* f = Field();
        // Without a field, only the box is cleared. With a field, the link must first enter edit
        // state. The key is consumed either way, so the base class never sees it.
        if (!f || (FDataLink->CanModify() && FDataLink->Edit())) {
            if (f) f->Clear();
            ShowCode("");
            Change();
        }
        key = 0;
        return;
    }
    TCustomComboBox::KeyDown(key, shift);
}

} // namespace db
