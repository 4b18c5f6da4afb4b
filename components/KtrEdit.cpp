/*
 * Supplies edit controls that carry a caption label and, in the button variants, a flat lookup
 * button beside them. TEditParts holds both optional parts for its edit. It creates them owned by
 * the edit, places them relative to the edit's bounds and copies the edit's parent, enabled and
 * visible state to them. When a part is freed, it drops its pointer to it. The four edit classes
 * register their streamed properties by name with a getter and a setter.
 */
#include "components/KtrEdit.h"

#include "components/CompUtils.h"
#include "components/GSpdBtn.h"

#include "platform/db/DB.h"

#include "platform/rtl/ClassBuilder.h"

namespace components {

const rtl::TTypeInfo* LabelPositionTypeInfo() {
    // Built once on the first call and shared by both edits that have a label.
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TLabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"});
    return t;
}

// ---- the parts --------------------------------------------------------------------------------

void TEditParts::CreateLabel() {
    // The edit owns the label, and FreeNotification tells the edit when the label is freed so that
    // Forget can clear the pointer.
    EditLabel = new TLabel(&FEdit);
    EditLabel->SetName("EditLabel");
    EditLabel->SetCaption("");
    EditLabel->SetFocusControl(&FEdit);
    EditLabel->FreeNotification(&FEdit);
}

void TEditParts::CreateButton(const TNotifyEvent& onClick) {
    Button = new TGSpeedButton(&FEdit);
    Button->SetName("F2Button");
    Button->SetFlat(true);
    Button->SetGlyphIndex(GlyphIndex);
    Button->FreeNotification(&FEdit);
    Button->SetOnClick(onClick);
}

std::string TEditParts::Caption() const {
    return EditLabel ? EditLabel->Caption() : std::string();
}

void TEditParts::SetCaption(const std::string& s) {
    if (!EditLabel) return;
    EditLabel->SetCaption(s);
    PlaceLabel();
}

void TEditParts::PlaceLabel() {
    if (!EditLabel) return;
    const int s = LabelSpacing;
    if (s < 0) return; // a negative spacing is ignored
    const int l = FEdit.Left(), t = FEdit.Top(), w = FEdit.Width(), h = FEdit.Height();
    const int lw = EditLabel->Width(), lh = EditLabel->Height();
    int left = l, top = t;
    switch (LabelPosition) {
    case TLabelPosition::lpAbove:
        top = t - lh - s;
        break;
    case TLabelPosition::lpBelow:
        top = t + h + s;
        break;
    case TLabelPosition::lpLeft:
        // Example: an edit at left 100, top 50 and height 21, with a 40x13 label and a spacing of
        // 3, puts the label at (57, 54) for lpLeft, centred vertically.
        left = l - lw - s;
        top = t + (h - lh) / 2;
        break;
    case TLabelPosition::lpRight:
        left = l + w + s;
        top = t + (h - lh) / 2;
        break;
    }
    EditLabel->SetBounds(left, top, lw, lh);
}

void TEditParts::PlaceButton() {
    if (!Button) return;
    // The button is square, as high as the edit, and sits ButtonSpacing to its right, so an edit
    // at left 100 with width 120 and a spacing of 2 puts the button at x 222.
    Button->SetBounds(FEdit.Left() + FEdit.Width() + ButtonSpacing, FEdit.Top(), FEdit.Height(),
                      FEdit.Height());
}

void TEditParts::SetGlyphIndex(int n) {
    if (!Button) return;
    // Without a button, the index is not stored.
    Button->SetGlyphIndex(n);
    GlyphIndex = n;
}

std::string TEditParts::ButtonHint() const {
    return Button ? Button->Hint() : std::string();
}

void TEditParts::SetButtonHint(const std::string& s) {
    if (Button) Button->SetHint(s);
}

void TEditParts::Follow() {
    for (TControl* part : {static_cast<TControl*>(EditLabel), static_cast<TControl*>(Button)}) {
        if (!part) continue;
        // The parts are siblings of the edit on its parent rather than its children, so they must
        // be moved, enabled and shown along with it.
        part->SetParent(FEdit.Parent());
        part->SetEnabled(FEdit.Enabled());
        part->SetVisible(FEdit.Visible());
    }
}

void TEditParts::FollowVisible() {
    // Follow runs only when a part's visibility differs from the edit's.
    if (EditLabel && EditLabel->Visible() != FEdit.Visible()) Follow();
    if (Button && Button->Visible() != FEdit.Visible()) Follow();
}

void TEditParts::Forget(TComponent* component) {
    if (component == EditLabel) EditLabel = nullptr;
    if (component == Button) Button = nullptr;
}

void TEditParts::ButtonClick() {
    // An assigned OnDialog replaces the default lookup. Otherwise the edit takes focus and, once
    // it is focused, sends a lookup request.
    if (OnDialog && OnDialog->Assigned()) {
        (*OnDialog)(&FEdit);
        return;
    }
    if (FEdit.CanFocus()) FEdit.SetFocus();
    if (FEdit.Focused()) SendLookupRequest(&FEdit);
}

// ---- the edits --------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TKtEdit, TEdit)
c.Str("Caption", &TKtEdit::Caption, &TKtEdit::SetCaption);
c.Enum("LabelPosition", &TKtEdit::LabelPosition, &TKtEdit::SetLabelPosition,
       LabelPositionTypeInfo());
c.Int("LabelSpacing", &TKtEdit::LabelSpacing, &TKtEdit::SetLabelSpacing);
RTL_END_CLASS

RTL_BEGIN_CLASS(TKtBtnEdit, TKtEdit)
c.Int("ButtonSpacing", &TKtBtnEdit::ButtonSpacing, &TKtBtnEdit::SetButtonSpacing);
c.Int("GlyphIndex", &TKtBtnEdit::GlyphIndex, &TKtBtnEdit::SetGlyphIndex);
c.Str("ButtonHint", &TKtBtnEdit::ButtonHint, &TKtBtnEdit::SetButtonHint);
c.Event("OnDialog", &TKtBtnEdit::FOnDialog);
RTL_END_CLASS

RTL_BEGIN_CLASS(TKtDBEdit, db::TDBEdit)
c.Str("Caption", &TKtDBEdit::Caption, &TKtDBEdit::SetCaption);
c.Enum("LabelPosition", &TKtDBEdit::LabelPosition, &TKtDBEdit::SetLabelPosition,
       LabelPositionTypeInfo());
c.Int("LabelSpacing", &TKtDBEdit::LabelSpacing, &TKtDBEdit::SetLabelSpacing);
c.Str("DataField", &TKtDBEdit::DataField, &TKtDBEdit::SetDataField);
RTL_END_CLASS

void TKtDBEdit::SetDataField(const std::string& name) {
    db::TDBEdit::SetDataField(name);
    std::string label;
    // Only at design time, and only when there is a label, the bound field's display label becomes
    // the caption.
    if (IsDesigning() && FParts.EditLabel && DataFieldDisplayLabel(this, label)) SetCaption(label);
}

namespace {
// The lookup button's single image gets its disabled one with the other glyph buttons.
[[maybe_unused]] const bool gGlyphButtons = [] {
    RegisterGlyphButtons(TKtBtnDBEdit::StaticClassInfo(),
                         [](TComponent& c) -> std::vector<TControl*> {
                             return {static_cast<TKtBtnDBEdit&>(c).F2Button()};
                         });
    return true;
}();
} // namespace

RTL_BEGIN_CLASS(TKtBtnDBEdit, TKtDBEdit)
c.Int("ButtonSpacing", &TKtBtnDBEdit::ButtonSpacing, &TKtBtnDBEdit::SetButtonSpacing);
c.Int("GlyphIndex", &TKtBtnDBEdit::GlyphIndex, &TKtBtnDBEdit::SetGlyphIndex);
c.Str("ButtonHint", &TKtBtnDBEdit::ButtonHint, &TKtBtnDBEdit::SetButtonHint);
c.Event("OnDialog", &TKtBtnDBEdit::FOnDialog);
RTL_END_CLASS

} // namespace components
