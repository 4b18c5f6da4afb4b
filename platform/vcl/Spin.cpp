/*
 * A whole-number edit whose value lives only in its text. Value parses and clamps the text on each
 * read, and SetValue writes the clamped number back as text. The arrows and the up and down keys
 * step through Value and SetValue. KeyPress drops any character that IsValidChar refuses before
 * the edit sees it. The five properties are registered for streaming with their getters and
 * setters.
 */
#include "platform/vcl/Spin.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vcl {

RTL_BEGIN_CLASS(TSpinEdit, TCustomEdit)
c.Bool("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled);
c.Int("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement);
c.Int("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue);
c.Int("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue);
c.Int("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
RTL_END_CLASS

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    SetBounds(0, 0, 121, 22);
    // The text starts as "0", so Value reads 0 until the text changes.
    SetText("0");
}

// Equal limits, such as the default 0 and 0, mean no limit. With limits 1 to 10, 15 becomes 10 and
// -3 becomes 1.
int TSpinEdit::CheckValue(int v) const {
    if (FMaxValue != FMinValue) {
        if (v < FMinValue) return FMinValue;
        if (v > FMaxValue) return FMaxValue;
    }
    return v;
}

int TSpinEdit::Value() const {
    std::string t = rtl::Trim(Text());
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars takes no leading '+', so it is skipped here; " +7 " reads as 7 after the trim.
    if (b != e && *b == '+') ++b;
    int v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Out-of-range numbers, trailing characters ("12a"), an empty text and a lone "+" all fall
    // back to MinValue before the clamp.
    if (ec != std::errc() || p != e || b == e) v = FMinValue;
    return CheckValue(v);
}

void TSpinEdit::SetValue(int v) {
    SetText(std::to_string(CheckValue(v)));
}

void TSpinEdit::UpClick() {
    if (ReadOnly()) return;
    // Stepping past the largest number stays there rather than wrapping to the smallest.
    long long next = (long long)Value() + FIncrement;
    // The sum is taken in long long so INT32_MAX plus Increment cannot overflow; the clamp brings
    // it back into int range before SetValue applies MinValue and MaxValue.
    SetValue(int(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
}

void TSpinEdit::DownClick() {
    if (ReadOnly()) return;
    // Works like UpClick but subtracts; the clamp keeps the result at INT32_MIN instead of
    // wrapping.
    long long next = (long long)Value() - FIncrement;
    SetValue(int(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
}

bool TSpinEdit::IsValidChar(char32_t key) const {
    bool ok = (key >= U'0' && key <= U'9') || key == U'+' || key == U'-' || key == U'.' ||
              (key < 32 && key != U'\r');
    // With the editor disabled, every accepted printable character and backspace are refused, so
    // only control characters other than CR and backspace pass.
    if (!FEditorEnabled && ok && (key >= 32 || key == 8 || key == 127)) ok = false;
    return ok;
}

void TSpinEdit::KeyDown(uint16_t& key, TShiftState shift) {
    // The key goes on to OnKeyDown as well, as in the VCL.
    if (key == VK_UP)
        UpClick();
    else if (key == VK_DOWN)
        DownClick();
    // The base runs after the step, with the key unchanged.
    TCustomEdit::KeyDown(key, shift);
}

void TSpinEdit::KeyPress(char32_t& key) {
    // A refused key becomes 0 and never reaches the base KeyPress.
    if (!IsValidChar(key)) key = 0;
    if (key != 0) TCustomEdit::KeyPress(key);
}

} // namespace vcl
