/*
 * Lays out and draws button glyphs and implements two glyph buttons, a speed button and a bit
 * button, plus a registry that maps a component's class to a function listing its glyph buttons.
 * TButtonGlyph owns one bitmap holding a strip of up to four equal images, one per button state.
 * Each button owns a TButtonGlyph, turns its change notice into a repaint, and passes it the
 * client rect, caption, layout, margin and spacing when painting. Speed buttons with the same
 * non-zero GroupIndex under one parent act as a radio group: UpdateExclusive raises the others
 * when one goes down.
 */
#include "platform/vcl/Buttons.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace vcl {

// Built on the first call and the same pointer returned afterwards; both buttons' Layout
// properties use it.
const rtl::TTypeInfo* ButtonLayoutTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo(
        "TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
    return t;
}

// The names are in the same order as the captions and results tables in TBitBtn::SetKind, which
// index by the kind's ordinal.
const rtl::TTypeInfo* BitBtnKindTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TBitBtnKind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo",
                                          "bkClose", "bkAbort", "bkRetry", "bkIgnore", "bkAll"});
    return t;
}

// ---- Glyphs --------------------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() : FGlyph(std::make_unique<TBitmap>()) {
    // Every change the bitmap reports goes through GlyphChanged, which recounts the images before
    // notifying the owner.
    FGlyph->SetOnChange(rtl::MethodOf<&TButtonGlyph::GlyphChanged>(this));
}

TButtonGlyph::~TButtonGlyph() {
    // Detached before the bitmap is destroyed, so it cannot call back into a glyph that is being
    // torn down.
    FGlyph->SetOnChange({});
}

void TButtonGlyph::GlyphChanged(TObject*) {
    // A strip of square-ish images tells its own count, as the VCL reads it.
    int w = FGlyph->GetWidth(), h = FGlyph->GetHeight();
    // Example: 64 × 16 gives 4 images; 80 × 16 gives 5, which is above 4 and so counts as one
    // image; 20 × 16 does not divide evenly and keeps the old count. A zero height also leaves the
    // count unchanged.
    if (h > 0 && w % h == 0) {
        int n = w / h;
        if (n > 4) n = 1;
        FNumGlyphs = std::clamp(n, 1, 4);
    }
    if (FOnChange) FOnChange();
}

// Out-of-range counts are clamped to 1…4; setting the current count again sends no notice.
void TButtonGlyph::SetNumGlyphs(int n) {
    n = std::clamp(n, 1, 4);
    if (n == FNumGlyphs) return;
    FNumGlyphs = n;
    if (FOnChange) FOnChange();
}

// Each image is one slice of the strip: 64 pixels wide with 4 images gives 16 × height. An empty
// bitmap gives 0 × 0, which DrawImage treats as nothing to draw.
TSize TButtonGlyph::ImageSize() const {
    if (FGlyph->Empty()) return {0, 0};
    return {FGlyph->GetWidth() / FNumGlyphs, FGlyph->GetHeight()};
}

