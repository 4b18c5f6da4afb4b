/*
 * Paints and drives several standard controls. A bevel draws highlight and shadow lines, an image
 * scales its picture into its bounds, and a splitter resizes a neighbouring control while dragged.
 * A radio group keeps one radio button per string item, and a timer raises its event while
 * enabled. Each class registers its published properties by name through the class builder. Most
 * setters compare against the stored value and repaint or re-layout only when it changes.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {

// The enum type info is built on the first call and kept in a function-level static, so every
// later call gets the same pointer.
const rtl::TTypeInfo* BevelShapeTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine",
                                          "bsLeftLine", "bsRightLine", "bsSpacer"});
    return t;
}

const rtl::TTypeInfo* BevelStyleTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TBevelStyle", {"bsLowered", "bsRaised"});
    return t;
}

// The pen colour is set before each polyline, so each segment of a bevel or splitter can be drawn
// in its own colour.
void Polyline(TCanvas& c, TColor color, std::vector<TPoint> points) {
    c.Pen()->SetColor(color);
    c.Polyline(points);
}

} // namespace

// ---- Bevel ---------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TBevel, TGraphicControl)
c.Enum("Shape", &TBevel::Shape, &TBevel::SetShape, BevelShapeTypeInfo());
c.Enum("Style", &TBevel::Style, &TBevel::SetStyle, BevelStyleTypeInfo());
RTL_END_CLASS

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
    if (v == FShape) return;
    FShape = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->FillRect({0, 0, w, h});
    // Lowered draws shadow on the top and left edges and highlight on the bottom and right. Raised
    // swaps the two colours.
    TColor c1 = FStyle == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = FStyle == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
    // The VCL's lines: the end point of each polyline is left out.
    auto rect = [&](TRect r, TColor a, TColor b) {
        // Colour a covers the left and top edges, and colour b covers the right and bottom edges.
        Polyline(*c, a, {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}});
        Polyline(*c, b, {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
    };
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        Polyline(*c, col, {{x1, y1}, {x2, y2}});
    };
    switch (FShape) {
    case TBevelShape::bsBox:
        rect({0, 0, w - 1, h - 1}, c1, c2);
        break;
    case TBevelShape::bsFrame:
        // A frame is two rectangles offset by one pixel. For w = 50, the c2 one spans 1..49 and
        // the c1 one spans 0..48 and is drawn over it.
        rect({1, 1, w - 1, h - 1}, c2, c2);
        rect({0, 0, w - 2, h - 2}, c1, c1);
        break;
    case TBevelShape::bsTopLine:
        // Lines run to w because the end point is left out, so they cover columns 0 to w - 1.
        line(c1, 0, 0, w, 0);
        line(c2, 0, 1, w, 1);
        break;
    case TBevelShape::bsBottomLine:
        // The bottom line takes the last two rows, h - 2 and h - 1.
        line(c1, 0, h - 2, w, h - 2);
        line(c2, 0, h - 1, w, h - 1);
        break;
    case TBevelShape::bsLeftLine:
        line(c1, 0, 0, 0, h);
        line(c2, 1, 0, 1, h);
        break;
    case TBevelShape::bsRightLine:
        line(c1, w - 2, 0, w - 2, h);
        line(c2, w - 1, 0, w - 1, h);
        break;
    case TBevelShape::bsSpacer:
        break;
    }
}

// ---- Image ---------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TImage, TGraphicControl)
c.Obj("Picture", &TImage::Picture, &TImage::SetPicture);
c.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch);
c.Bool("Center", &TImage::Center, &TImage::SetCenter);
c.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional);
c.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent);
c.Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize);
RTL_END_CLASS

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
    SetBounds(0, 0, 105, 105);
    // Changes to the owned picture are routed to PictureChanged, which resizes the control, syncs
    // transparency and repaints.
    FPicture->SetOnChange(rtl::MethodOf<&TImage::PictureChanged>(this));
}

TImage::~TImage() {
    // The handler is cleared so the picture holds no callback into this image while it is torn
    // down.
    FPicture->SetOnChange({});
}

void TImage::SetPicture(TPicture* v) {
    // FPicture stays the same object and v's content is assigned into it. A null argument is
    // ignored.
    if (v) FPicture->Assign(v);
}

void TImage::PictureChanged(TObject*) {
    // AutoSize only takes the picture's size when both sides are positive, so an empty picture
    // never shrinks the control to zero.
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    if (TGraphic* g = FPicture->Graphic())
        if (g->GetTransparent() != FTransparent) g->SetTransparent(FTransparent);
    Invalidate();
}

void TImage::SetStretch(bool v) {
    if (v == FStretch) return;
    FStretch = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    if (v == FCenter) return;
    FCenter = v;
    Invalidate();
}

void TImage::SetProportional(bool v) {
    if (v == FProportional) return;
    FProportional = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    // PictureChanged is reused here to apply the new flag to the graphic and repaint.
    PictureChanged(nullptr);
}

void TImage::SetAutoSize(bool v) {
    // There is no equality check. Turning AutoSize on resizes at once, while turning it off keeps
    // the current bounds.
    FAutoSize = v;
    if (v) PictureChanged(nullptr);
}

TRect TImage::DestRect() const {
    int w = FPicture->Width(), h = FPicture->Height();
    const int cw = Width(), ch = Height();
    // Scaling applies when Stretch is on, or when Proportional is on and the picture overflows in
    // either direction. With Proportional alone, a smaller picture keeps its own size.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // A wide picture fits its width first and then its height if it still overflows. For
            // example, 200x100 in a 100x80 control gives aspect 2, w = 100 and h = 50, which fits.
            double aspect = double(w) / h;
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = int(ch * aspect);
                }
            } else {
                // A tall or square picture fits its height first. For example, 100x200 in an 80x80
                // control gives h = 80 and w = int(80 * 0.5) = 40.
                h = ch;
                w = int(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = int(cw / aspect);
                }
            }
        } else {
            // Stretch without Proportional, or a picture with a zero side, fills the whole client
            // area.
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    // Centering shifts the picture by half the spare room. For example, a 40x80 result in an 80x80
    // control moves right by 20.
    if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    TCanvas* c = Canvas();
    c->FillRect({0, 0, Width(), Height()});
    TGraphic* g = FPicture->Graphic();
    // Drawing always goes through StretchDraw into DestRect, which for an unscaled picture is
    // simply the picture's own size.
    if (g && !g->Empty()) c->StretchDraw(DestRect(), g);
}

// ---- Splitter ------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TSplitter, TGraphicControl)
c.Int("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize);
c.Bool("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled);
c.Event("OnCanResize", &TSplitter::FOnCanResize, "TCanResizeEvent");
c.Event("OnMoved", &TSplitter::FOnMoved);
RTL_END_CLASS

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetAlign(TAlign::alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool v) {
    if (v == FBeveled) return;
    FBeveled = v;
    Invalidate();
}

// The target is found by probing one pixel just outside the splitter. For alLeft the probe is left
// of it, for alRight past its right edge, and likewise vertically. Other alignments have no
// target.
TControl* TSplitter::FindControl() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    TPoint p{Left(), Top()};
    switch (Align()) {
    case TAlign::alLeft:
        --p.X;
        break;
    case TAlign::alRight:
        p.X += Width();
        break;
    case TAlign::alTop:
        --p.Y;
        break;
    case TAlign::alBottom:
        p.Y += Height();
        break;
    default:
        return nullptr;
    }
    const bool leading = Align() == TAlign::alLeft || Align() == TAlign::alTop;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // The splitter itself and hidden or disabled controls are skipped. The first remaining
        // control whose rectangle holds the probe point is chosen.
        if (c == this || !c->Visible() || !c->Enabled()) continue;
        TRect r = Bounds(c->Left(), c->Top(), c->Width(), c->Height());
        // A control of no width still counts at its edge.
        if (r.Width() == 0) (leading ? r.Left : r.Right) += leading ? -1 : 1;
        if (r.Height() == 0) (leading ? r.Top : r.Bottom) += leading ? -1 : 1;
        if (r.Contains(p)) return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    FControl = FindControl();
    if (!FControl) return;
    FDragging = true;
    FDownPos = {Left() + x, Top() + y}; // in the parent: the splitter moves while dragged
    const bool across = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    // Every move during the drag is applied to this start size, not to the previous step's result.
    FStartSize = across ? FControl->Width() : FControl->Height();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    const bool across = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    // The delta is measured in parent coordinates from the press point, so the splitter moving
    // under the cursor does not alter it. For example, a press at parent x 100 with the cursor now
    // at 130 gives a delta of 30.
    MoveTo(across ? Left() + x - FDownPos.X : Top() + y - FDownPos.Y);
}

void TSplitter::MoveTo(int delta) {
    TWinControl* parent = Parent();
    if (!FControl || !parent) return;
    const TAlign a = Align();
    const bool across = a == TAlign::alLeft || a == TAlign::alRight;
    // Moving right or down grows a left or top control but shrinks a right or bottom one, hence
    // the sign flip.
    int size = FStartSize + ((a == TAlign::alLeft || a == TAlign::alTop) ? delta : -delta);
    // The control keeps MinSize, and so does the room on the other side of the splitter.
    int room = across ? parent->ClientWidth() : parent->ClientHeight();
    // For example, a client width of 400, a control at left 0, a splitter width of 3 and MinSize
    // 30 give maxSize = 400 - 3 - 30 = 367.
    int maxSize = room - (across ? Width() : Height()) - FMinSize;
    if (a == TAlign::alLeft) maxSize -= FControl->Left();
    if (a == TAlign::alTop) maxSize -= FControl->Top();
    // For right and bottom targets, the limit comes from the control's far edge less the splitter
    // thickness and MinSize, and it replaces the client-based value.
    if (a == TAlign::alRight) maxSize = FControl->Left() + FControl->Width() - Width() - FMinSize;
    if (a == TAlign::alBottom) maxSize = FControl->Top() + FControl->Height() - Height() - FMinSize;
    // std::max keeps the upper bound at or above MinSize, so clamp never gets crossed bounds. When
    // room is short, the size becomes MinSize.
    size = std::clamp(size, FMinSize, std::max(FMinSize, maxSize));
    bool accept = true;
    // A handler that clears accept vetoes this move, and nothing is resized.
    FOnCanResize(this, size, accept);
    if (!accept) return;
    TControl* c = FControl;
    switch (a) {
    case TAlign::alLeft:
        c->SetWidth(size);
        // The splitter is placed against the control's new trailing edge.
        SetLeft(c->Left() + size);
        break;
    case TAlign::alRight: {
        int right = c->Left() + c->Width();
        // Right and bottom controls keep their far edge fixed, so their left or top moves with the
        // size.
        c->SetBounds(right - size, c->Top(), size, c->Height());
        SetLeft(c->Left() - Width());
        break;
    }
    case TAlign::alTop:
        c->SetHeight(size);
        SetTop(c->Top() + size);
        break;
    case TAlign::alBottom: {
        int bottom = c->Top() + c->Height();
        c->SetBounds(c->Left(), bottom - size, c->Width(), size);
        SetTop(c->Top() - Height());
        break;
    }
    default:
        break;
    }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    // Only the left button ends a drag. OnMoved fires once, after the last move.
    if (!FDragging || button != TMouseButton::mbLeft) return;
    FDragging = false;
    FControl = nullptr;
    FOnMoved(this);
}

void TSplitter::Paint() {
    TCanvas* c = Canvas();
    c->FillRect({0, 0, Width(), Height()});
    if (!FBeveled) return;
    const bool across = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    if (across) {
        // When beveled, the leading edge gets the highlight colour and the trailing edge the
        // shadow colour, across the splitter's thickness.
        Polyline(*c, clBtnHighlight, {{0, 0}, {0, Height()}});
        Polyline(*c, clBtnShadow, {{Width() - 1, 0}, {Width() - 1, Height()}});
    } else {
        Polyline(*c, clBtnHighlight, {{0, 0}, {Width(), 0}});
        Polyline(*c, clBtnShadow, {{0, Height() - 1}, {Width(), Height() - 1}});
    }
}

// ---- Radio group ---------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TGroupButton, TRadioButton)
RTL_END_CLASS

TGroupButton::TGroupButton(TComponent* owner) : TRadioButton(owner) {}

void TGroupButton::KeyDown(uint16_t& key, TShiftState shift) {
    TRadioButton::KeyDown(key, shift);
    // A key the radio button leaves nonzero is passed on to its parent, so the group also sees
    // keys typed on its buttons.
    if (key != 0 && Parent()) static_cast<TWinControl*>(Parent())->KeyDown(key, shift);
}

void TGroupButton::KeyPress(char32_t& key) {
    TRadioButton::KeyPress(key);
    if (key != 0 && Parent()) static_cast<TWinControl*>(Parent())->KeyPress(key);
}

RTL_BEGIN_ABSTRACT_CLASS(TCustomRadioGroup, TGroupBox)
c.Obj("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
c.Int("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex);
c.Int("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns);
RTL_END_CLASS

RTL_BEGIN_CLASS(TRadioGroup, TCustomRadioGroup)
RTL_END_CLASS

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TGroupBox(owner), FItems(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 185, 105);
    // Duplicate captions are accepted, because each item maps to its button by position.
    FItems->Duplicates = rtl::TDuplicates::dupAccept;
    FItems->SetOnChange(rtl::MethodOf<&TCustomRadioGroup::ItemsChanged>(this));
}

TCustomRadioGroup::~TCustomRadioGroup() {
    // The handlers are detached so neither the item list nor a button calls back into the group
    // while it is destroyed.
    FItems->SetOnChange({});
    for (TRadioButton* b : FButtons)
        b->SetOnClick({});
}

void TCustomRadioGroup::SetItems(TStrings* v) {
    if (v) FItems->Assign(*v);
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
    if (index < 0 || index >= ButtonCount())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
    return FButtons[size_t(index)];
}

TRadioButton* TCustomRadioGroup::CreateButton() {
    return new TGroupButton(this);
}

void TCustomRadioGroup::ItemsChanged(TObject*) {
    // While loading, item changes are only recorded, and Loaded builds the buttons once
    // afterwards.
    if (IsLoading()) return;
    // If items shrink below the selection, it moves to the last item, or to -1 when the list
    // becomes empty.
    if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TCustomRadioGroup::UpdateButtons() {
    // While FUpdating is set, ButtonClick ignores clicks raised as buttons are rebuilt and
    // checked. The catch clears the flag before rethrowing.
    FUpdating = true;
    try {
        while (ButtonCount() < FItems->Count()) {
            TRadioButton* b = CreateButton();
            b->SetOnClick(rtl::MethodOf<&TCustomRadioGroup::ButtonClick>(this));
            b->SetParent(this);
            FButtons.push_back(b);
        }
        // Surplus buttons are freed from the end, so the remaining buttons keep their index.
        while (ButtonCount() > FItems->Count()) {
            TRadioButton* b = FButtons.back();
            FButtons.pop_back();
            b->Free();
        }
        for (int i = 0; i < ButtonCount(); ++i) {
            TRadioButton* b = FButtons[size_t(i)];
            b->SetCaption(FItems->Get(i));
            b->SetEnabled(Enabled());
            b->SetChecked(i == FItemIndex);
        }
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    ArrangeButtons();
    ViewChanged(TViewChange::vcState);
}

void TCustomRadioGroup::ButtonClick(TObject* sender) {
    if (FUpdating) return;
    // The selection is the clicked button's position in FButtons. A sender that is not in the list
    // is ignored.
    auto it = std::find(FButtons.begin(), FButtons.end(), sender);
    if (it == FButtons.end()) return;
    FItemIndex = static_cast<int>(it - FButtons.begin());
    ViewChanged(TViewChange::vcState);
    Click();
}

void TCustomRadioGroup::SetItemIndex(int v) {
    // While loading, the value is stored unchecked because the buttons may not exist yet. Loaded
    // clamps it afterwards.
    if (IsLoading()) {
        FItemIndex = v;
        return;
    }
    // Out-of-range values are clamped. For example, 7 with three buttons becomes 2, and anything
    // below -1 becomes -1, meaning no selection.
    v = std::clamp(v, -1, ButtonCount() - 1);
    if (v == FItemIndex) return;
    // Only the old and new buttons are toggled.
    if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(false);
    FItemIndex = v;
    if (v >= 0) FButtons[size_t(v)]->SetChecked(true);
    ViewChanged(TViewChange::vcState);
}

void TCustomRadioGroup::SetColumns(int v) {
    // Columns are kept within 1..16, so 0 becomes 1.
    v = std::clamp(v, 1, 16);
    if (v == FColumns) return;
    FColumns = v;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
    if (IsLoading() || FButtons.empty()) return;
    TBitmap measure;
    measure.Canvas()->Font()->Assign(Font());
    const int textHeight = measure.Canvas()->TextHeight("Wg");
    const int count = ButtonCount();
    // Buttons fill each column from top to bottom. For example, 5 buttons in 2 columns in a
    // 185x105 group with text height 16 give 3 per column, a width of 87, room of 84 and a height
    // of 28.
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int buttonWidth = (Width() - 10) / FColumns;
    const int room = Height() - textHeight - 5;
    const int buttonHeight = room / perColumn;
    // Half of the leftover rows from the division is added above the first button. In the example
    // above the remainder is 0, so the top margin is 17.
    const int topMargin = textHeight + 1 + (room % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        FButtons[size_t(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                       (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                                       buttonHeight);
}

void TCustomRadioGroup::SetBounds(int left, int top, int width, int height) {
    // The old size is read before the base call changes it. A pure move leaves the buttons where
    // they are.
    bool resized = width != Width() || height != Height();
    TGroupBox::SetBounds(left, top, width, height);
    if (resized) ArrangeButtons();
}

void TCustomRadioGroup::Loaded() {
    TGroupBox::Loaded();
    FItemIndex = std::clamp(FItemIndex, -1, FItems->Count() - 1);
    UpdateButtons();
}

void TCustomRadioGroup::FontChanged() {
    TGroupBox::FontChanged();
    ArrangeButtons();
}

void TCustomRadioGroup::EnabledChanged() {
    TGroupBox::EnabledChanged();
    for (TRadioButton* b : FButtons)
        b->SetEnabled(Enabled());
}

// ---- Timer ---------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TTimer, TComponent)
c.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled);
c.Int("Interval", &TTimer::Interval, &TTimer::SetInterval);
c.Event("OnTimer", &TTimer::FOnTimer);
RTL_END_CLASS

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

void TTimer::Timer() {
    // OnTimer is raised only while Enabled and Interval is positive, so an interval of 0 does
    // nothing even when enabled.
    if (FEnabled && FInterval > 0) FOnTimer(this);
}

} // namespace vcl
