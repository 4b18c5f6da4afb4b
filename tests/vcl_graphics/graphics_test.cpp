/*
 * Exercises the graphics layer without a screen: colour and cursor identifiers, font size and
 * height, bitmaps with scan lines, transparency and masks, canvas raster operations, shapes and
 * text, image lists, and a glyph library opened with dlopen. Most tests build a bitmap of one
 * colour with Filled, draw on it, and then check single pixels or count pixels of a colour with
 * Count, so each expectation is a number that follows from the geometry. Text needs the offscreen
 * QGuiApplication, which is registered at namespace scope before any test runs. The glyph fixture
 * binds GetMaxBmpID and LoadBmp from the built module in SetUp and unloads it in TearDown.
 */
#include "platform/vcl/Graphics.h"

#include "suite/rvres/RvRes.h"
#include "tests/support/TestSupport.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/GuiEnvironment.h"

#include <dlfcn.h>
#include <utility>

using namespace vcl;

namespace {

// Text needs Qt's fonts, which need a GUI application (offscreen in tests).
[[maybe_unused]] auto* const gGui =
    testing_support::AddGuiEnvironment<QGuiApplication>("test_vcl_graphics");

// A 24-bit bitmap filled with one colour.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor c) {
    // SetSize comes before the fill so that FillRect covers the whole w × h area; the brush keeps
    // colour c afterwards, so callers that fill again set their own colour first.
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// Walks every pixel through Canvas()->Pixel and adds each bool comparison as 0 or 1, so the result
// runs from 0 to width × height, e.g. 15 for a fresh white 5 × 3 bitmap.
int Count(const TBitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            n += b.Canvas()->Pixel(x, y) == c;
    return n;
}

} // namespace

// Each case is parsed with StringToColor and turned back with ColorToString. Identifiers match in
// any case, '$' starts hex, and plain decimal is the TColor value itself, so "255" is the low red
// byte, i.e. clRed. "-16777201" wraps to 4294967296 − 16777201 = 0xFF00000F, which has no name and
// comes back as $FF00000F. A value that has a name always comes back as that name, so $00FF00FF
// returns as clFuchsia.
TEST(Colors, IdentifiersAndText) {
    struct Case {
        const char* text;
        TColor value;
        const char* back;
    } cases[] = {
        {"clRed", clRed, "clRed"},
        {"CLBTNFACE", TColor(0x8000000F), "clBtnFace"},
        {"clCaptionText", TColor(0x80000009), "clCaptionText"},
        {"clInfoBk", TColor(0x80000018), "clInfoBk"},
        {"clMoneyGreen", 0xC0DCC0, "clMoneyGreen"},
        {"clNone", 0x1FFFFFFF, "clNone"},
        {"$00FF00FF", 0xFF00FF, "clFuchsia"},
        {"$00123456", 0x123456, "$00123456"},
        {"$8000000F", clBtnFace, "clBtnFace"},
        {"255", clRed, "clRed"},
        {"-16777201", TColor(0xFF00000F), "$FF00000F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(c.text), c.value);
        EXPECT_EQ(ColorToString(c.value), c.back);
    }
    // An unknown identifier fails, and so does a nine-digit hex value that cannot fit in 32 bits.
    EXPECT_THROW(StringToColor("clNoSuch"), rtl::EConvertError);
    EXPECT_THROW(StringToColor("$1FFFFFFFF"), rtl::EConvertError);
    // clLtGray is the same value as clSilver and has no name of its own.
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
}

TEST(Colors, SystemColoursMapToClassicPalette) {
    // System colours resolve to fixed RGB values, while an ordinary colour such as clTeal passes
    // through ColorToRGB unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
    EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x800000);
    EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFF);
    EXPECT_EQ(ColorToRGB(clTeal), clTeal);
    EXPECT_EQ(ColorToRGB(SysColor(200)), 0); // unknown index: black, as GetSysColor
}

TEST(Cursors, IdentifiersAndPropertyText) {
    struct Case {
        const char* name;
        TCursor value;
    } cases[] = {{"crDefault", 0},     {"crArrow", -2},    {"crHourGlass", -11},
                 {"crHandPoint", -21}, {"crSizeAll", -22}, {"crNone", -1}};
    for (const auto& c : cases) {
        // v starts at 99, which is not among the expected values, so a lookup that reported true
        // without writing v would fail the next check.
        TCursor v = 99;
        EXPECT_TRUE(IdentToCursor(c.name, v)) << c.name;
        EXPECT_EQ(v, c.value);
        std::string back;
        EXPECT_TRUE(CursorToIdent(c.value, back));
        EXPECT_EQ(back, c.name);
    }
    std::string s;
    // A value without a name makes CursorToIdent return false.
    EXPECT_FALSE(CursorToIdent(5, s));
    EXPECT_EQ(CursorTypeInfo()->Name, "TCursor");
    int64_t v = 0;
    // The registered type info matches the name in lower case too.
    EXPECT_TRUE(CursorTypeInfo()->IdentToInt("crhandpoint", v));
    EXPECT_EQ(v, crHandPoint);
}