// Returns positions in the canvas's coordinates. A margin or spacing of -1 means it is computed
// from the free space.
void TButtonGlyph::Layout(TCanvas& canvas, const TRect& client, const std::string& caption,
                          TButtonLayout layout, int margin, int spacing, TPoint& glyphPos,
                          TRect& textRect) const {
    const int cw = client.Width(), ch = client.Height();
    TSize text{0, 0};
    if (!caption.empty()) {
        TRect r{0, 0, cw, 0};
        // Measures the caption as a single line, starting from the client width.
        DrawTextRect(canvas, caption, r, DT_CALCRECT | DT_SINGLELINE);
        text = {r.Width(), r.Height()};
    }
    TSize glyph = ImageSize();
    const bool across =
        layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
    TPoint g, t;
    // The axis that is not used for the layout centres both items; the +1 rounds odd leftovers
    // toward the far side.
    if (across) {
        t.Y = (ch - text.cy + 1) / 2;
        g.Y = (ch - glyph.cy + 1) / 2;
    } else {
        g.X = (cw - glyph.cx + 1) / 2;
        t.X = (cw - text.cx + 1) / 2;
    }
    // With only a glyph or only a caption there is no gap between them.
    if (text.cx == 0 || glyph.cx == 0) spacing = 0;
    const int clientSize = across ? cw : ch;
    const int glyphSize = across ? glyph.cx : glyph.cy, textSize = across ? text.cx : text.cy;
    // Example with clientSize 71, glyph 16 and text 30: if both are -1, margin = spacing = (71 −
    // 46) / 3 = 8; with spacing 4, margin = (71 − 50 + 1) / 2 = 11; with margin 2, spacing = (71 −
    // 18 − 30) / 2 = 11.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (clientSize - (glyphSize + textSize)) / 3;
            spacing = margin;
        } else {
            margin = (clientSize - (glyphSize + spacing + textSize) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (clientSize - (margin + glyphSize) - textSize) / 2;
    }
    // The glyph sits margin pixels from its own edge and the text follows it after spacing. Right
    // and bottom mirror this from the far edge.
    switch (layout) {
    case TButtonLayout::blGlyphLeft:
        g.X = margin;
        t.X = g.X + glyph.cx + spacing;
        break;
    case TButtonLayout::blGlyphRight:
        g.X = cw - margin - glyph.cx;
        t.X = g.X - spacing - text.cx;
        break;
    case TButtonLayout::blGlyphTop:
        g.Y = margin;
        t.Y = g.Y + glyph.cy + spacing;
        break;
    case TButtonLayout::blGlyphBottom:
        g.Y = ch - margin - glyph.cy;
        t.Y = g.Y - spacing - text.cy;
        break;
    }
    // Adds the client origin, because all the offsets above are relative to the client.
    glyphPos = {client.Left + g.X, client.Top + g.Y};
    textRect = Bounds(client.Left + t.X, client.Top + t.Y, text.cx, text.cy);
}

// Cuts the strip into an image list, one slice per index, masked by the bitmap's transparent
// colour.
void TButtonGlyph::DrawImage(TCanvas& canvas, TPoint pos, TButtonState state) const {
    TSize size = ImageSize();
    if (size.cx == 0) return;
    TImageList images(size.cx, size.cy);
    images.AddMasked(FGlyph.get(), FGlyph->GetTransparentColor());
    // The state's ordinal picks the slice.
    int index = static_cast<int>(state);
    if (state == TButtonState::bsDisabled) {
        // Without an image of its own the disabled look is the up image embossed.
        if (FNumGlyphs > 1)
            images.Draw(canvas, pos.X, pos.Y, 1);
        else
            images.Draw(canvas, pos.X, pos.Y, 0, false);
        return;
    }
    // With fewer than three images a pressed button shows the up image. Any state whose ordinal is
    // at or beyond the image count also falls back to image 0.
    if (state == TButtonState::bsDown && FNumGlyphs < 3) index = 0;
    if (index >= FNumGlyphs) index = 0;
    images.Draw(canvas, pos.X, pos.Y, index);
}

// The glyph is drawn before the caption. The text uses a clear brush so the button face shows
// behind it. A disabled caption is drawn twice: once in the highlight colour shifted one pixel
// right and down, then in the shadow colour on top.
void TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const std::string& caption,
                        TButtonLayout layout, int margin, int spacing, TButtonState state) const {
    TPoint glyphPos;
    TRect textRect;
    Layout(canvas, client, caption, layout, margin, spacing, glyphPos, textRect);
    DrawImage(canvas, glyphPos, state);
    if (caption.empty()) return;
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    if (state == TButtonState::bsDisabled) {
        TRect shadow = textRect;
        OffsetRect(shadow, 1, 1);
        canvas.Font()->SetColor(clBtnHighlight);
        DrawTextRect(canvas, caption, shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        canvas.Font()->SetColor(clBtnShadow);
    }
    DrawTextRect(canvas, caption, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Puts back the solid brush so later fills on this canvas paint their background.
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}

// ---- Speed button --------------------------------------------------------------------------

RTL_BEGIN_CLASS(TSpeedButton, TGraphicControl)
c.Obj("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
c.Int("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs);
c.Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat);
c.Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex);
c.Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
c.Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp);
c.Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, ButtonLayoutTypeInfo());
c.Int("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing);
c.Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin);
c.Bool("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent);
RTL_END_CLASS

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    // Default size is 23 × 22. Any glyph change only repaints.
    SetBounds(0, 0, 23, 22);
    FGlyph.SetOnChange([this] { Invalidate(); });
}

