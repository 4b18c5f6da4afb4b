/*
 * Keeps a process-wide, mutex-guarded table that maps upper-cased names to functions that draw a
 * bitmap. Registering a name that is already present replaces its producer.
 * TBitmap::LoadFromResourceName looks a producer up, runs it on a fresh bitmap and copies the
 * result in. PaintLetterPicture builds such pictures from grids of letters.
 */
#include "platform/vcl/BitmapResources.h"

#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Raster.h"

#include <QImage>

#include <map>
#include <mutex>

namespace vcl {

using namespace raster;

// ---- Bitmap resources --------------------------------------------------------------------

namespace {} // namespace

// rows must hold h strings, each at least w characters long.
void PaintLetterPicture(TBitmap& bmp, const char* const* rows, int w, int h) {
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
    // clDefault puts the bitmap in automatic mode, so its transparent colour is read from the
    // bottom-left pixel.
    bmp.SetTransparentColor(clDefault);
    bmp.SetTransparent(true);
}

namespace {

struct ResourceTable {
    std::mutex Lock;
    std::map<std::string, std::function<void(TBitmap&)>> Producers;
};

// The table is a function-local static, so it is built on first use. This holds even when
// registration happens from another static initializer.
ResourceTable& Resources() {
    static ResourceTable table;
    return table;
}

// Only a to z are changed; other bytes are compared as they are.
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

// The producer is copied under the lock and run after the lock is released, so a producer may
// itself register or query resources. Drawing into a fresh bitmap first leaves this one unchanged
// if the producer throws.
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
