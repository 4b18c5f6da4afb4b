/*
 * Keeps the window text as the mask's edit text and sends every change through TEditMask. Key
 * presses and Delete rewrite a copy of EditText, then Edited stores it normalized and sets
 * FModified. Text and SetText convert between value and edit text only while a mask is set, and
 * pass text through when none is. DoEnter records the text and clears FModified, Escape restores
 * that text, and DoExit calls ValidateEdit, which may refocus and throw. FReEnter lets that
 * refocus skip DoEnter's reset so the user's change survives.
 */
#include "platform/vcl/Mask.h"

#include "platform/vcl/Forms.h"

#include "platform/rtl/ClassBuilder.h"

namespace vcl {

namespace {

std::string EncodeChar(char32_t c) {
    std::string s;
    rtl::AppendUtf8(s, c);
    return s;
}

// Byte offset of character index n (UTF-8).
size_t ByteOf(const std::string& s, int n) {
    size_t i = 0;
    // Each step passes a lead byte and then any continuation bytes (10xxxxxx); an index past the
    // end stops at s.size(), e.g. for "aé" (3 bytes) ByteOf(s, 1) is 1 and ByteOf(s, 5) is 3.
    for (int k = 0; k < n && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

} // namespace

RTL_BEGIN_CLASS(TCustomMaskEdit, TCustomEdit)
c.Str("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
// Text is registered through the masked conversion, so streamed values are the mask's value, not
// the raw window text.
c.Str("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetText);
RTL_END_CLASS

RTL_BEGIN_CLASS(TMaskEdit, TCustomMaskEdit)
RTL_END_CLASS

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const std::string& mask) {
    // The same mask string changes nothing, so the current text is not reformatted.
    if (mask == FMask.EditMask()) return;
    TEditMask next(mask);
    // While loading, the mask is only installed and no text is carried over from the previous
    // mask.
    if (IsLoading()) {
        FMask = std::move(next);
        // A MaxLength of 0 means no limit (KeyPress checks MaxLength() > 0).
        SetMaxLength(FMask.IsMasked() ? FMask.MaxChars() : 0);
        return;
    }
    std::string edit;
    if (!next.IsMasked()) {
        edit = Text(); // the value stays what it was
    } else {
        // The characters of the input positions, in order, fill the new mask's positions.
        std::string raw;
        if (FMask.IsMasked()) {
            // Normalized first so the walk sees one character per mask position; p counts
            // characters while i counts bytes.
            std::string old = FMask.NormalizeEditText(EditText());
            std::vector<std::string> chars;
            for (size_t i = 0, p = 0; i < old.size(); ++p) {
                size_t n = ByteOf(old.substr(i), 1);
                if (FMask.IsInputPos(int(p))) {
                    std::string ch = old.substr(i, n);
                    // Literal positions are dropped and blanks become spaces, so only typed
                    // characters are carried.
                    raw += ch == FMask.Blank() ? std::string(" ") : ch;
                }
                i += n;
            }
            // Trims spaces at both ends, e.g. " 12 " becomes "12"; an all-blank text gives an
            // empty string.
            size_t a = raw.find_first_not_of(' '), b = raw.find_last_not_of(' ');
            raw = a == std::string::npos ? std::string() : raw.substr(a, b - a + 1);
        } else {
            raw = TControl::Text();
        }
        // A copy of the new mask with its second field forced to 0 reads raw as holding no
        // literals, so its characters fill the input positions in order.
        TEditMask plain(next.MaskPart() + ";0;" + next.Blank());
        edit = plain.TextToEditText(raw);
    }
    // The mask and MaxLength change before the text, so SetEditText normalizes against the new
    // mask.
    FMask = std::move(next);
    SetMaxLength(FMask.IsMasked() ? FMask.MaxChars() : 0);
    SetEditText(edit);
}

void TCustomMaskEdit::SetEditText(const std::string& editText) {
    TCustomEdit::SetText(FMask.IsMasked() ? FMask.NormalizeEditText(editText) : editText);
}

std::string TCustomMaskEdit::Text() const {
    return FMask.IsMasked() ? FMask.EditTextToText(EditText()) : EditText();
}

void TCustomMaskEdit::SetText(const std::string& text) {
    SetEditText(FMask.IsMasked() ? FMask.TextToEditText(text) : text);
}

void TCustomMaskEdit::ValidateEdit() {
    // Without a mask, or when the user changed nothing, there is nothing to check; text set by
    // code never raises here.
    if (!FMask.IsMasked() || !FModified) return;
    int pos = -1;
    if (FMask.Validate(EditText(), pos)) return;
    // The user is sent back to the fault, as the VCL does before raising.
    if (CanFocus() && !Focused()) {
        FReEnter = true; // entering again keeps the change and its undo text
        SetFocus();
        FReEnter = false;
    }
    // A negative pos means the mask reported no position, so the selection is left as it was.
    if (pos >= 0) {
        SetSelStart(pos);
        SetSelLength(0);
    }
    throw EDBEditError(SMaskEditErr, pos);
}

void TCustomMaskEdit::Edited(const std::string& editText, int cursor) {
    // The cursor is placed before the compare, so a key that leaves the text unchanged still moves
    // it; only a real change sets FModified.
    SetSelStart(cursor);
    SetSelLength(0);
    if (editText == EditText()) return;
    FModified = true;
    SetEditText(editText);
}

void TCustomMaskEdit::UserEditText(const std::string& editText) {
    if (ReadOnly()) return;
    // Without a mask the text goes to UserInput as given; with one it is normalized and kept at
    // the current selection start.
    if (!FMask.IsMasked()) {
        FModified = true;
        UserInput(editText);
        return;
    }
    Edited(FMask.NormalizeEditText(editText), SelStart());
}

void TCustomMaskEdit::KeyPress(char32_t& key) {
    TCustomEdit::KeyPress(key);
    // A key the base handler set to 0 is already consumed.
    if (key == 0) return;
    if (key == 27) {
        // Escape restores only when something changed since entering; otherwise the key passes on
        // unchanged.
        if (FModified) {
            SetEditText(FEnterText);
            FModified = false;
            key = 0;
        }
        return;
    }
    if (ReadOnly() || key == U'\r' || key == U'\t') return;
    if (key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF)) return; // no character
    int cursor = SelStart();
    int sel = SelLength();
    std::string text = EditText();
    if (!FMask.IsMasked()) {
        // A plain edit: insert at the cursor, replacing the selection.
        if (key == 8) {
            // Backspace without a selection becomes a one-character selection before the cursor,
            // e.g. cursor 3 removes character 2.
            if (sel == 0 && cursor > 0) --cursor, sel = 1;
            if (sel > 0)
                text.erase(ByteOf(text, cursor), ByteOf(text, cursor + sel) - ByteOf(text, cursor));
        } else if (key >= 32) {
            text.erase(ByteOf(text, cursor), ByteOf(text, cursor + sel) - ByteOf(text, cursor));
            text.insert(ByteOf(text, cursor), EncodeChar(key));
            ++cursor;
        } else {
            return;
        }
        key = 0;
        // The key is already consumed, so an over-long result is dropped without changing the
        // text.
        if (MaxLength() > 0 && MaskTextLength(text) > MaxLength()) return;
        FModified = FModified || text != EditText();
        SetSelStart(cursor);
        SetSelLength(0);
        SetText(text);
        return;
    }
    if (key == 8) {
        // The mask edits text and cursor in place; Edited then stores the result.
        FMask.Backspace(text, cursor, sel);
    } else if (key >= 32) {
        FMask.TypeChar(text, cursor, EncodeChar(key), sel);
    } else {
        return;
    }
    key = 0;
    Edited(text, cursor);
}

void TCustomMaskEdit::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    // Without a mask these keys keep the base edit's handling.
    if (key == 0 || !FMask.IsMasked()) return;
    int cursor = SelStart();
    if (key == VK_DELETE) {
        if (ReadOnly()) return;
        std::string text = EditText();
        FMask.Delete(text, cursor, SelLength());
        Edited(text, cursor);
        key = 0;
    } else if (key == VK_LEFT) {
        SetSelStart(FMask.PriorEditPos(cursor - 1));
        SetSelLength(0);
        key = 0;
    } else if (key == VK_RIGHT) {
        // Right looks from cursor + 1 and is clamped to MaxChars, so the cursor can rest after the
        // last position.
        int next = FMask.NextEditPos(cursor + 1);
        SetSelStart(next < FMask.MaxChars() ? next : FMask.MaxChars());
        SetSelLength(0);
        key = 0;
    }
}

void TCustomMaskEdit::DoEnter() {
    // A re-entry from ValidateEdit keeps FEnterText and FModified, so Escape still undoes to the
    // original text.
    if (FReEnter) {
        TCustomEdit::DoEnter();
        return;
    }
    FEnterText = EditText();
    FModified = false;
    // With a mask the cursor starts at the mask's first edit position.
    SetSelStart(FMask.IsMasked() ? FMask.NextEditPos(0) : 0);
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
    // A failed validation throws before the base exit runs.
    ValidateEdit();
    TCustomEdit::DoExit();
}

} // namespace vcl