TSpeedButton::~TSpeedButton() {
    // Detached before member destruction so a late glyph notice cannot reach this button.
    FGlyph.SetOnChange(nullptr);
}

// The glyph is copied into the button's own bitmap; null empties it by resizing to 0 × 0.
void TSpeedButton::SetGlyph(TBitmap* glyph) {
    if (glyph)
        FGlyph.Glyph()->Assign(glyph);
    else
        FGlyph.Glyph()->SetSize(0, 0);
}

void TSpeedButton::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    Invalidate();
}

// Leaving all groups forces the button up. For a non-zero group, UpdateExclusive shares AllowAllUp
// with the group and raises the others if this one is down.
void TSpeedButton::SetGroupIndex(int v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    if (v == 0) SetDown(false);
    UpdateExclusive();
}

// Outside a group a button is never down. A down button can be raised only when AllowAllUp is set
// or while loading, so clicking the down member of a radio group keeps it down.
void TSpeedButton::SetDown(bool v) {
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    if (FDown && !FAllowAllUp && !IsLoading()) return;
    FDown = v;
    if (v) {
        if (FState == TButtonState::bsUp) Invalidate();
        FState = TButtonState::bsExclusive;
        UpdateExclusive();
    } else {
        FState = TButtonState::bsUp;
    }
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

// Only sibling speed buttons, or subclasses of them, under the same parent and with the same
// GroupIndex are touched. Each takes this button's AllowAllUp, so the whole group shares one
// setting.
void TSpeedButton::UpdateExclusive() {
    TWinControl* parent = Parent();
    if (FGroupIndex == 0 || !parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->InheritsFrom(TSpeedButton::StaticClassInfo())) continue;
        auto* b = static_cast<TSpeedButton*>(c);
        if (b->FGroupIndex != FGroupIndex) continue;
        if (FDown && b->FDown) {
            b->FDown = false;
            b->FState = TButtonState::bsUp;
            b->ViewChanged(TViewChange::vcState);
            b->Invalidate();
        }
        b->FAllowAllUp = FAllowAllUp;
    }
}

void TSpeedButton::SetLayout(TButtonLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
    if (v == FSpacing) return;
    FSpacing = v;
    Invalidate();
}

void TSpeedButton::SetMargin(int v) {
    // Values below -1 are ignored; -1 asks Layout to compute the margin.
    if (v == FMargin || v < -1) return;
    FMargin = v;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Invalidate();
}

// Clearing FDragging means a release after disabling will not click.
void TSpeedButton::EnabledChanged() {
    TGraphicControl::EnabledChanged();
    if (!Enabled()) {
        FState = TButtonState::bsDisabled;
        FDragging = false;
    } else {
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    }
}

// An already-down button keeps its exclusive look while pressed. FDragging records that the coming
// release belongs to a press on this button.
void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !Enabled()) return;
    if (!FDown) {
        FState = TButtonState::bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FDragging || button != TMouseButton::mbLeft) return;
    FDragging = false;
    // Releasing inside the control counts as a click; releasing outside cancels the press.
    const bool doClick = x >= 0 && x < Width() && y >= 0 && y <= Height();
    // An ungrouped button springs back up. A grouped one toggles through SetDown, which may refuse
    // to raise it, so the state is read back from FDown afterwards.
    if (FGroupIndex == 0) {
        FState = TButtonState::bsUp;
        FMouseInControl = false;
        Invalidate();
    } else if (doClick) {
        SetDown(!FDown);
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
        Invalidate();
    } else {
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
        Invalidate();
    }
    if (doClick) Click();
}

// Only flat buttons draw a hover edge, so only they repaint on hover.
void TSpeedButton::MouseEnter() {
    if (FMouseInControl || !Enabled()) return;
    FMouseInControl = true;
    if (FFlat) Invalidate();
}

void TSpeedButton::MouseLeave() {
    if (!FMouseInControl) return;
    FMouseInControl = false;
    if (FFlat) Invalidate();
}

