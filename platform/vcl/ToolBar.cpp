/*
 * Lays out and draws tool buttons on a tool bar. Each TToolButton finds its bar through its parent
 * and asks it to run ArrangeButtons again whenever its style, caption or parent changes. The bar
 * places its TToolButton children in control order and repaints them when its flat look or its
 * image lists change. Grouped check buttons that sit next to each other form a group in which
 * pressing one raises the others. Drop-down menus and image lists are held as plain pointers and
 * cleared through free notifications, and layout waits while the form streams in until Loaded.
 */
#include "platform/vcl/ToolBar.h"

#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {

[[noreturn]] void IndexError(int index) {
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
}

} // namespace

const rtl::TTypeInfo* ToolButtonStyleTypeInfo() {
    // Built once, on the first call. The names follow the enumerator order of TToolButtonStyle, so
    // the two must change together.
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo(
        "TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    return t;
}

RTL_BEGIN_CLASS(TToolButton, TGraphicControl)
c.Enum("Style", &TToolButton::Style, &TToolButton::SetStyle, ToolButtonStyleTypeInfo());
c.Bool("Down", &TToolButton::Down, &TToolButton::SetDown);
c.Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped);
c.Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp);
c.Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex);
c.Bool("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap);
c.Bool("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate);
c.Obj("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
RTL_END_CLASS

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    // The same 23 × 22 as the bar's default ButtonWidth and ButtonHeight.
    SetBounds(0, 0, 23, 22);
}

TToolBar* TToolButton::ToolBar() const {
    TWinControl* p = Parent();
    // Only a TToolBar parent counts. On any other parent the button has no bar: Paint draws it as
    // on a non-flat bar with no images, and nothing arranges it.
    return p && p->InheritsFrom(TToolBar::StaticClassInfo()) ? static_cast<TToolBar*>(p) : nullptr;
}

void TToolButton::SetParent(TWinControl* parent) {
    // The old bar is read before the parent changes, so it can close the gap the button leaves. A
    // move within the same bar arranges it twice.
    TToolBar* old = ToolBar();
    TGraphicControl::SetParent(parent);
    if (old) old->ArrangeButtons();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    // Skipped while loading, so a separator keeps its streamed width. ArrangeButtons uses a
    // separator's own width, not ButtonWidth.
    if ((v == TToolButtonStyle::tbsSeparator || v == TToolButtonStyle::tbsDivider) && !IsLoading())
        SetWidth(8);
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

std::vector<TToolButton*> TToolButton::Group() {
    // Grouped check buttons next to each other, up to a separator or another kind of button.
    std::vector<TToolButton*> out;
    TToolBar* bar = ToolBar();
    // Outside a bar, or when the button is not a grouped check button, the group is the button
    // alone.
    if (!bar || !FGrouped || FStyle != TToolButtonStyle::tbsCheck) return {this};
    // The group is found by place in the bar's control order, not by place on screen.
    int n = bar->ButtonCount(), me = 0;
    for (int i = 0; i < n; ++i)
        if (bar->Buttons(i) == this) me = i;
    auto member = [](TToolButton* b) {
        return b->FGrouped && b->FStyle == TToolButtonStyle::tbsCheck;
    };
    int a = me, b = me;
    // Example: with buttons [grouped check, grouped check, separator, grouped check], the scan for
    // index 1 gives a = 0 and b = 1, so the last check button belongs to a different group.
    while (a > 0 && member(bar->Buttons(a - 1)))
        --a;
    while (b + 1 < n && member(bar->Buttons(b + 1)))
        ++b;
    for (int i = a; i <= b; ++i)
        out.push_back(bar->Buttons(i));
    return out;
}

void TToolButton::SetDown(bool v) {
    if (v == FDown) return;
    // Raising is refused when no member of the group, this one included, has AllowAllUp. While
    // loading, the streamed value is taken as it stands.
    if (!v && FGrouped && FStyle == TToolButtonStyle::tbsCheck && !IsLoading()) {
        // The last button down in a group stays down unless the group allows all up.
        bool allowAllUp = false;
        for (TToolButton* b : Group())
            allowAllUp = allowAllUp || b->FAllowAllUp;
        if (!allowAllUp) return;
    }
    FDown = v;
    // Pressing raises the other down members by writing FDown directly, so their own SetDown rules
    // are not asked. While loading no button is raised, so several streamed down buttons can stay
    // down.
    if (v && !IsLoading())
        for (TToolButton* b : Group())
            if (b != this && b->FDown) {
                b->FDown = false;
                b->Invalidate();
            }
    Invalidate();
}

void TToolButton::SetImageIndex(int v) {
    // No range check here: Paint draws no image for an index outside the image list.
    if (v == FImageIndex) return;
    FImageIndex = v;
    Invalidate();
}

void TToolButton::SetDropdownMenu(TComponent* menu) {
    if (menu == FDropdownMenu) return;
    // The free notification makes Notification clear the pointer when the menu is destroyed, so
    // the old menu is released from it first.
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = menu;
    if (menu) menu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDropdownMenu) FDropdownMenu = nullptr;
}

void TToolButton::TextChanged() {
    TGraphicControl::TextChanged();
    // A caption change lays the bar out again.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::Click() {
    // Separators and dividers swallow the click, OnClick included.
    if (FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider) return;
    // This goes through SetDown, so a grouped check button that is the last one down stays down
    // unless the group allows all up. OnClick runs either way.
    if (FStyle == TToolButtonStyle::tbsCheck) SetDown(!FDown);
    TGraphicControl::Click();
}

bool TToolButton::CheckMenuDropdown() {
    // Only a TPopupMenu can be shown. Any other component, or a disabled button, gives false.
    if (!FDropdownMenu || !FDropdownMenu->InheritsFrom(TPopupMenu::StaticClassInfo()) || !Enabled())
        return false;
    auto* menu = static_cast<TPopupMenu*>(FDropdownMenu);
    // Under the button, in the coordinates of the parents up to the form.
    int x = Left(), y = Top() + Height();
    // Adds each parent's offset but stops below the top one, whose Parent is null, so the point is
    // in that top control's client coordinates. Example: a button at (10, 4) with height 22 on a
    // bar at (0, 30) gives (10, 56).
    for (TWinControl* p = Parent(); p && p->Parent(); p = p->Parent()) {
        x += p->Left();
        y += p->Top();
    }
    menu->SetPopupComponent(this);
    menu->Popup(x, y);
    return true;
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The base handler runs first. After it, only a left press may open the menu.
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // With ButtonWidth 23 a drop-down button is 37 wide, so a press at x ≥ 23 hits the 14-pixel
    // arrow part. A check button with a menu never opens it here.
    if ((FStyle == TToolButtonStyle::tbsDropDown && x >= Width() - TToolBar::DropDownArrowWidth) ||
        (FStyle == TToolButtonStyle::tbsButton && FDropdownMenu))
        CheckMenuDropdown();
}

void TToolButton::Paint() {
    TCanvas* canvas = Canvas();
    TRect r{0, 0, Width(), Height()};
    // Filled with the canvas's current brush before anything else, so a separator stays blank.
    canvas->FillRect(r);
    if (FStyle == TToolButtonStyle::tbsSeparator) return;
    if (FStyle == TToolButtonStyle::tbsDivider) {
        // Two lines side by side, dark then light, give an etched look. With width 8 they fall at
        // x = 3 and x = 4.
        int x = Width() / 2 - 1;
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, Height());
        canvas->Pen()->SetColor(clBtnHighlight);
        canvas->MoveTo(x + 1, 0);
        canvas->LineTo(x + 1, Height());
        return;
    }
    TToolBar* bar = ToolBar();
    bool flat = bar && bar->Flat();
    // A flat bar frames a button only while it is down. Down swaps the colours, so the top-left
    // edge turns dark and the frame looks sunken; otherwise it looks raised.
    if (FDown || !flat) {
        TColor tl = FDown ? clBtnShadow : clBtnHighlight, br = FDown ? clBtnHighlight : clBtnShadow;
        canvas->Pen()->SetColor(tl);
        canvas->MoveTo(0, Height() - 1);
        canvas->LineTo(0, 0);
        canvas->LineTo(Width() - 1, 0);
        canvas->Pen()->SetColor(br);
        canvas->LineTo(Width() - 1, Height() - 1);
        canvas->LineTo(0, Height() - 1);
    }
    TRect face = r;
    if (FStyle == TToolButtonStyle::tbsDropDown) {
        face.Right -= TToolBar::DropDownArrowWidth;
        // The arrow part: a separating line on a non-flat bar, a small black triangle.
        if (!flat || FDown) {
            canvas->Pen()->SetColor(clBtnShadow);
            canvas->MoveTo(face.Right, 1);
            canvas->LineTo(face.Right, Height() - 1);
        }
        // With the 14-pixel arrow part the triangle starts (14 − 5) / 2 = 4 pixels right of the
        // split. With height 22 its first row is at y = 10; both move by one when down. Row i runs
        // from ax + i to ax + 5 − i, so the rows narrow downward to a point.
        const int ax = face.Right + (TToolBar::DropDownArrowWidth - 5) / 2 + (FDown ? 1 : 0);
        const int ay = Height() / 2 - 1 + (FDown ? 1 : 0);
        canvas->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        for (int i = 0; i < 3; ++i) {
            canvas->MoveTo(ax + i, ay + i);
            canvas->LineTo(ax + 5 - i, ay + i);
        }
    }
    // Moving the face one pixel right and down makes the image and caption follow the sunken
    // frame.
    if (FDown) OffsetRect(face, 1, 1);
    TCustomImageList* images = bar ? AsImageList(bar->Images()) : nullptr;
    TCustomImageList* disabled = bar ? AsImageList(bar->DisabledImages()) : nullptr;
    // A disabled button uses DisabledImages when set. Otherwise it uses Images, drawn with the
    // enabled flag off.
    TCustomImageList* shown = !Enabled() && disabled ? disabled : images;
    const bool captions = bar && bar->ShowCaptions();
    const int textHeight = captions ? canvas->TextHeight("Ag") : 0;
    bool imageDrawn = false;
    if (shown && FImageIndex >= 0 && FImageIndex < shown->Count()) {
        // With captions, the image, a 2-pixel gap and one text line are centred as a block.
        // Example: face height 36, image 16 and text 13 give top = (36 − 16 − 13 − 2) / 2 = 2; the
        // caption area then starts at 2 + 16 + 2 = 20.
        const int top = captions ? face.Top + (face.Height() - shown->Height() - textHeight - 2) / 2
                                 : face.Top + (face.Height() - shown->Height()) / 2;
        const int left = face.Left + (face.Width() - shown->Width()) / 2;
        shown->Draw(*canvas, left, top, FImageIndex, Enabled() || shown == disabled);
        face.Top = top + shown->Height() + 2;
        imageDrawn = true;
    }
    if (captions) {
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        if (!Enabled()) canvas->Font()->SetColor(clGrayText);
        // Centred vertically only when no image was drawn. Otherwise the caption sits at the top
        // of the space left under the image.
        DrawTextRect(*canvas, Caption(), face,
                     DT_CENTER | DT_SINGLELINE | (imageDrawn ? 0u : DT_VCENTER));
    }
}

RTL_BEGIN_CLASS(TToolBar, TWinControl)
c.Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth);
c.Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight);
c.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat);
c.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions);
c.Int("Indent", &TToolBar::Indent, &TToolBar::SetIndent);
c.Obj("Images", &TToolBar::Images, &TToolBar::SetImages);
c.Obj("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
c.Obj("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
RTL_END_CLASS

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    // Starts 150 × 29, docked along the top of its parent.
    SetBounds(0, 0, 150, 29);
    SetAlign(TAlign::alTop);
}

int TToolBar::ButtonCount() const {
    int n = 0;
    // Controls that are not TToolButton are skipped, so they take no part in button indices or
    // layout.
    for (int i = 0; i < ControlCount(); ++i)
        n += Controls(i)->InheritsFrom(TToolButton::StaticClassInfo()) ? 1 : 0;
    return n;
}

TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    // The index counts only TToolButton children, in control order. The post-increment compares
    // before counting, so index 0 is the first button. A negative or too-large index falls through
    // to EListError.
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->InheritsFrom(TToolButton::StaticClassInfo()) && n++ == index)
            return static_cast<TToolButton*>(Controls(i));
    IndexError(index);
}

