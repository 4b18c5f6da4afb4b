// Disabled button images: which pixels form the silhouette, how it is embossed, and the strip
// of two images a single-image button ends with.
#include "framework/KTForm.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

constexpr TColor T = clPurple;               // the transparent colour (dark itself: 0x80 + 0x80)
constexpr TColor L = RGB(200, 200, 200);     // light
constexpr TColor D = RGB(100, 100, 100);     // dark
constexpr TColor Edge = RGB(128, 128, 128);  // 384: still light
constexpr TColor Below = RGB(128, 128, 127); // 383: dark

// A bitmap of rows of pixels, its transparent colour fixed to T.
std::unique_ptr<TBitmap> Image(const std::vector<std::vector<TColor>>& rows,
                               TPixelFormat format = TPixelFormat::pf24bit) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(format);
    b->SetSize(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            b->Canvas()->SetPixel(int(x), int(y), rows[y][x]);
    b->SetTransparentColor(T);
    return b;
}

// The embossed rendering of a marking ("#" marked, "." not): the shadow colour on marked
// pixels, the highlight colour one pixel down and right of them elsewhere, the face colour
// everywhere else.
std::vector<std::string> Rendering(const TBitmap& m) {
    std::vector<std::string> rows;
    for (int y = 0; y < m.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < m.GetWidth(); ++x) {
            const TColor c = m.Canvas()->Pixel(x, y);
            row += c == ColorToRGB(clBtnShadow)      ? '#'
                   : c == ColorToRGB(clBtnHighlight) ? '+'
                   : c == ColorToRGB(clBtnFace)      ? '.'
                                                     : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Emboss(const std::vector<std::string>& marks) {
    std::vector<std::string> out = marks;
    for (size_t y = 0; y < marks.size(); ++y)
        for (size_t x = 0; x < marks[y].size(); ++x)
            out[y][x] = marks[y][x] == '#'                             ? '#'
                        : y > 0 && x > 0 && marks[y - 1][x - 1] == '#' ? '+'
                                                                       : '.';
    return out;
}

TEST(DisabledGlyph, WhichPixelsFormTheSilhouette) {
    const struct {
        const char* Case;
        std::vector<std::vector<TColor>> Pixels;
        std::vector<std::string> Marks;
    } cases[] = {
        {"a pixel of the transparent colour is never marked, dark as it is",
         {{T, T, T}, {T, T, T}},
         {"...", "..."}},
        {"light pixels only where they touch the transparent colour on a side",
         {{L, L, L, L}, {L, L, L, L}, {L, L, L, L}, {L, L, L, T}},
         {"....", "....", "...#", "..#."}},
        {"a diagonal neighbour is no edge",
         {{L, L, L}, {L, L, L}, {L, L, T}},
         {"...", "..#", ".#."}},
        {"dark pixels always", {{D, D, D}, {D, D, D}, {D, D, D}}, {"###", "###", "###"}},
        {"384 is light, 383 dark",
         {{Edge, Below, Edge}, {Edge, Edge, Edge}, {Edge, Edge, Edge}},
         {".#.", "...", "..."}},
        {"a border pixel is its own neighbour", {{L, L}, {L, L}}, {"..", ".."}},
        {"1 x 1 light", {{L}}, {"."}},
        {"1 x 1 dark", {{D}}, {"#"}},
        {"1 x 1 transparent", {{T}}, {"."}},
    };
    for (const auto& c : cases) {
        auto b = Image(c.Pixels);
        std::unique_ptr<TBitmap> m = CreateDisabledGlyph(b.get());
        ASSERT_EQ(m->GetWidth(), b->GetWidth()) << c.Case;
        ASSERT_EQ(m->GetHeight(), b->GetHeight()) << c.Case;
        EXPECT_EQ(m->GetPixelFormat(), TPixelFormat::pf24bit) << c.Case;
        EXPECT_EQ(Rendering(*m), Emboss(c.Marks)) << c.Case;
    }
}

TEST(DisabledGlyph, TheSourceBecomes24BitAndAnyTransparentColourWorks) {
    // A 32-bit source, and black as the transparent colour: black pixels stay unmarked while
    // the grey ones beside them form the edge.
    auto b = Image({{L, L, L}, {L, clBlack, L}, {L, L, L}}, TPixelFormat::pf32bit);
    b->SetTransparentColor(clBlack);
    std::unique_ptr<TBitmap> m = CreateDisabledGlyph(b.get());
    EXPECT_EQ(b->GetPixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Rendering(*m), Emboss({".#.", "#.#", ".#."}));
    // Without a fixed colour the lower-left pixel is the transparent one.
    auto a = Image({{L, D}, {T, L}});
    a->SetTransparentColor(clDefault);
    EXPECT_EQ(Rendering(*CreateDisabledGlyph(a.get())), Emboss({"##", ".#"}));
    EXPECT_EQ(CreateDisabledGlyph(nullptr)->GetWidth(), 0);
}

TEST(DisabledGlyph, AddingMakesAStripOfTheImageAndItsDisabledRendering) {
    const std::vector<std::vector<TColor>> pixels = {{T, D, T}, {L, L, L}, {T, L, T}};
    auto b = Image(pixels);
    std::unique_ptr<TBitmap> expected = CreateDisabledGlyph(Image(pixels).get());
    AddDisabledGlyph(b.get());
    ASSERT_EQ(b->GetWidth(), 6);
    ASSERT_EQ(b->GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(b->Canvas()->Pixel(x, y), pixels[size_t(y)][size_t(x)]) << x << "," << y;
            EXPECT_EQ(b->Canvas()->Pixel(x + 3, y), expected->Canvas()->Pixel(x, y))
                << x << "," << y;
        }
    AddDisabledGlyph(nullptr);
    TBitmap empty;
    AddDisabledGlyph(&empty);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