// A dialog character that matches the caption's accelerator clicks the button. Result 1 marks the
// message as handled, and it is not passed on.
void TSpeedButton::WndProc(TMessage& message) {
    if (message.Msg == CM_DIALOGCHAR && IsAccel(char32_t(message.WParam), Caption()) && Enabled() &&
        Showing()) {
        Click();
        message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(message);
}

// Uses the same insets as Paint, 1 pixel when flat and 2 otherwise, shifted by one pixel when
// down, so the positions match what is painted.
void TSpeedButton::GlyphLayout(TPoint& glyphPos, TRect& textRect) {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    TRect client{0, 0, Width(), Height()};
    InflateRect(client, FFlat ? -1 : -2, FFlat ? -1 : -2);
    if (FState == TButtonState::bsDown || FState == TButtonState::bsExclusive)
        OffsetRect(client, 1, 1);
    FGlyph.Layout(*canvas, client, Caption(), FLayout, FMargin, FSpacing, glyphPos, textRect);
}

namespace {

// A one-pixel border: top and left in one colour, bottom and right in the other.
void Edge(TCanvas& c, const TRect& r, TColor topLeft, TColor bottomRight) {
    // Example for r = 0,0,23,22: the first colour runs from (0,21) up to (0,0) and across to
    // (22,0). The second runs down to (22,21) and back to (0,21). The corner pixel is set directly
    // so it takes the second colour.
    c.Pen()->SetColor(topLeft);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen()->SetColor(bottomRight);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
    c.SetPixel(r.Right - 1, r.Bottom - 1, bottomRight);
}

} // namespace

// Keeps the state in step with Enabled on every paint. A button enabled again returns to exclusive
// if it is down in a group, otherwise up.
void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    if (!Enabled())
        FState = TButtonState::bsDisabled;
    else if (FState == TButtonState::bsDisabled)
        FState = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
    const bool down = FState == TButtonState::bsDown || FState == TButtonState::bsExclusive;
    TRect r{0, 0, Width(), Height()};
    canvas->Brush()->SetColor(TColor(uint32_t(Color())));
    canvas->FillRect(r);
    // A raised button gets two rings, outer and inner, with their colours swapped when down. A
    // flat button gets one ring, only when down or hovered while enabled.
    if (!FFlat) {
        Edge(*canvas, r, down ? cl3DDkShadow : clBtnHighlight,
             down ? clBtnHighlight : cl3DDkShadow);
        InflateRect(r, -1, -1);
        Edge(*canvas, r, down ? clBtnShadow : cl3DLight, down ? cl3DLight : clBtnShadow);
        InflateRect(r, -1, -1);
    } else {
        if (down || (FMouseInControl && FState != TButtonState::bsDisabled))
            Edge(*canvas, r, down ? clBtnShadow : clBtnHighlight,
                 down ? clBtnHighlight : clBtnShadow);
        InflateRect(r, -1, -1);
    }
    // A flat button under the mouse skips the pattern and shows the plain face inside its edge.
    if (FState == TButtonState::bsExclusive && (!FFlat || !FMouseInControl)) {
        // The checkered face of a button that stays down.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                canvas->SetPixel(x, y, ((x + y) & 1) ? clBtnHighlight : clBtnFace);
    }
    // Pressed contents shift one pixel right and down.
    if (down) OffsetRect(r, 1, 1);
    canvas->Font()->Assign(Font());
    FGlyph.Draw(*canvas, r, Caption(), FLayout, FMargin, FSpacing, FState);
}

// ---- Bit button ----------------------------------------------------------------------------

