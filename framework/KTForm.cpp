/*
 * Gives every window form shared start-up and language behaviour. FormCreate walks the owned
 * components once: it clears input-method names, switches fonts when the interface code page is
 * "437", and turns single-image speed and bit buttons into two-image strips with a generated
 * disabled image. FormShow applies the language packages of the class chain through
 * LangController, with a flag that stops nested passes. The converter queries return "936" or 0
 * when KtConverter is null.
 */
#include "framework/KTForm.h"

#include "components/GSpdBtn.h"
#include "components/KtrEdit.h"
#include "services/AlertLog.h"
#include "services/CompProps.h"

#include "platform/vcl/Buttons.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// ---- Buttons with a single image ------------------------------------------------------------

namespace {

// A single image becomes a strip of two: normal and disabled.
template <class B> void AddDisabledImage(B* button) {
    // Only a button still holding one non-empty image is changed, and it then reports two, so a
    // second pass over the same button leaves it alone.
    if (button && button->NumGlyphs() == 1 && button->Glyph() && !button->Glyph()->Empty()) {
        AddDisabledGlyph(button->Glyph());
        button->SetNumGlyphs(2);
    }
}

void GiveDisabledImages(vcl::TComponent* c) {
    // Each glyph button is cast only after InheritsFrom confirms its class; controls of any other
    // class are passed over.
    for (vcl::TControl* b : vcl::GlyphButtonsOf(*c)) {
        if (!b) continue;
        if (b->InheritsFrom(vcl::TSpeedButton::StaticClassInfo()))
            AddDisabledImage(static_cast<vcl::TSpeedButton*>(b));
        else if (b->InheritsFrom(vcl::TBitBtn::StaticClassInfo()))
            AddDisabledImage(static_cast<vcl::TBitBtn*>(b));
    }
}

} // namespace

// ---- Disabled images ------------------------------------------------------------------------

namespace {

// The fields run blue, green, red to match the byte order At and Put use in a 24-bit scan line.
struct Rgb {
    uint8_t B, G, R;
    bool operator==(const Rgb&) const = default;
};

Rgb RgbOf(vcl::TColor color) {
    const uint32_t c = uint32_t(vcl::ColorToRGB(color));
    // The resolved colour keeps red in the low byte and blue in bits 16 to 23, so it is split in
    // reverse into the B, G, R fields.
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// Pixel x starts at byte 3x; there is no bounds check, so callers keep x within the row.
Rgb At(const uint8_t* row, int x) {
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

void Put(uint8_t* row, int x, Rgb c) {
    row[3 * x] = c.B;
    row[3 * x + 1] = c.G;
    row[3 * x + 2] = c.R;
}

} // namespace

std::unique_ptr<vcl::TBitmap> CreateDisabledGlyph(vcl::TBitmap* bitmap) {
    auto m = std::make_unique<vcl::TBitmap>();
    if (!bitmap) return m;
    // The caller's bitmap is converted to 24 bits in place, so its pixel format changes even if
    // nothing else does.
    bitmap->SetPixelFormat(vcl::TPixelFormat::pf24bit);
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    m->SetPixelFormat(vcl::TPixelFormat::pf24bit);
    m->SetSize(w, h);
    // A zero-sized source still yields a bitmap of that size, with no pixels written.
    if (w <= 0 || h <= 0) return m;
    const Rgb t = RgbOf(bitmap->GetTransparentColor());

    // The mask is kept apart from the image, so that a black transparent colour still works.
    std::vector<uint8_t> marked(size_t(w) * size_t(h), 0);
    const vcl::TBitmap* src = bitmap;
    for (int y = 0; y < h; ++y) {
        // Rows are clamped at the borders, so the top and bottom rows compare with themselves and
        // the image edge never counts as transparency.
        const uint8_t* above = src->ScanLine(std::max(y - 1, 0));
        const uint8_t* row = src->ScanLine(y);
        const uint8_t* below = src->ScanLine(std::min(y + 1, h - 1));
        for (int x = 0; x < w; ++x) {
            const Rgb p = At(row, x);
            if (p == t) continue;
            // A pixel is dark when its channel sum is below 384: (100,100,100) sums to 300 and is
            // marked, while (200,200,0) sums to 400 and is not.
            const bool dark = int(p.R) + int(p.G) + int(p.B) < 384;
            // Edge means one of the four direct neighbours has the transparent colour.
            const bool edge = At(above, x) == t || At(below, x) == t ||
                              At(row, std::max(x - 1, 0)) == t ||
                              At(row, std::min(x + 1, w - 1)) == t;
            if (dark || edge) marked[size_t(y) * size_t(w) + size_t(x)] = 1;
        }
    }

    // The button face, the silhouette in the highlight colour one pixel down and right, then in
    // the shadow colour in place: what the mask transfers with the brush would paint.
    const Rgb face = RgbOf(vcl::clBtnFace), light = RgbOf(vcl::clBtnHighlight),
              shadow = RgbOf(vcl::clBtnShadow);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = m->ScanLine(y);
        for (int x = 0; x < w; ++x)
            Put(row, x, face);
    }
    // The bounds keep the shifted pixel inside the image, so marks in the last row or column get
    // no highlight: in a 16 × 16 image, a mark at y = 15 is drawn only in shadow.
    for (int y = 0; y + 1 < h; ++y) {
        uint8_t* row = m->ScanLine(y + 1);
        for (int x = 0; x + 1 < w; ++x)
            if (marked[size_t(y) * size_t(w) + size_t(x)]) Put(row, x + 1, light);
    }
    // The shadow is drawn last, so it covers the highlight wherever the two overlap, and the
    // highlight shows only where the shifted mask falls on an unmarked pixel.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = m->ScanLine(y);
        for (int x = 0; x < w; ++x)
            if (marked[size_t(y) * size_t(w) + size_t(x)]) Put(row, x, shadow);
    }
    return m;
}

