/*
 * Shows one radio button for each string in Items, keeps the button at ItemIndex checked, and lays
 * the buttons out in Columns columns. Editing Items calls ItemsChanged, which runs UpdateButtons
 * to create, delete, caption and check buttons. ArrangeButtons then places them. While the form is
 * loading, ItemIndex is stored unchecked and the buttons are only built in Loaded.
 */
#include "components/KtRadioGroup.h"

#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace components {

RTL_BEGIN_CLASS(TKtRadioGroup, TGroupBox)
c.Obj("Items", &TKtRadioGroup::Items, &TKtRadioGroup::SetItems);
c.Int("ItemIndex", &TKtRadioGroup::ItemIndex, &TKtRadioGroup::SetItemIndex);
c.Int("Columns", &TKtRadioGroup::Columns, &TKtRadioGroup::SetColumns);
RTL_END_CLASS

TKtRadioGroup::TKtRadioGroup(TComponent* owner)
    : TGroupBox(owner), FItems(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 185, 105);
    FItems->SetOnChange(rtl::MethodOf<&TKtRadioGroup::ItemsChanged>(this));
}

TKtRadioGroup::~TKtRadioGroup() {
    // The handler is cleared before the buttons go, so a later change of FItems cannot reach
    // ItemsChanged on this group.
    FItems->SetOnChange({});
    // Buttons are created without an owner, so the group deletes them itself.
    for (TKtGroupButton* b : FButtons)
        delete b;
}

void TKtRadioGroup::SetItems(TStrings* items) {
    if (items) FItems->Assign(items);
}

void TKtRadioGroup::SetItemIndex(int index) {
    if (IsLoading()) {
        FItemIndex = index; // applied once the items are read
        return;
    }
    // Outside loading, the index is clamped to -1 (none) through count-1, so with three buttons 7
    // becomes 2.
    if (index < -1) index = -1;
    if (index >= int(FButtons.size())) index = int(FButtons.size()) - 1;
    if (index == FItemIndex) return;
    if (FItemIndex >= 0 && FItemIndex < int(FButtons.size()))
        FButtons[size_t(FItemIndex)]->SetChecked(false);
    FItemIndex = index;
    if (index >= 0) FButtons[size_t(index)]->SetChecked(true);
}

void TKtRadioGroup::SetColumns(int n) {
    n = std::clamp(n, 1, 16);
    if (n == FColumns) return;
    FColumns = n;
    ArrangeButtons();
}

void TKtRadioGroup::ItemsChanged(TObject*) {
    if (IsLoading()) return;
    // Shrinking the list pulls ItemIndex down to the last item, or to -1 when Items is empty.
    if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TKtRadioGroup::UpdateButtons() {
    FUpdating = true;
    while (int(FButtons.size()) < FItems->Count()) {
        auto* b = new TKtGroupButton(nullptr);
        b->SetOnClick(rtl::MethodOf<&TKtRadioGroup::ButtonClick>(this));
        b->SetParent(this);
        FButtons.push_back(b);
    }
    while (int(FButtons.size()) > FItems->Count()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    for (size_t i = 0; i < FButtons.size(); ++i) {
        TKtGroupButton* b = FButtons[i];
        b->SetCaption((*FItems)[int(i)]);
        b->SetEnabled(Enabled());
        b->SetChecked(int(i) == FItemIndex);
    }
    FUpdating = false;
    ArrangeButtons();
}

void TKtRadioGroup::ArrangeButtons() {
    if (FButtons.empty() || IsLoading()) return;
    TBitmap measure;
    measure.Canvas()->Font()->Assign(Font());
    const int textHeight = measure.Canvas()->TextHeight("0");
    const int count = int(FButtons.size());
    // Example: 5 buttons in 2 columns give 3 per column. A width of 185 makes columns 87 wide.
    // With a 13-pixel text height and a height of 105, the space of 87 splits into rows 29 high
    // starting at 14, so button 3 sits at (95, 14).
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int buttonWidth = (Width() - 10) / FColumns;
    const int space = Height() - textHeight - 5;
    const int buttonHeight = space / perColumn;
    const int topMargin = textHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        int left = (i / perColumn) * buttonWidth + 8;
        FButtons[size_t(i)]->SetBounds(left, (i % perColumn) * buttonHeight + topMargin,
                                       buttonWidth, buttonHeight);
    }
}

void TKtRadioGroup::ButtonClick(TObject* sender) {
    // Clicks made while UpdateButtons runs are ignored. A sender that is not one of the buttons
    // changes nothing.
    if (FUpdating) return;
    auto it = std::find(FButtons.begin(), FButtons.end(), sender);
    if (it == FButtons.end()) return;
    FItemIndex = int(it - FButtons.begin());
    Click();
}

void TKtRadioGroup::Loaded() {
    TGroupBox::Loaded();
    UpdateButtons();
}

void TKtRadioGroup::Changed() {
    TGroupBox::Changed();
    if (!FUpdating) ArrangeButtons();
    for (TKtGroupButton* b : FButtons)
        if (b->Enabled() != Enabled()) b->SetEnabled(Enabled());
}

void TKtRadioGroup::FontChanged() {
    TGroupBox::FontChanged();
    ArrangeButtons();
}

} // namespace components
