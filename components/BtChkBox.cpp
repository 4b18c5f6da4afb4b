/*
 * Draws a check box whose box is a bitmap picture, in three states, with the picture on the left
 * or the right of the caption. When the file loads, it registers three generated 19 × 14 pictures
 * under resource names, which the check box and the data grid then load by name. Each state has
 * its own glyph bitmap and a count of images laid side by side. Setting a glyph recomputes that
 * count, and Paint uses the second image while the control is disabled. A click, the space key and
 * an accelerator key all move the state on through Advance and SetState, which repaint only on a
 * real change.
 */
#include "components/BtChkBox.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>
#include <cstring>

namespace components {

namespace {

// Indexed by glyph index, which Paint takes from int(FState), so the order has to follow the state
// values.
const char* const kResource[3] = {"UNCHECKED", "CHECKED", "GRAYED"};

// The check-box pictures: a raised 13 × 13 box three pixels in from the left, on olive.
void PaintCheckBox(vcl::TBitmap& bmp, const char* const* inner) {
    // Fourteen rows of 19 letters plus a terminator. Row 13 stays all '.', so the box takes rows 0
    // to 12.
    char rows[14][20];
    for (int y = 0; y < 14; ++y) {
        std::memset(rows[y], '.', 19);
        rows[y][19] = 0;
    }
    // The order of the tests decides the corners: the outer bottom and right edge win, then the
    // top and left, then the inner bottom and right. Pixels 2 to 10 take the 9 × 9 mark, so (y, x)
    // = (2, 2) reads inner[0][0].
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            char c = 'S';
            if (y == 12 || x == 12)
                c = 'K';
            else if (y == 0 || x == 0)
                c = 'W';
            else if (y == 11 || x == 11)
                c = 'G';
            else if (y >= 2 && y <= 10 && x >= 2 && x <= 10 && inner)
                c = inner[y - 2][x - 2] == 'B' ? 'B' : 'S';
            // Offset 3 puts the box in columns 3 to 15, leaving columns 16 to 18 as background.
            rows[y][3 + x] = c;
        }
    const char* ptrs[14];
    for (int y = 0; y < 14; ++y)
        ptrs[y] = rows[y];
    // 19 × 14 is the size that SetGlyph divides width by height on, giving a count of 1.
    vcl::PaintLetterPicture(bmp, ptrs, 19, 14);
}

// Only 'B' letters are copied into the box; every other letter becomes the box fill.
const char* const kTick[9] = {
    ".........", //
    ".......B.", //
    "......BB.", //
    ".B...BBB.", //
    ".BB.BBB..", //
    ".BBBBB...", //
    "..BBB....", //
    "...B.....", //
    ".........", //
};

const char* const kQuestion[9] = {
    "...BBB...", //
    "..BB.BB..", //
    "......BB.", //
    ".....BB..", //
    "....BB...", //
    "....BB...", //
    ".........", //
    "....BB...", //
    "....BB...", //
};

// The pictures the check box and the data grid's check-box cells share.
[[maybe_unused]] const bool gPictures = [] {
    // CHECKED gets the tick, UNCHECKED no mark and GRAYED the question shape. The registrations
    // run when this file's statics are initialised.
    vcl::RegisterBitmapResource("CHECKED", [](vcl::TBitmap& b) { PaintCheckBox(b, kTick); });
    vcl::RegisterBitmapResource("UNCHECKED", [](vcl::TBitmap& b) { PaintCheckBox(b, nullptr); });
    vcl::RegisterBitmapResource("GRAYED", [](vcl::TBitmap& b) { PaintCheckBox(b, kQuestion); });
    return true;
}();

} // namespace