RTL_BEGIN_CLASS(TBitBtn, TButton)
c.Obj("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
c.Int("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs);
c.Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind, BitBtnKindTypeInfo());
c.Enum("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, ButtonLayoutTypeInfo());
c.Int("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing);
c.Int("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin);
RTL_END_CLASS

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
    // Default size is 75 × 25. A glyph change is reported as a view state change, then repainted.
    SetBounds(0, 0, 75, 25);
    FGlyph.SetOnChange([this] {
        ViewChanged(TViewChange::vcState);
        Invalidate();
    });
}

TBitBtn::~TBitBtn() {
    FGlyph.SetOnChange(nullptr);
}

// Copies the glyph, or empties it for null, in the same way as TSpeedButton::SetGlyph.
void TBitBtn::SetGlyph(TBitmap* glyph) {
    if (glyph)
        FGlyph.Glyph()->Assign(glyph);
    else
        FGlyph.Glyph()->SetSize(0, 0);
}

// Example: bkRetry has ordinal 8, so it gets "&Retry" and mrRetry. OK and Yes become the default
// button; Cancel and No become the cancel button. While loading, a non-empty stored caption is
// kept. bkCustom changes only the kind.
void TBitBtn::SetKind(TBitBtnKind v) {
    if (v == FKind) return;
    if (v != TBitBtnKind::bkCustom) {
        static const char* const captions[] = {"",       "OK",      "Cancel", "&Help",
                                               "&Yes",   "&No",     "&Close", "Abort",
                                               "&Retry", "&Ignore", "&All"};
        static const int results[] = {mrNone, mrOk,    mrCancel, mrNone,   mrYes, mrNo,
                                      mrNone, mrAbort, mrRetry,  mrIgnore, mrAll};
        SetDefault(v == TBitBtnKind::bkOK || v == TBitBtnKind::bkYes);
        SetCancel(v == TBitBtnKind::bkCancel || v == TBitBtnKind::bkNo);
        if (!IsLoading() || Caption().empty()) SetCaption(captions[int(v)]);
        SetModalResult(results[int(v)]);
    }
    FKind = v;
    ViewChanged(TViewChange::vcState);
}

void TBitBtn::SetLayout(TButtonLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    ViewChanged(TViewChange::vcState);
}

void TBitBtn::SetSpacing(int v) {
    if (v == FSpacing) return;
    FSpacing = v;
    ViewChanged(TViewChange::vcState);
}

void TBitBtn::SetMargin(int v) {
    // Values below -1 are ignored, as for the speed button.
    if (v == FMargin || v < -1) return;
    FMargin = v;
    ViewChanged(TViewChange::vcState);
}

// A Close button closes its parent form instead of clicking. Without a form it falls back to the
// normal click.
void TBitBtn::Click() {
    if (FKind == TBitBtnKind::bkClose)
        if (TCustomForm* form = GetParentForm()) {
            form->Close();
            return;
        }
    TButton::Click();
}

namespace {

// Maps class info to provider; the mutex guards every lookup and insertion.
struct GlyphProviders {
    std::mutex Lock;
    std::unordered_map<const TClassInfo*, TGlyphButtonsProvider> ByClass;
};

GlyphProviders& GlyphRegistry() {
    // Created on first use and never deleted, so it exists before gGlyphButtons registers and
    // stays usable through static destruction.
    static auto* r = new GlyphProviders;
    return *r;
}

// Runs during static initialisation. Each provider returns the component itself as its only glyph
// button.
[[maybe_unused]] const bool gGlyphButtons = [] {
    RegisterGlyphButtons(
        TSpeedButton::StaticClassInfo(),
        [](TComponent& c) -> std::vector<TControl*> { return {static_cast<TSpeedButton*>(&c)}; });
    RegisterGlyphButtons(TBitBtn::StaticClassInfo(), [](TComponent& c) -> std::vector<TControl*> {
        return {static_cast<TBitBtn*>(&c)};
    });
    return true;
}();

} // namespace

void RegisterGlyphButtons(const TClassInfo& cls, TGlyphButtonsProvider provider) {
    GlyphProviders& r = GlyphRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    // emplace keeps an existing entry, so a second registration for the same class is ignored.
    r.ByClass.emplace(&cls, std::move(provider));
}

// Walks from the component's own class up through its parents, and the nearest registered ancestor
// wins. For example, a TBitBtn subclass without its own entry uses TBitBtn's. The provider is
// copied out and called after the lock is released. An unregistered class gives an empty list.
std::vector<TControl*> GlyphButtonsOf(TComponent& component) {
    TGlyphButtonsProvider provider;
    {
        GlyphProviders& r = GlyphRegistry();
        std::lock_guard<std::mutex> g(r.Lock);
        for (const TClassInfo* c = component.ClassInfo(); c && !provider; c = c->Parent)
            if (auto it = r.ByClass.find(c); it != r.ByClass.end()) provider = it->second;
    }
    return provider ? provider(component) : std::vector<TControl*>{};
}

} // namespace vcl
