// What the pickers share: the filter's folding of letters, typing into a search box on the
// user's behalf, moving in a list by keys, and the modal run of a picker's form.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <string>
#include <type_traits>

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

// The look every picker window shares: centred on the screen, a system menu only, key preview,
// 宋体 9 points, this client size.
inline void SetupPickerWindow(vcl::TForm& form, const char* name, const char* caption,
                              vcl::TFormBorderStyle style, int width, int height) {
    form.SetName(name);
    form.SetCaption(caption);
    form.SetPosition(vcl::TPosition::poScreenCenter);
    form.SetBorderStyle(style);
    form.SetBorderIcons({vcl::TBorderIcon::biSystemMenu});
    form.SetKeyPreview(true);
    form.Font()->SetName("宋体");
    form.Font()->SetSize(9);
    form.SetClientSize(width, height);
}

// A borderless band along one edge of the window (the search row, the button row).
inline vcl::TPanel* AddBand(vcl::TForm& form, const char* name, int height, vcl::TAlign align) {
    auto* band = vcl::Create<vcl::TPanel>(&form);
    band->SetName(name);
    band->SetParent(&form);
    band->SetCaption("");
    band->SetBevelOuter(vcl::TBevelCut::bvNone);
    band->SetHeight(height);
    band->SetAlign(align);
    return band;
}

// "查找(&F)" and its search box on the band, the box growing with the window.
inline void AddSearchBox(vcl::TForm& form, vcl::TPanel* band, const char* labelName,
                         const char* editName, int editWidth, vcl::TLabel*& label,
                         vcl::TEdit*& edit) {
    label = vcl::Create<vcl::TLabel>(&form);
    label->SetName(labelName);
    label->SetParent(band);
    label->SetCaption("查找(&F)");
    label->SetBounds(8, 10, 52, 14);
    edit = vcl::Create<vcl::TEdit>(&form);
    edit->SetName(editName);
    edit->SetParent(band);
    edit->SetBounds(62, 5, editWidth, 22);
    edit->SetAnchors(
        {vcl::TAnchorKind::akLeft, vcl::TAnchorKind::akTop, vcl::TAnchorKind::akRight});
    edit->SetTabStop(true);
    label->SetFocusControl(edit);
}

// "确定" (the default button) and "取消" (the cancel button, modal result Cancel) side by side
// on the panel from left, each width wide; anchored to the right edge when the window sizes.
inline void AddOkCancel(vcl::TForm& form, vcl::TWinControl* panel, vcl::TButton*& ok,
                        vcl::TButton*& cancel, int left, int top, int width, bool anchorRight) {
    ok = vcl::Create<vcl::TButton>(&form);
    cancel = vcl::Create<vcl::TButton>(&form);
    int x = left;
    for (vcl::TButton* b : {ok, cancel}) {
        const bool isOk = b == ok;
        b->SetName(isOk ? "btnOk" : "btnCancel");
        b->SetParent(panel);
        b->SetCaption(isOk ? "确定" : "取消");
        b->SetTabStop(true);
        b->SetBounds(x, top, width, 25);
        if (anchorRight) b->SetAnchors({vcl::TAnchorKind::akRight, vcl::TAnchorKind::akTop});
        x += width + 6;
    }
    ok->SetDefault(true);
    cancel->SetCancel(true);
    cancel->SetModalResult(vcl::mrCancel);
}

// The position a list key reaches from pos in a list of count rows (Up, Down, Page Up, Page
// Down, Home, End; page rows a page); false for any other key.
inline bool ListMove(uint16_t key, long pos, long page, long count, long& target) {
    switch (key) {
    case 0x26: // Up
        target = pos - 1;
        return true;
    case 0x28: // Down
        target = pos + 1;
        return true;
    case 0x21: // Page Up
        target = pos - page;
        return true;
    case 0x22: // Page Down
        target = pos + page;
        return true;
    case 0x24: // Home
        target = 0;
        return true;
    case 0x23: // End
        target = count - 1;
        return true;
    default:
        return false;
    }
}

// Creates the picker's form, lets setup fill it, runs it modally and frees it whatever
// happens; the form's answer when the user chose, else an empty one.
template <class Form, class Setup> auto RunPicker(Setup&& setup) {
    auto* form = vcl::Create<Form>(nullptr);
    std::decay_t<decltype(form->Answer())> answer{};
    try {
        setup(*form);
        if (form->ShowModal() == vcl::mrOk) answer = form->Answer();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    return answer;
}

} // namespace workcenter::detail
