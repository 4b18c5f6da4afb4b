/*
 * A combo box owns a flat speed button and keeps it square just right of its own bounds, in the
 * same parent and with the same enabled state. A click on the button is passed on as OnButtonClick
 * with the combo as sender. The class is registered with its DataField property and OnButtonClick
 * event, and with the glyph-button registry, which reaches the button through Button().
 */
#include "suite/rvpkgex/KtBtnDBCombo.h"

#include "platform/rtl/ClassBuilder.h"

namespace rvpkgex {

RTL_BEGIN_CLASS(TKtBtnDBCombo, TComboBox)
c.Str("DataField", &TKtBtnDBCombo::DataField, &TKtBtnDBCombo::SetDataField);
c.Event("OnButtonClick", &TKtBtnDBCombo::FOnButtonClick);
RTL_END_CLASS

TKtBtnDBCombo::TKtBtnDBCombo(TComponent* owner) : TComboBox(owner) {
    // The combo owns the button, and FreeNotification makes Notification clear FButton when the
    // button is freed first. That is why every use checks it for null.
    FButton = new TSpeedButton(this);
    FButton->SetName("Button");
    FButton->SetFlat(true);
    FButton->FreeNotification(this);
    FButton->SetOnClick(rtl::MethodOf<&TKtBtnDBCombo::ButtonClicked>(this));
    PlaceButton();
}

void TKtBtnDBCombo::ButtonClicked(TObject*) {
    FOnButtonClick(this);
}

void TKtBtnDBCombo::PlaceButton() {
    // The button sits in parent coordinates. For example, Left 10, Width 120 and Height 21 put it
    // at x 130 with size 21 by 21.
    if (FButton) FButton->SetBounds(Left() + Width(), Top(), Height(), Height());
}

void TKtBtnDBCombo::SetBounds(int left, int top, int width, int height) {
    TComboBox::SetBounds(left, top, width, height);
    PlaceButton();
}

void TKtBtnDBCombo::SetParent(TWinControl* parent) {
    TComboBox::SetParent(parent);
    // The button is a sibling of the combo, not its child, so it must follow every parent change.
    if (FButton) FButton->SetParent(parent);
}

void TKtBtnDBCombo::EnabledChanged() {
    TComboBox::EnabledChanged();
    if (FButton) FButton->SetEnabled(Enabled());
}

void TKtBtnDBCombo::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    // A freed button is forgotten so that later resizes, parent changes and enable changes skip
    // it.
    if (operation == TOperation::opRemove && component == FButton) FButton = nullptr;
}

namespace {
// The base form gives the lookup button's single image its disabled one.
[[maybe_unused]] const bool gGlyphButtons = [] {
    RegisterGlyphButtons(TKtBtnDBCombo::StaticClassInfo(),
                         [](TComponent& c) -> std::vector<TControl*> {
                             return {static_cast<TKtBtnDBCombo&>(c).Button()};
                         });
    return true;
}();
} // namespace

} // namespace rvpkgex