TEST(Font, SizeAndHeightAt96Dpi) {
    TFont f;
    // A new font starts at size 8.
    EXPECT_EQ(f.GetSize(), 8);
    struct Case {
        int size, height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {1, -1}};
    // Every case fits height = −round(size × 96 / 72): 10 × 96 / 72 = 13.33 gives −13, 14 gives
    // 18.67 and −19, 1 gives 1.33 and −1; reading the size back returns the size that was set.
    for (const auto& c : cases) {
        f.SetSize(c.size);
        EXPECT_EQ(f.GetHeight(), c.height) << c.size;
        EXPECT_EQ(f.GetSize(), c.size);
    }
    f.SetHeight(16); // a cell height gives a negative size
    // A positive height goes the other way: 16 × 72 / 96 = 12, reported as size −12.
    EXPECT_EQ(f.GetSize(), -12);
}

TEST(Font, OnChangeAndPublishedProperties) {
    struct Counter : TObject {
        int n = 0;
        void Hit(TObject*) { ++n; }
    } counter;
    TFont f;
    // The counter's Hit method is bound as the font's OnChange handler, so each change event adds
    // one to counter.n.
    f.SetOnChange(rtl::MethodOf<&Counter::Hit>(&counter));
    f.SetName("宋体");
    f.SetName("宋体"); // unchanged: no event
    f.SetName("");     // ignored
    f.SetSize(9);
    f.SetColor(clRed);
    f.SetStyle({TFontStyle::fsBold});
    f.SetCharset(GB2312_CHARSET);
    // Five real changes fire OnChange: the first name, the size, colour, style and charset; the
    // repeated name and the empty name fire nothing.
    EXPECT_EQ(counter.n, 5);

    // By name, as form resources set them.
    rtl::SetPropText(&f, *rtl::GetPropInfo(&f, "Color"), "clBlue");
    // Color and Charset are written through their property text, so identifier names are accepted
    // the way a form file stores them.
    rtl::SetPropText(&f, *rtl::GetPropInfo(&f, "Charset"), "CHINESEBIG5_CHARSET");
    rtl::SetSetProp(&f, "Style", "[fsItalic,fsUnderline]");
    rtl::SetStrProp(&f, "Name", "Tahoma");
    rtl::SetOrdProp(&f, "Size", 12);
    EXPECT_EQ(f.GetColor(), clBlue);
    EXPECT_EQ(f.GetCharset(), CHINESEBIG5_CHARSET);
    EXPECT_EQ(f.GetStyle(), (TFontStyles{TFontStyle::fsItalic, TFontStyle::fsUnderline}));
    EXPECT_EQ(f.GetName(), "Tahoma");
    EXPECT_EQ(f.GetHeight(), -16);
    EXPECT_EQ(rtl::GetPropText(&f, *rtl::GetPropInfo(&f, "Color")), "clBlue");
    // Each of the five writes by name changed a value, so the count reaches 10; size 12 reads as
    // height −16 by the 96 DPI rule above.
    EXPECT_EQ(counter.n, 10);

    TFont g;
    // Assign copies name, height and style from another font.
    g.Assign(&f);
    EXPECT_EQ(g.GetName(), "Tahoma");
    EXPECT_EQ(g.GetHeight(), -16);
    EXPECT_EQ(g.GetStyle(), f.GetStyle());
    TBrush b;
    // A TBrush is not a font, so assigning from it throws instead of copying anything.
    EXPECT_THROW(g.Assign(&b), rtl::EConvertError);
}