RTL_BEGIN_CLASS(TBitCheckBox, TCustomControl)
c.Enum("State", &TBitCheckBox::State, &TBitCheckBox::SetState, CheckBoxStateTypeInfo());
c.Bool("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked);
c.Bool("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed);
c.Enum("Alignment", &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment, AlignmentTypeInfo());
c.Obj("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph);
c.Obj("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph);
c.Obj("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph);
c.Int("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs, &TBitCheckBox::SetCheckedNumGlyphs);
c.Int("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs,
      &TBitCheckBox::SetUncheckedNumGlyphs);
c.Int("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs);
RTL_END_CLASS

TBitCheckBox::TBitCheckBox(TComponent* owner) : TCustomControl(owner) {
    // A default size of 97 × 17.
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    // Each glyph starts as the registered picture through SetGlyph(i, nullptr), which also sets
    // its image count: 19 / 14 gives 1.
    for (int i = 0; i < 3; ++i) {
        FGlyphs[i] = std::make_unique<TBitmap>();
        SetGlyph(i, nullptr);
    }
}

TBitCheckBox::~TBitCheckBox() = default;

// Setting an unchanged state does nothing, so there is no view-change notice and no repaint.
void TBitCheckBox::SetState(TCheckBoxState s) {
    if (s == FState) return;
    FState = s;
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

void TBitCheckBox::SetAlignment(TAlignment a) {
    // Only the two justifications are meaningful: the picture sits on one side.
    if (a == TAlignment::taCenter) a = TAlignment::taRightJustify;
    if (a == FAlignment) return;
    FAlignment = a;
    Invalidate();
}

// A null picture reloads the default for that index. A picture taller than it is wide, or with
// height 0, keeps the previous count.
void TBitCheckBox::SetGlyph(int index, TBitmap* b) {
    TBitmap& glyph = *FGlyphs[index];
    if (b)
        glyph.Assign(b);
    else
        glyph.LoadFromResourceName(kResource[index]);
    // Images sit side by side; the library's own are 19 x 14, so a two-image picture of them
    // is 38 x 14: the count is width div height, not only for exact multiples.
    const int w = glyph.GetWidth(), h = glyph.GetHeight();
    if (h > 0 && w >= h) SetNumGlyphs(index, w / h);
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(int index, int n) {
    // 0 becomes 1 and 3 becomes 2, so Paint never divides a width by zero.
    FNumGlyphs[index] = std::clamp(n, 1, 2);
    Invalidate();
}

void TBitCheckBox::Advance() {
    // The successor comes from NextCheckBoxState, given whether the grayed state is allowed.
    SetState(NextCheckBoxState(FState, FAllowGrayed));
}

// The state changes before the inherited Click runs, so whatever that call triggers sees the new
// state. Focus is taken last.
void TBitCheckBox::Click() {
    Advance();
    TCustomControl::Click();
    if (CanFocus()) SetFocus();
}

// The inherited handler runs first and may change key; only a space that is still there is
// consumed (set to 0) and turned into a click.
void TBitCheckBox::KeyPress(char32_t& key) {
    TCustomControl::KeyPress(key);
    if (key == U' ') {
        key = 0;
        Click();
    }
}

void TBitCheckBox::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CM_DIALOGCHAR:
        // The state advances only if focus actually arrived, and it goes through Advance, not
        // Click. Result 1 marks the message handled and skips the inherited handling.
        if (IsAccel(char32_t(message.WParam), Caption()) && CanFocus()) {
            SetFocus();
            if (Focused()) Advance();
            message.Result = 1;
            return;
        }
        break;
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

// Paint draws the focus rectangle only while the control is focused, so entering and leaving both
// repaint.
void TBitCheckBox::DoEnter() {
    TCustomControl::DoEnter();
    Invalidate();
}

void TBitCheckBox::DoExit() {
    TCustomControl::DoExit();
    Invalidate();
}

void TBitCheckBox::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect client{0, 0, ClientWidth(), ClientHeight()};
    canvas.Brush()->SetColor(TColor(uint32_t(Color())));
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.FillRect(client);

    // The index comes from the state value, so it is the same index kResource and SetGlyph use.
    const int index = int(FState);
    TBitmap& glyph = *FGlyphs[index];
    const int images = FNumGlyphs[index];
    const int w = glyph.GetWidth() / images;
    const bool right = FAlignment == TAlignment::taRightJustify;

    // The caption: its width without the "&" of an accelerator.
    const std::string& caption = Caption();
    int textWidth = canvas.TextWidth(caption);
    // Only the first '&' counts. "&Save" loses the width of one "&", while "A&&B" keeps its full
    // width.
    for (size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') textWidth -= canvas.TextWidth("&");
            break;
        }
    const int textHeight = canvas.TextHeight(caption);
    TRect r;
    // With right justification the picture sits at x 0 and the text starts at w + 4 (23 for a
    // 19-pixel image). Otherwise the text starts at 1 and the picture sits at the right.
    r.Left = right ? w + 4 : 1;
    r.Right = r.Left + textWidth;
    // The text rectangle is centred and raised by 2, and it is 3 pixels taller than the text. With
    // a client height of 17 and text height 13: top 0, bottom 16, then clipped to the client.
    r.Top = (client.Bottom - textHeight) / 2 - 2;
    r.Bottom = r.Top + textHeight + 3;
    r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, client.Right), r.Bottom = std::min(r.Bottom, client.Bottom);

    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    const unsigned flags = DT_SINGLELINE | DT_VCENTER;
    if (Enabled()) {
        TRect t = r;
        DrawTextRect(canvas, caption, t, flags);
    } else {
        // Disabled text is drawn twice: once in the highlight colour one pixel down and to the
        // right, then in gray at its own place.
        TRect shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        canvas.Font()->SetColor(clBtnHighlight);
        DrawTextRect(canvas, caption, shadow, flags);
        canvas.Font()->SetColor(clGrayText);
        TRect t = r;
        DrawTextRect(canvas, caption, t, flags);
    }
    if (Focused()) {
        // One pixel outside the text rectangle, clipped to the client.
        TRect f{std::max(r.Left - 1, 0), std::max(r.Top - 1, 0),
                std::min(r.Right + 1, client.Right), std::min(r.Bottom + 1, client.Bottom)};
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.DrawFocusRect(f);
    }

    if (w <= 0 || glyph.GetHeight() <= 0) return;
    const int x = right ? 0 : client.Right - w;
    const int y = (client.Bottom - glyph.GetHeight()) / 2;
    // The second image is used only when the control is disabled and the glyph holds two images.
    const int image = (!Enabled() && images == 2) ? 1 : 0;
    // The picture's transparent colour is left out: BrushCopy with a clear brush keeps what
    // is under those pixels.
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    canvas.BrushCopy(TRect{x, y, x + w, y + glyph.GetHeight()}, &glyph,
                     TRect{image * w, 0, image * w + w, glyph.GetHeight()},
                     glyph.GetTransparentColor());
}

} // namespace components