void TToolBar::SetButtonWidth(int v) {
    if (v == FButtonWidth) return;
    // Kept at 1 or more. The equality test uses the raw value, so setting 0 again arranges again.
    FButtonWidth = std::max(1, v);
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v) {
    if (v == FButtonHeight) return;
    FButtonHeight = std::max(1, v);
    ArrangeButtons();
}

void TToolBar::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    // Flat changes only the frame, so the buttons repaint without a new layout.
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->Invalidate();
}

void TToolBar::SetShowCaptions(bool v) {
    if (v == FShowCaptions) return;
    FShowCaptions = v;
    ArrangeButtons();
}

void TToolBar::SetIndent(int v) {
    if (v == FIndent) return;
    // A negative indent becomes 0.
    FIndent = std::max(0, v);
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    // Nothing is placed while the form streams in. Loaded arranges once everything has been read.
    if (IsLoading()) return;
    int x = FIndent, y = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        // Hidden buttons take no space.
        if (!b->Visible()) continue;
        bool sep = b->Style() == TToolButtonStyle::tbsSeparator ||
                   b->Style() == TToolButtonStyle::tbsDivider;
        // Example: Indent 2 and ButtonWidth 23 with a button, an 8-wide separator and a drop-down
        // button put them at x = 2, 25 and 33, the last one 37 wide.
        int w = sep ? b->Width() : FButtonWidth;
        if (b->Style() == TToolButtonStyle::tbsDropDown) w += DropDownArrowWidth;
        // A separator whose width is zero or negative still takes 8 pixels.
        if (sep && w <= 0) w = 8;
        b->SetBounds(x, y, w, FButtonHeight);
        x += w;
        // Wrap breaks the row after this button: the next one starts at Indent, one ButtonHeight
        // lower. The bar's own height is not changed.
        if (b->Wrap()) {
            x = FIndent;
            y += FButtonHeight;
        }
    }
}