TEST(Font, ChineseFacesResolveToAnInstalledCjkFont) {
    TFont f;
    // Song (Ming) names get the installed Song face, the Hei names the Hei face.
    const std::pair<const char*, const char*> faces[] = {{"宋体", "AR PL UMing CN"},
                                                         {"SimSun", "AR PL UMing CN"},
                                                         {"新細明體", "AR PL UMing TW"},
                                                         {"MingLiU", "AR PL UMing TW"},
                                                         {"黑体", "WenQuanYi Micro Hei"}};
    // Each face name is mapped to an installed face before Qt sees it, so the first family of the
    // QFont is the mapped name.
    for (const auto& [face, standIn] : faces) {
        f.SetName(face);
        EXPECT_EQ(f.ToQFont().families().front().toStdString(), standIn) << face;
    }
    f.SetName("宋体");
    // QFontInfo tells which family Qt actually resolved, which confirms the mapped face is
    // installed.
    EXPECT_EQ(QFontInfo(f.ToQFont()).family().toStdString(), "AR PL UMing CN");
    TBitmap b;
    b.SetSize(40, 20);
    // A CJK character is about as wide as it is high; a missing glyph would not be.
    int w = b.Canvas()->TextWidth("中文");
    // At the default size 8 (height −11) two such glyphs come to about 22 pixels, so 18 to 28
    // leaves room for metric differences between fonts.
    EXPECT_GE(w, 18);
    EXPECT_LE(w, 28);
}

TEST(Bitmap, ScanLinesAreBgrRows) {
    TBitmap b;
    b.SetSize(5, 3);
    // SetSize alone gives a 24-bit bitmap.
    EXPECT_EQ(b.GetPixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Count(b, clWhite), 15); // a new bitmap is white
    uint8_t* row = b.ScanLine(1);
    // A 24-bit scan line holds 3 bytes a pixel in blue, green, red order, so x = 2 starts at byte
    // 6; the TColor read back has red in its low byte (0x33) and blue in its high byte (0x11).
    row[3 * 2 + 0] = 0x11; // blue
    row[3 * 2 + 1] = 0x22; // green
    row[3 * 2 + 2] = 0x33; // red
    EXPECT_EQ(b.Canvas()->Pixel(2, 1), 0x112233);
    b.Canvas()->SetPixel(4, 2, RGB(1, 2, 3));
    const uint8_t* last = static_cast<const TBitmap&>(b).ScanLine(2);
    // RGB(1, 2, 3) at x = 4 starts at byte 12 and is stored reversed: blue 3, green 2, red 1.
    EXPECT_EQ(last[12], 3);
    EXPECT_EQ(last[13], 2);
    EXPECT_EQ(last[14], 1);
    // Rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes, so a line has at least 15,
    // the smallest such length being 16.
    EXPECT_GE(b.BytesPerLine(), 15);
    EXPECT_EQ(b.BytesPerLine() % 4, 0);
    // Rows run from 0 to height − 1; both 3 and −1 throw.
    EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
    TBitmap copy;
    copy.Assign(&b);
    b.ScanLine(0)[0] = 0; // the copy keeps its own pixels
    EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clWhite);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    // Pixel off the bitmap returns −1 instead of throwing.
    EXPECT_EQ(b.Canvas()->Pixel(5, 0), -1);

    // Growing keeps the old pixels; 32 bits keep them too, with four bytes a pixel.
    b.SetSize(6, 3);
    // After widening from 5 to 6 columns the old pixel stays at (2, 1) and the new column 5 is
    // white.
    EXPECT_EQ(b.Canvas()->Pixel(2, 1), 0x112233);
    EXPECT_EQ(b.Canvas()->Pixel(5, 1), clWhite);
    b.SetPixelFormat(TPixelFormat::pf32bit);
    // At 4 bytes a pixel, x = 2 starts at byte 8, which holds the blue 0x11.
    EXPECT_EQ(b.ScanLine(1)[8], 0x11);
    EXPECT_EQ(b.Canvas()->Pixel(2, 1), 0x112233);
    b.SetSize(0, 0);
    // A 0 × 0 size makes the bitmap Empty.
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, TransparentColourDefaultsToLowerLeftPixel) {
    // In tmAuto the transparent colour is read from the lower-left pixel, (0, 3) in a 4 × 4
    // bitmap. Setting a colour switches to tmFixed and reports it as RGB, so clBtnFace reads
    // 0xC0C0C0; going back to tmAuto reads the pixel again, and a monochrome bitmap reports white.
    auto b = Filled(4, 4, clRed);
    b->Canvas()->SetPixel(0, 3, clOlive);
    EXPECT_EQ(b->GetTransparentColor(), clOlive);
    EXPECT_EQ(b->GetTransparentMode(), TTransparentMode::tmAuto);
    b->SetTransparentColor(clBtnFace);
    EXPECT_EQ(b->GetTransparentMode(), TTransparentMode::tmFixed);
    EXPECT_EQ(b->GetTransparentColor(), 0xC0C0C0);
    b->SetTransparentMode(TTransparentMode::tmAuto);
    EXPECT_EQ(b->GetTransparentColor(), clOlive);
    b->SetMonochrome(true);
    EXPECT_EQ(b->GetTransparentColor(), clWhite);
}

