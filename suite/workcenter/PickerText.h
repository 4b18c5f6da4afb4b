// Text helpers the pickers share: the filter's folding of letters, and typing into a search
// box on the user's behalf.
#pragma once

#include <cstdint>
#include <string>

namespace workcenter::detail {

// ASCII letters lowered; Chinese text stays as it is (it has no case).
inline std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

inline std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Removes the last UTF-8 character (Backspace).
inline void DropLastChar(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (uint8_t(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

// A character that types text (not a control character, not a lone surrogate).
inline bool IsTypedChar(char32_t key) {
    return key >= 0x20 && key != 0x7F && key <= 0x10FFFF && !(key >= 0xD800 && key <= 0xDFFF);
}

} // namespace workcenter::detail