// Defined here, where TChangeLink is a complete type, because destroying the unique_ptr links
// needs it and the header only forward-declares it.
TToolBar::~TToolBar() = default;

void TToolBar::SetImageRef(int which, TComponent* v) {
    // which picks the slot: 0 is Images, 1 DisabledImages, 2 HotImages.
    TComponent*& slot = which == 0 ? FImages : which == 1 ? FDisabledImages : FHotImages;
    if (v == slot) return;
    TComponent* old = slot;
    slot = v;
    // One list may fill several slots. The old list keeps its free notification while any slot,
    // the new value included, still holds it.
    if (old && old != FImages && old != FDisabledImages && old != FHotImages)
        old->RemoveFreeNotification(this);
    if (v) v->FreeNotification(this);
    auto& link = FImageLinks[which];
    // Created on first use. Its OnChange repaints the buttons whenever the list it follows
    // changes.
    if (!link) {
        link = std::make_unique<TChangeLink>();
        link->OnChange = rtl::MethodOf<&TToolBar::ImagesChanged>(this);
    }
    // The link follows the new list, or nothing when the slot is cleared.
    link->SetSender(AsImageList(v));
    ImagesChanged(this);
}

void TToolBar::ImagesChanged(TObject*) {
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // All three slots are checked, since one freed list may fill more than one of them.
    for (int i = 0; i < 3; ++i) {
        TComponent*& slot = i == 0 ? FImages : i == 1 ? FDisabledImages : FHotImages;
        if (slot != component) continue;
        slot = nullptr;
        if (FImageLinks[i]) FImageLinks[i]->SetSender(nullptr);
        ImagesChanged(this);
    }
}

void TToolBar::Loaded() {
    TWinControl::Loaded();
    // Does the layout that was skipped during streaming.
    ArrangeButtons();
}

} // namespace vcl