TEST(Bitmap, MaskMarksTheTransparentColourWhite) {
    // The lower-left pixel is olive, so GetMask gives a monochrome mask with white for the 5 olive
    // pixels and black for the blue one. Mask(clBlue) instead converts b itself with blue as the
    // transparent colour: the blue pixel turns white and the other 5 black.
    auto b = Filled(3, 2, clOlive);
    b->Canvas()->SetPixel(1, 0, clBlue);
    TBitmap m;
    b->GetMask(m);
    EXPECT_TRUE(m.GetMonochrome());
    EXPECT_EQ(m.Canvas()->Pixel(1, 0), clBlack);
    EXPECT_EQ(Count(m, clWhite), 5);
    b->Mask(clBlue);
    EXPECT_EQ(b->Canvas()->Pixel(1, 0), clWhite);
    EXPECT_EQ(Count(*b, clBlack), 5);
    EXPECT_NE(b->MaskHandle(), 0u);
}

TEST(Bitmap, SaveAndLoadBmpAndPng) {
    testing_support::TempDir dir;
    auto b = Filled(7, 5, clTeal);
    b->Canvas()->SetPixel(6, 4, clYellow);
    // Each format is saved and loaded back, checking the width and two opposite corner pixels, so
    // a flip or a row shift would show.
    for (const char* name : {"a.bmp", "a.png"}) {
        b->SaveToFile(dir.File(name));
        TBitmap c;
        c.LoadFromFile(dir.File(name));
        EXPECT_EQ(c.GetWidth(), 7) << name;
        EXPECT_EQ(c.Canvas()->Pixel(6, 4), clYellow) << name;
        EXPECT_EQ(c.Canvas()->Pixel(0, 0), clTeal) << name;
    }
    testing_support::WriteFile(dir.File("bad.bmp"), "not an image");
    TBitmap c;
    // Contents that are no image and a file that does not exist both raise EInvalidGraphic; an
    // unknown resource name raises EResNotFound.
    EXPECT_THROW(c.LoadFromFile(dir.File("bad.bmp")), EInvalidGraphic);
    EXPECT_THROW(c.LoadFromFile(dir.File("missing.bmp")), EInvalidGraphic);
    EXPECT_THROW(c.LoadFromResourceName("NO_SUCH_BITMAP"), EResNotFound);
}

TEST(Canvas, RasterOperationsOnPixelValues) {
    struct Case {
        TCopyMode mode;
        uint32_t src, dst, expected;
    } cases[] = {
        {cmSrcCopy, 0x123456, 0xABCDEF, 0x123456},    {cmSrcAnd, 0xF0F0F0, 0x3C3C3C, 0x303030},
        {cmSrcPaint, 0xF00000, 0x00000F, 0xF0000F},   {cmSrcInvert, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
        {cmMergePaint, 0xFFFF00, 0x0000F0, 0x0000FF}, // (not S) or D
        {cmNotSrcCopy, 0x00FF00, 0x123456, 0xFF00FF}, {cmBlackness, 0x123456, 0x654321, 0x000000},
        {cmWhiteness, 0x123456, 0x654321, 0xFFFFFF},  {cmDstInvert, 0x123456, 0x0000FF, 0xFFFF00},
        {cmSrcErase, 0xFF00FF, 0xF0F0F0, 0x0F000F}, // S and not D
    };
    // Each case draws a 2 × 1 source at x = 1 of a 3 × 1 destination and compares (1, 0) with the
    // bitwise result over 24 bits, e.g. cmSrcAnd 0xF0F0F0 & 0x3C3C3C = 0x303030, cmSrcInvert
    // 0xFF00FF ^ 0x0F0F0F = 0xF00FF0, cmMergePaint ~0xFFFF00 | 0x0000F0 = 0x0000FF, cmSrcErase
    // 0xFF00FF & ~0xF0F0F0 = 0x0F000F. Column 0 is outside the drawn area and keeps the
    // destination colour.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        auto src = Filled(2, 1, TColor(c.src));
        auto dst = Filled(3, 1, TColor(c.dst));
        dst->Canvas()->CopyMode = c.mode;
        dst->Canvas()->Draw(1, 0, src.get());
        EXPECT_EQ(uint32_t(dst->Canvas()->Pixel(1, 0)), c.expected);
        EXPECT_EQ(uint32_t(dst->Canvas()->Pixel(0, 0)), c.dst); // outside: untouched
    }
    // The pattern/mask transfer used for embossing: brush where the source is white.
    EXPECT_EQ(ApplyRop3(0x00E20746, 0x00FF00, 0xFFFFFF, 0x0000FF), 0x00FF00u);
    EXPECT_EQ(ApplyRop3(0x00E20746, 0x00FF00, 0x000000, 0x0000FF), 0x0000FFu);
}