void AddDisabledGlyph(vcl::TBitmap* bitmap) {
    if (!bitmap) return;
    // The disabled image is built before the resize, while the bitmap still holds only the
    // original image; this call also converts it to 24 bits.
    std::unique_ptr<vcl::TBitmap> d = CreateDisabledGlyph(bitmap);
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return;
    vcl::TBitmap copy;
    // The copy keeps the original rows so they can be written back after the bitmap is resized.
    copy.Assign(bitmap);
    copy.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    const vcl::TColor t = bitmap->GetTransparentColor();
    bitmap->SetSize(2 * w, h);
    bitmap->Canvas()->Brush()->SetColor(t);
    bitmap->Canvas()->FillRect(vcl::TRect{0, 0, 2 * w, h});
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        std::memcpy(row, copy.ScanLine(y), size_t(w) * 3);
        // Both halves are 24-bit, so each row takes 3w bytes: for w = 16, bytes 0–47 are the
        // original and bytes 48–95 the disabled image.
        std::memcpy(row + size_t(w) * 3, d->ScanLine(y), size_t(w) * 3);
    }
}

// ---- The form -------------------------------------------------------------------------------

TKTForm::TKTForm(vcl::TComponent* owner) : vcl::TForm(owner) {}

void TKTForm::FormCreate(rtl::TObject*) {
    FConverted = false;
    // With no converter the code page falls back to "936", so fonts are left unchanged.
    const bool english = UICodePage() == "437";
    for (int i = 0; i < ComponentCount(); ++i) {
        vcl::TComponent* c = Components(i);
        // Input methods chosen at design time are never forced on the user.
        if (HasProperty(c, "ImeName")) SetStrProperty(c, "ImeName", "");
        if (english && HasProperty(c, "Font")) {
            SetPropertyPath(c, "Font.Charset", "134");
            SetPropertyPath(c, "Font.Name", "Tahoma");
        }
        GiveDisabledImages(c);
    }
}

