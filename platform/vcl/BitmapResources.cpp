#include "platform/vcl/BitmapResources.h"

#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Raster.h"

#include <QImage>

#include <cstring>
#include <map>
#include <mutex>

namespace vcl {

using namespace raster;

// ---- Bitmap resources --------------------------------------------------------------------

namespace {

// A picture as rows of letters; each letter a colour of the 16-colour VGA palette.
void PaintRows(TBitmap& bmp, const char* const* rows, int w, int h) {
    auto colorOf = [](char c) -> TColor {
        switch (c) {
        case 'K':
            return clBlack;
        case 'W':
            return clWhite;
        case 'S':
            return clSilver;
        case 'G':
            return clGray;
        case 'B':
            return clBlue;
        case 'N':
            return clNavy;
        default:
            return clOlive;
        }
    };
    bmp.SetPixelFormat(TPixelFormat::pf24bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            WritePx(bmp.Image(), x, y, colorOf(rows[y][x]));
    bmp.SetTransparentColor(clDefault);
    bmp.SetTransparent(true);
}

// The check-box pictures: a raised 13 × 13 box three pixels in from the left, on olive.
void PaintCheckBox(TBitmap& bmp, const char* const* inner) {
    char rows[14][20];
    for (int y = 0; y < 14; ++y) {
        std::memset(rows[y], '.', 19);
        rows[y][19] = 0;
    }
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
            rows[y][3 + x] = c;
        }
    const char* ptrs[14];
    for (int y = 0; y < 14; ++y)
        ptrs[y] = rows[y];
    PaintRows(bmp, ptrs, 19, 14);
}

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

struct ResourceTable {
    std::mutex Lock;
    std::map<std::string, std::function<void(TBitmap&)>> Producers;
    ResourceTable() {
        Producers["CHECKED"] = [](TBitmap& b) { PaintCheckBox(b, kTick); };
        Producers["UNCHECKED"] = [](TBitmap& b) { PaintCheckBox(b, nullptr); };
        Producers["GRAYED"] = [](TBitmap& b) { PaintCheckBox(b, kQuestion); };
    }
};

ResourceTable& Resources() {
    static ResourceTable table;
    return table;
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

} // namespace

void RegisterBitmapResource(const std::string& name, std::function<void(TBitmap&)> producer) {
    ResourceTable& t = Resources();
    std::lock_guard<std::mutex> g(t.Lock);
    t.Producers[UpperAscii(name)] = std::move(producer);
}

bool HasBitmapResource(const std::string& name) {
    ResourceTable& t = Resources();
    std::lock_guard<std::mutex> g(t.Lock);
    return t.Producers.count(UpperAscii(name)) != 0;
}

void TBitmap::LoadFromResourceName(uintptr_t /*instance*/, const std::string& name) {
    std::function<void(TBitmap&)> producer;
    {
        ResourceTable& t = Resources();
        std::lock_guard<std::mutex> g(t.Lock);
        auto it = t.Producers.find(UpperAscii(name));
        if (it == t.Producers.end()) throw EResNotFound("Resource " + name + " not found");
        producer = it->second;
    }
    TBitmap fresh;
    producer(fresh);
    Assign(&fresh);
}

} // namespace vcl