TEST(Canvas, CopyRectIntoMonochromeTakesBrushColourAsWhite) {
    auto src = Filled(2, 1, clOlive);
    src->Canvas()->SetPixel(1, 0, clNavy);
    src->Canvas()->Brush()->SetColor(clOlive);
    TBitmap mono;
    mono.SetMonochrome(true);
    mono.SetSize(2, 1);
    // Copying colour into monochrome maps pixels equal to the source canvas's brush colour (olive)
    // to white and every other colour (navy) to black.
    mono.Canvas()->CopyRect(Rect(0, 0, 2, 1), src->Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(mono.Canvas()->Pixel(0, 0), clWhite);
    EXPECT_EQ(mono.Canvas()->Pixel(1, 0), clBlack);
}

// The embossed disabled look: a monochrome mask transferred with a pattern raster operation.
TEST(Canvas, MaskTransferPaintsTheBrushWhereTheMaskIsWhite) {
    auto shape = Filled(4, 4, clOlive);
    shape->Canvas()->SetPixel(1, 1, clBlack);
    shape->Canvas()->SetPixel(2, 1, clBlack);
    TBitmap mask;
    mask.Assign(shape.get());
    // Mask(clBlack) turns the two black pixels white and the olive rest black, so the transfers
    // below touch only those two positions.
    mask.Mask(clBlack);
    EXPECT_EQ(Count(mask, clWhite), 2);
    auto face = Filled(4, 4, clBtnFace);
    TCanvas* c = face->Canvas();
    // The mask is drawn twice: at offset (1, 1) its white pixels (1, 1) and (2, 1) land on (2, 2)
    // and (3, 2) in the highlight colour, then at (0, 0) on (1, 1) and (2, 1) in the shadow
    // colour; the other 16 − 4 = 12 pixels keep the face colour.
    c->CopyMode = 0x00E20746;
    c->Brush()->SetColor(clBtnHighlight);
    c->Draw(1, 1, &mask);
    c->Brush()->SetColor(clBtnShadow);
    c->Draw(0, 0, &mask);
    EXPECT_EQ(c->Pixel(1, 1), 0x808080);
    EXPECT_EQ(c->Pixel(2, 1), 0x808080);
    EXPECT_EQ(c->Pixel(2, 2), 0xFFFFFF);
    EXPECT_EQ(c->Pixel(3, 2), 0xFFFFFF);
    EXPECT_EQ(Count(*face, 0xC0C0C0), 12);
}

TEST(Canvas, DrawLeavesOutTheTransparentColour) {
    auto glyph = Filled(3, 3, clOlive);
    glyph->Canvas()->SetPixel(1, 1, clRed);
    // With Transparent set and tmAuto the lower-left olive is left out, so only the red centre
    // lands at (2, 2) and 25 − 1 = 24 pixels stay blue; without it the 8 olive pixels are drawn as
    // well.
    glyph->SetTransparent(true);
    auto dst = Filled(5, 5, clBlue);
    dst->Canvas()->Draw(1, 1, glyph.get());
    EXPECT_EQ(dst->Canvas()->Pixel(2, 2), clRed);
    EXPECT_EQ(Count(*dst, clBlue), 24);
    glyph->SetTransparent(false);
    dst->Canvas()->Draw(1, 1, glyph.get());
    EXPECT_EQ(Count(*dst, clOlive), 8);
    // Stretched: each source pixel doubles.
    auto big = Filled(6, 6, clWhite);
    // A 3 × 3 glyph stretched to 6 × 6 makes each pixel a 2 × 2 block, so the red centre covers
    // columns and rows 2..3: 4 pixels.
    big->Canvas()->StretchDraw(Rect(0, 0, 6, 6), glyph.get());
    EXPECT_EQ(Count(*big, clRed), 4);
    EXPECT_EQ(big->Canvas()->Pixel(2, 3), clRed);
}

TEST(Canvas, BrushCopyReplacesTheColourWithTheBrush) {
    auto glyph = Filled(2, 2, clOlive);
    glyph->Canvas()->SetPixel(0, 0, clRed);
    auto dst = Filled(2, 2, clBlue);
    dst->Canvas()->Brush()->SetColor(clBtnFace);
    // BrushCopy replaces source pixels of the given colour (olive) with the destination brush, so
    // 3 of 4 pixels become 0xC0C0C0 and only red stays at (0, 0).
    dst->Canvas()->BrushCopy(Rect(0, 0, 2, 2), glyph.get(), Rect(0, 0, 2, 2), clOlive);
    EXPECT_EQ(dst->Canvas()->Pixel(0, 0), clRed);
    EXPECT_EQ(Count(*dst, 0xC0C0C0), 3);
    dst->Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
    auto dst2 = Filled(2, 2, clBlue);
    dst2->Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
    // With a clear brush the olive pixels draw nothing, so those 3 keep the destination's blue.
    dst2->Canvas()->BrushCopy(Rect(0, 0, 2, 2), glyph.get(), Rect(0, 0, 2, 2), clOlive);
    EXPECT_EQ(Count(*dst2, clBlue), 3);
}

TEST(Canvas, ShapesCoverGdiPixels) {
    auto b = Filled(10, 10, clWhite);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    c->Rectangle(1, 1, 5, 4); // 4 × 3, right and bottom excluded
    EXPECT_EQ(c->Pixel(1, 1), clBlack);
    EXPECT_EQ(c->Pixel(4, 3), clBlack);
    EXPECT_EQ(c->Pixel(2, 2), clRed);
    EXPECT_EQ(c->Pixel(5, 1), clWhite);
    EXPECT_EQ(c->Pixel(1, 4), clWhite);
    // A 4 × 3 outline has 4 × 3 − 2 × 1 = 10 border pixels; the 2 × 1 inside is red.
    EXPECT_EQ(Count(*b, clBlack), 10);

    c->MoveTo(0, 8);
    c->LineTo(5, 8); // end point left out
    EXPECT_EQ(c->Pixel(4, 8), clBlack);
    EXPECT_EQ(c->Pixel(5, 8), clWhite);
    // The pen ends at the end point even though that pixel is not drawn.
    EXPECT_EQ(c->PenPos, Point(5, 8));

    // XOR pen: a second line restores the pixels.
    c->Pen()->SetMode(TPenMode::pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(0, 9);
    // XOR with white inverts, so the white row turns black and the same line drawn again inverts
    // it back.
    c->LineTo(3, 9);
    EXPECT_EQ(c->Pixel(1, 9), clBlack);
    c->MoveTo(0, 9);
    c->LineTo(3, 9);
    EXPECT_EQ(c->Pixel(1, 9), clWhite);

    auto e = Filled(9, 9, clWhite);
    e->Canvas()->Brush()->SetColor(clBlue);
    e->Canvas()->Pen()->SetColor(clBlue);
    // Pen and brush are both blue, so outline and fill count alike: the centre and the top middle
    // are blue, the corner lies outside the ellipse.
    e->Canvas()->Ellipse(0, 0, 9, 9);
    EXPECT_EQ(e->Canvas()->Pixel(4, 4), clBlue);
    EXPECT_EQ(e->Canvas()->Pixel(0, 0), clWhite);
    EXPECT_EQ(e->Canvas()->Pixel(4, 0), clBlue);

    auto p = Filled(9, 9, clWhite);
    p->Canvas()->Brush()->SetColor(clGreen);
    // The long edge runs from (8, 0) to (0, 8): (2, 2) lies inside the triangle, (7, 7) beyond it.
    p->Canvas()->Polygon({{0, 0}, {8, 0}, {0, 8}});
    EXPECT_EQ(p->Canvas()->Pixel(2, 2), clGreen);
    EXPECT_EQ(p->Canvas()->Pixel(7, 7), clWhite);
}

TEST(Canvas, FocusRectIsUndoneByASecondCall) {
    auto b = Filled(8, 6, clBtnFace);
    b->Canvas()->DrawFocusRect(Rect(1, 1, 7, 5));
    // The bitmap has 8 × 6 = 48 pixels; more than 4 of them change under the frame, and drawing
    // the same rectangle again must restore all 48.
    int changed = 48 - Count(*b, 0xC0C0C0);
    EXPECT_GT(changed, 4);
    EXPECT_EQ(b->Canvas()->Pixel(3, 3), 0xC0C0C0); // inside untouched
    b->Canvas()->DrawFocusRect(Rect(1, 1, 7, 5));
    EXPECT_EQ(Count(*b, 0xC0C0C0), 48);
}

TEST(Canvas, TextAndDrawTextFlags) {
    auto b = Filled(80, 20, clWhite);
    TCanvas* c = b->Canvas();
    c->Font()->SetColor(clBlack);
    // A clear brush leaves the background white, so only the text's own pixels differ from white.
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    int w = c->TextWidth("File"), h = c->TextHeight("File");
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 8);
    EXPECT_EQ(c->TextExtent("File"), (TSize{w, h}));

    TRect r = Rect(0, 0, 0, 0);
    // DT_CALCRECT only measures, growing r from an empty rect to the text's size. The '&' marks
    // the next letter as accelerator and takes no room, so "&File" measures as "File"; with
    // DT_NOPREFIX the '&' is text and the width grows.
    DrawTextRect(*c, "&File", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, w); // the mark takes no room
    EXPECT_EQ(r.Bottom, h);
    r = Rect(0, 0, 0, 0);
    DrawTextRect(*c, "&File", r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(r.Right, w);

    // Right-aligned text lands at the right edge; nothing is drawn on the left.
    r = Rect(0, 0, 80, 20);
    DrawTextRect(*c, "&File", r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // Columns left of 80 − w − 1 count as left of the right-aligned text, where no dark pixel may
    // appear.
    int leftDark = 0, rightDark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            if (c->Pixel(x, y) != clWhite) (x < 80 - w - 1 ? leftDark : rightDark)++;
    EXPECT_EQ(leftDark, 0);
    EXPECT_GT(rightDark, 10);
    // The accelerator underline: a dark run under the F at the right edge.
    int underlineRow = -1;
    // Scans rows from the bottom up within the last w columns and stops at the first row with at
    // least 3 black pixels; the expectation puts that row in the lower half of the 20-pixel box.
    for (int y = 19; y >= 0 && underlineRow < 0; --y) {
        int run = 0;
        for (int x = 80 - w; x < 80; ++x)
            run += c->Pixel(x, y) == clBlack;
        if (run >= 3) underlineRow = y;
    }
    EXPECT_GT(underlineRow, 10);

    // An opaque brush fills the text box.
    auto o = Filled(60, 20, clWhite);
    o->Canvas()->Brush()->SetColor(clYellow);
    // With a solid brush TextOut fills the text's box first, so its top-left corner (2, 2) is
    // yellow, and PenPos moves to the end of the text.
    o->Canvas()->TextOut(2, 2, "x");
    EXPECT_EQ(o->Canvas()->Pixel(2, 2), clYellow);
    EXPECT_EQ(o->Canvas()->PenPos.X, 2 + o->Canvas()->TextWidth("x"));
}

TEST(ImageList, AddDrawAndDisabledLook) {
    auto strip = Filled(32, 16, clOlive);
    strip->Canvas()->Brush()->SetColor(clBlack);
    strip->Canvas()->FillRect(Rect(4, 4, 12, 12));
    strip->Canvas()->Brush()->SetColor(clRed);
    strip->Canvas()->FillRect(Rect(16, 0, 20, 4));
    TImageList list;
    // AddMasked returns the index of the first image added; the 32-pixel strip becomes two images
    // 16 wide, as Count and GetWidth show.
    EXPECT_EQ(list.AddMasked(strip.get(), clOlive), 0);
    EXPECT_EQ(list.Count(), 2);

    auto dst = Filled(16, 16, clWhite);
    list.Draw(*dst->Canvas(), 0, 0, 1);
    // Image 1 holds the red block from columns 16..19 of the strip, so 4 × 4 = 16 red and 256 − 16
    // = 240 white, the olive around it left out.
    EXPECT_EQ(Count(*dst, clRed), 16);
    EXPECT_EQ(Count(*dst, clWhite), 240);

    auto dis = Filled(16, 16, clWhite);
    list.Draw(*dis->Canvas(), 0, 0, 0, false);
    // Disabled drawing turns the 8 × 8 black square at 4..11 into 64 shadow-grey pixels and leaves
    // no black.
    EXPECT_EQ(Count(*dis, 0x808080), 64);             // the square in shadow
    EXPECT_EQ(dis->Canvas()->Pixel(12, 12), clWhite); // highlight one pixel down-right
    EXPECT_EQ(Count(*dis, clBlack), 0);

    TBitmap one;
    // GetBitmap returns one image alone; its olive transparent area reads as white.
    list.GetBitmap(0, one);
    EXPECT_EQ(one.GetWidth(), 16);
    EXPECT_EQ(one.Canvas()->Pixel(5, 5), clBlack);
    EXPECT_EQ(one.Canvas()->Pixel(0, 0), clWhite);
    list.Draw(*dst->Canvas(), 0, 0, 7); // out of range: nothing
    // Valid indices are 0 and 1; unlike Draw, Delete throws for one past the end.
    EXPECT_THROW(list.Delete(2), EInvalidGraphicOperation);
}

namespace {

// The glyph library opened from the built module, as the plug-in binds it.
class GlyphLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every symbol at load, so a broken module fails here with dlerror's
        // text, and the ASSERTs end the test before any pointer is used.
        FHandle = dlopen(RVRES_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(FHandle, nullptr) << dlerror();
        FMax = reinterpret_cast<RvGetMaxBmpIDFn>(dlsym(FHandle, "GetMaxBmpID"));
        FLoad = reinterpret_cast<RvLoadBmpFn>(dlsym(FHandle, "LoadBmp"));
        ASSERT_NE(FMax, nullptr);
        ASSERT_NE(FLoad, nullptr);
    }
    void TearDown() override {
        // SetUp can fail before dlopen succeeds, so only a handle that was opened is closed.
        if (FHandle) dlclose(FHandle);
    }
    void* FHandle = nullptr;
    RvGetMaxBmpIDFn FMax = nullptr;
    RvLoadBmpFn FLoad = nullptr;
};

} // namespace

TEST_F(GlyphLibrary, NumberedGlyphsLoadIntoBitmaps) {
    // The library reports 78 as its highest glyph number.
    EXPECT_EQ(FMax(), 78);
    std::vector<std::vector<TColor>> seen;
    for (int id : {4, 8, 9, 39, 44, 47, 60, 78}) {
        SCOPED_TRACE(id);
        TBitmap b;
        ASSERT_TRUE(RvLoadInto(FLoad, b, id));
        EXPECT_EQ(b.GetHeight(), 16);
        EXPECT_EQ(b.GetWidth() % b.GetHeight(), 0);
        // Glyph 8 is one 16 × 16 image; the others are 32 wide, an enabled and a disabled image
        // side by side.
        EXPECT_EQ(b.GetWidth() / b.GetHeight(), id == 8 ? 1 : 2);
        // The loader makes olive the transparent colour.
        EXPECT_EQ(b.GetTransparentColor(), clOlive);
        std::vector<TColor> px;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                px.push_back(b.Canvas()->Pixel(x, y));
        // Only the first 16 × 16 image is compared: more than 5 non-olive pixels means something
        // was drawn, and each picture must differ from all loaded before it.
        EXPECT_GT(std::count_if(px.begin(), px.end(), [](TColor c) { return c != clOlive; }), 5);
        for (const auto& other : seen)
            EXPECT_NE(px, other); // every picture its own
        seen.push_back(px);
        if (b.GetWidth() == 32) { // the disabled image holds only greys and white
            for (int y = 0; y < 16; ++y)
                for (int x = 16; x < 32; ++x) {
                    TColor c = b.Canvas()->Pixel(x, y);
                    EXPECT_TRUE(c == clOlive || c == clGray || c == clWhite) << x << "," << y;
                }
        }
    }
}

TEST_F(GlyphLibrary, MissingNumbersAndBadSinksFail) {
    auto kept = Filled(3, 3, clRed);
    // 0 and −1 lie below the range, 79 and 1000 above the maximum of 78, and 5 is inside the range
    // with no glyph; each fails and leaves the 3 × 3 bitmap as it was.
    for (int id : {0, -1, 5, 79, 1000}) {
        EXPECT_FALSE(RvLoadInto(FLoad, *kept, id)) << id;
        EXPECT_EQ(kept->GetWidth(), 3); // untouched
    }
    // A null sink is refused.
    EXPECT_FALSE(FLoad(nullptr, 4));
    RvBitmapSink old{};
    old.StructSize = 8; // an older, smaller layout
    EXPECT_FALSE(FLoad(&old, 4));
    // A refused size stops the load before any row is handed over.
    RvBitmapSink refuse{};
    refuse.StructSize = sizeof refuse;
    // SetSize returning 0 refuses the size; PutRow fails the test if it is called at all, so the
    // load has to stop right there.
    refuse.SetSize = [](void*, int, int) { return 0; };
    refuse.PutRow = [](void*, int, const unsigned char*) { ADD_FAILURE() << "row after refusal"; };
    EXPECT_FALSE(FLoad(&refuse, 4));
}