void TKTForm::FormShow(rtl::TObject*) {
    ApplyLanguage(true);
}

// The flag is set even when KtConverter is null, so a converter assigned later will not convert
// this form through this method.
void TKTForm::ConvertFormTexts() {
    if (FConverted) return;
    if (KtConverter) KtConverter->ConvertForm(this, true);
    FConverted = true;
}

int TKTForm::MessageDialog(const std::string& Msg, vcl::TMsgDlgType DlgType,
                           vcl::TMsgDlgButtons Buttons) {
    // Without a converter no dialog is shown and 0 is returned.
    return KtConverter ? KtConverter->MessageDialog(Msg, DlgType, Buttons) : 0;
}

std::string TKTForm::SystemCodePage() const {
    return KtConverter ? KtConverter->SystemCodePage() : std::string("936");
}

std::string TKTForm::UICodePage() const {
    return KtConverter ? KtConverter->UICodePage() : std::string("936");
}

uint8_t TKTForm::UIConvertMode() const {
    return KtConverter ? KtConverter->UIConvertMode() : 0;
}

uint8_t TKTForm::DBConvertMode() const {
    return KtConverter ? KtConverter->DBConvertMode() : 0;
}

void TKTForm::ApplyLanguage(bool WithAncestors) {
    LoadLanguage(this, WithAncestors);
}

void TKTForm::LoadLanguage(vcl::TComponent* Target, bool WithAncestors) {
    LoadPackages(Target, WithAncestors, false);
}

void TKTForm::LoadOwnLanguage(vcl::TComponent* Target, bool WithAncestors) {
    LoadPackages(Target, WithAncestors, true);
}

// Class names are gathered from Target's class upward, stopping before TForm or TCustomForm, and
// also before TKTForm when ownOnly is set. For TMyForm : TBase : TKTForm, names holds TMyForm,
// TBase, TKTForm, and the packages are applied in reverse order.
void TKTForm::LoadPackages(vcl::TComponent* target, bool withAncestors, bool ownOnly) {
    if (!target || !LangController) return;
    std::vector<std::string> names;
    for (const rtl::TClassInfo* c = target->ClassInfo(); c; c = c->Parent) {
        if (c == &vcl::TForm::StaticClassInfo() || c == &vcl::TCustomForm::StaticClassInfo()) break;
        if (ownOnly && c == &TKTForm::StaticClassInfo()) break;
        names.push_back(c->Name);
        if (!withAncestors) break;
    }
    // A package can make a hidden form visible, and the show applies the packages again: that
    // nested pass would switch the controller to another package under the one being applied.
    if (FLoadingLanguage) return;
    FLoadingLanguage = true;
    // The guard clears the flag on every exit, including exceptions other than
    // LanguageControllerError, which propagate.
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FLoadingLanguage};
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        LangController->SetLangPackageName(*it);
        // Classes without a package file are skipped without notice; the controller keeps the last
        // name that was set.
        if (!win::FileExists(LangController->PackageFileName())) continue;
        // A damaged package must not keep the form from showing: it is skipped and logged.
        try {
            LangController->SetActive(true);
            LangController->ApplyTo(target);
        } catch (const LanguageControllerError& e) {
            WriteAlertLog("LangPackage", LangController->PackageFileName() + ": " + e.what(), "D");
            LangController->SetActive(false);
        }
    }
}

void TKTForm::GetLangText(const std::string& ClassName, const std::string& Name, std::string& Text,
                          bool ConvertDefault, const std::string& Default) {
    std::string def = Default;
    // The default is converted only when asked and a converter exists; otherwise it is used as
    // given.
    if (ConvertDefault && KtConverter) def = ole::VarToStr(KtConverter->ToUIText(def));
    // Without a controller the lookup uses the client design type.
    Text = LookupLangText(LangController ? LangController->DesignType() : TDesignType::dtClient,
                          ClassName, Name, def);
}
