/*
 * The standard controls: label, edit, button, check box, panel, memo, radio button, combo box and
 * list box, each registering its properties for streaming. Setters compare first, then call
 * ViewChanged, Invalidate or Realign as the change needs. While a form is read (IsLoading),
 * several setters store raw values and skip events; Loaded then settles what was read, as the
 * combo and list boxes do with ItemIndex. Text lengths count UTF-8 characters by their lead bytes.
 * The memo's FSettingText and the combo box's FSyncing keep their own text writes from feeding
 * back into their lists.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {

// Characters, not bytes, of a UTF-8 text: the edit's MaxLength counts what the user sees.
std::string CutToChars(const std::string& s, int maxChars) {
    // Counts lead bytes (bytes not of the form 10xxxxxx) and cuts before the one past maxChars.
    // For "hél…" with maxChars 2, h and é are counted, and the next lead byte at offset 3 gives
    // "hé". A maxChars of 0 cuts everything, and a text within the limit comes back whole.
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == maxChars)
            return s.substr(0, i);
    }
    return s;
}

// Counts characters in UTF-8 with the same lead-byte test.
int MaskTextLengthOf(const std::string& s) {
    int n = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

RTL_BEGIN_CLASS(TLabel, TGraphicControl)
c.Obj("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
c.Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize);
c.Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent);
RTL_END_CLASS

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}

void TLabel::AdjustBounds() {
    // Does nothing while loading or when AutoSize is off.
    if (!FAutoSize || IsLoading()) return;
    TCanvas* canvas = Canvas();
    // Measuring uses the canvas, so the canvas gets the label's font first.
    canvas->Font()->Assign(Font());
    TRect r{0, 0, 0, 0};
    // An empty caption is measured as a space, so the label keeps one line's height.
    std::string text = Caption().empty() ? " " : Caption();
    DrawTextRect(*canvas, text, r, DT_CALCRECT | DT_SINGLELINE);
    // Left and top stay put; only the size follows the measured text.
    SetBounds(Left(), Top(), r.Right - r.Left, r.Bottom - r.Top);
}

void TLabel::TextChanged() {
    // The base runs first, then the size follows the new text.
    TGraphicControl::TextChanged();
    AdjustBounds();
}

void TLabel::FontChanged() {
    // Likewise, the size is re-measured after a font change.
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r{0, 0, Width(), Height()};
    // A transparent label paints no background. The clear brush draws the text without a
    // background box.
    if (!FTransparent) canvas->FillRect(r);
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    if (!Enabled()) {
        // The VCL's disabled label: highlight one pixel down-right, then grey text.
        TRect shadow{1, 1, Width() + 1, Height() + 1};
        // The highlight copy goes first, one pixel down and right, so the grey text lands on top
        // of it.
        canvas->Font()->SetColor(clBtnHighlight);
        DrawTextRect(*canvas, Caption(), shadow, DT_LEFT);
        // The font colour set here stays on the canvas for the draw below.
        canvas->Font()->SetColor(clBtnShadow);
    }
    DrawTextRect(*canvas, Caption(), r, DT_LEFT);
}

void TLabel::WndProc(TMessage& message) {
    // An accelerator in the caption hands focus to FocusControl, and Result 1 marks the message
    // handled. Without a FocusControl, or when it cannot take focus, the base handles the message.
    if (message.Msg == CM_DIALOGCHAR && FFocusControl && Enabled() &&
        IsAccel(char32_t(message.WParam), Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(message);
}

void TLabel::SetFocusControl(TWinControl* c) {
    // Free notification moves from the old control to the new one, so Notification can drop the
    // pointer when the control goes away.
    if (c == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    // Clears the link when the focus control is removed.
    if (operation == TOperation::opRemove && component == FFocusControl) FFocusControl = nullptr;
}

RTL_BEGIN_CLASS(TCustomEdit, TWinControl)
c.Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
c.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
c.Str("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
c.Event("OnChange", &TCustomEdit::FOnChange);
RTL_END_CLASS

RTL_BEGIN_CLASS(TEdit, TCustomEdit)
RTL_END_CLASS

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // Edits are tab stops and use the window colour.
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 121, 21);
}

// SelLength counts characters rather than bytes, like MaxLength does.
void TCustomEdit::SelectAll() {
    FSelStart = 0;
    int n = 0;
    for (char ch : Text())
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    FSelLength = n;
}

void TCustomEdit::UserInput(const std::string& text) {
    // Typing is ignored when the edit is read-only. A MaxLength of 0 or below means no limit, and
    // a longer text is cut in characters.
    if (FReadOnly) return;
    SetText(FMaxLength > 0 ? CutToChars(text, FMaxLength) : text);
}

void TCustomEdit::TextChanged() {
    // The VCL tells of changes made by code too, but not while the form is being read.
    if (!IsLoading()) FOnChange(this);
}

RTL_BEGIN_ABSTRACT_CLASS(TButtonControl, TWinControl)
RTL_END_CLASS

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

RTL_BEGIN_CLASS(TButton, TButtonControl)
c.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult);
c.Bool("Default", &TButton::Default, &TButton::SetDefault);
c.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel);
RTL_END_CLASS

void TButton::Click() {
    // A nonzero ModalResult goes to the parent form before the base Click runs; with no parent
    // form, only the click happens.
    if (FModalResult != 0)
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::WndProc(TMessage& message) {
    // Enter clicks the focused button, else the default one; Escape the cancel button.
    if (message.Msg == CM_DIALOGKEY) {
        const bool enter = message.WParam == VK_RETURN, escape = message.WParam == VK_ESCAPE;
        // Enter needs the button to be Default or focused, and Escape needs it to be Cancel. In
        // both cases the button must be able to take focus, or the message goes on to the base.
        if (((enter && (FDefault || Focused())) || (escape && FCancel)) && CanFocus()) {
            Click();
            message.Result = 1;
            return;
        }
    }
    // The caption's accelerator focuses the button, then clicks it.
    if (message.Msg == CM_DIALOGCHAR && IsAccel(char32_t(message.WParam), Caption()) &&
        CanFocus()) {
        SetFocus();
        Click();
        message.Result = 1;
        return;
    }
    TButtonControl::WndProc(message);
}

void TButton::KeyPress(char32_t& key) {
    // The base runs first; if the key is still space or Enter afterwards, it is consumed and the
    // button clicks.
    TButtonControl::KeyPress(key);
    if (key == U' ' || key == U'\r') {
        key = 0;
        Click();
    }
}

const rtl::TTypeInfo* CheckBoxStateTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    return t;
}

RTL_BEGIN_CLASS(TCheckBox, TButtonControl)
c.Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked);
c.Enum("State", &TCheckBox::State, &TCheckBox::SetState, CheckBoxStateTypeInfo());
c.Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed);
RTL_END_CLASS

void TCheckBox::SetState(TCheckBoxState s) {
    // An unchanged state does nothing, so no click follows.
    if (s == FState) return;
    FState = s;
    Changed();
    ViewChanged(TViewChange::vcState);
    // Setting Checked from code clicks, as the VCL's check box does; not while reading.
    if (!IsLoading()) TButtonControl::Click();
}

// Gives the click cycle. Unchecked goes to grayed when AllowGrayed is set, otherwise to checked;
// checked goes to unchecked; grayed goes to checked.
TCheckBoxState NextCheckBoxState(TCheckBoxState state, bool allowGrayed) {
    switch (state) {
    case TCheckBoxState::cbUnchecked:
        return allowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked;
    case TCheckBoxState::cbChecked:
        return TCheckBoxState::cbUnchecked;
    case TCheckBoxState::cbGrayed:
        break;
    }
    // Grayed breaks out of the switch to here.
    return TCheckBoxState::cbChecked;
}

void TCheckBox::Toggle() {
    // SetState calls the base Click, so one toggle gives exactly one click.
    SetState(NextCheckBoxState(FState, FAllowGrayed));
}

void TCheckBox::WndProc(TMessage& message) {
    if (message.Msg == CM_DIALOGCHAR && IsAccel(char32_t(message.WParam), Caption()) &&
        CanFocus()) {
        SetFocus();
        // Toggles only if the focus really arrived.
        if (Focused()) Toggle();
        message.Result = 1;
        return;
    }
    TButtonControl::WndProc(message);
}

void TCheckBox::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    // Space toggles the box and is consumed.
    if (key == U' ') {
        key = 0;
        Toggle();
    }
}

const rtl::TTypeInfo* BevelCutTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return t;
}

RTL_BEGIN_CLASS(TCustomPanel, TWinControl)
c.Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, BevelCutTypeInfo());
c.Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, BevelCutTypeInfo());
c.Int("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth);
c.Int("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth);
RTL_END_CLASS

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    // Bevels change both the look and AlignClientRect's inset, so each bevel setter repaints and
    // realigns.
    if (v == FBevelOuter) return;
    FBevelOuter = v;
    ViewChanged(TViewChange::vcState);
    Realign();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == FBevelInner) return;
    FBevelInner = v;
    ViewChanged(TViewChange::vcState);
    Realign();
}

void TCustomPanel::SetBevelWidth(int v) {
    // Widths below 1 are raised to 1 before the comparison.
    v = std::max(1, v);
    if (v == FBevelWidth) return;
    FBevelWidth = v;
    ViewChanged(TViewChange::vcState);
    Realign();
}

void TCustomPanel::SetBorderWidth(int v) {
    // Clamped to 0 to 32767. The border only moves children, so no repaint is requested.
    v = std::clamp(v, 0, 32767);
    if (v == FBorderWidth) return;
    FBorderWidth = v;
    Realign();
}

// The inset is the border plus one bevel width for each bevel drawn, capped at half the client
// size so the rectangle shrinks to its centre instead of inverting. Border 2 and two bevels of
// width 1 on 100×50 give {4, 4, 96, 46}; an inset of 4 on 6×6 gives {3, 3, 3, 3}.
TRect TCustomPanel::AlignClientRect() {
    int inset = FBorderWidth;
    if (FBevelOuter != TBevelCut::bvNone) inset += FBevelWidth;
    if (FBevelInner != TBevelCut::bvNone) inset += FBevelWidth;
    const int w = ClientWidth(), h = ClientHeight();
    return {std::min(inset, w / 2), std::min(inset, h / 2), std::max(w - inset, w / 2),
            std::max(h - inset, h / 2)};
}
RTL_BEGIN_CLASS(TPanel, TCustomPanel)
RTL_END_CLASS
RTL_BEGIN_CLASS(TGroupBox, TWinControl)
RTL_END_CLASS

const rtl::TTypeInfo* AlignmentTypeInfo() {
    // Shared by status panels, memos and radio buttons.
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return t;
}

const rtl::TTypeInfo* ScrollStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return t;
}

// ---- Memo ----------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCustomMemo, TCustomEdit)
c.Obj("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
c.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap);
c.Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleTypeInfo());
c.Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns);
c.Bool("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs);
c.Enum("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, AlignmentTypeInfo());
RTL_END_CLASS

RTL_BEGIN_CLASS(TMemo, TCustomMemo)
RTL_END_CLASS

TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner), FLines(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 185, 89);
    // Any change of Lines rebuilds the memo's text through LinesChanged.
    FLines->SetOnChange(rtl::MethodOf<&TCustomMemo::LinesChanged>(this));
}

TCustomMemo::~TCustomMemo() {
    // Unhooked here because FLines, a member, is destroyed after this body; no callback into this
    // memo may remain.
    FLines->SetOnChange({});
}

void TCustomMemo::SetLines(TStrings* lines) {
    // Copies the lines; the memo keeps its own list.
    if (lines) FLines->Assign(*lines);
}

void TCustomMemo::LinesChanged(TObject*) {
    // The flag is set while SetText fills the lines, so the text is not rebuilt from them partway
    // through.
    if (FSettingText) return;
    std::string text = FLines->Text();
    // The window text has no line break after the last line.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    // For example, lines a and b joined as "a\r\nb\r\n" are written as "a\r\nb".
    TCustomEdit::SetText(text);
}

void TCustomMemo::SetText(const std::string& text) {
    FSettingText = true;
    try {
        // The lines are filled first with the guard raised. The guard is lowered on any exception
        // before it is rethrown, and the window text then gets the string as given.
        FLines->SetText(text);
    } catch (...) {
        FSettingText = false;
        throw;
    }
    FSettingText = false;
    TCustomEdit::SetText(text);
}

void TCustomMemo::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    ViewChanged(TViewChange::vcState);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
    if (v == FScrollBars) return;
    FScrollBars = v;
    ViewChanged(TViewChange::vcState);
}

void TCustomMemo::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    ViewChanged(TViewChange::vcState);
}

TPoint TCustomMemo::CaretPos() const {
    // SelStart counts characters, and each line break counts as two. With lines "ab" and "cde", 2
    // gives (2, 0), the end of the first line, and 4 gives (0, 1).
    const int sel = std::max(0, SelStart());
    int at = 0;
    for (int i = 0; i < FLines->Count(); ++i) {
        const int len = MaskTextLengthOf(FLines->Get(i));
        if (sel <= at + len) return {sel - at, i};
        // Adds the line's length plus the two break characters.
        at += len + 2;
    }
    // Past the last line break: the start of the empty line after it.
    return {std::max(0, sel - at), FLines->Count()};
}

void TCustomMemo::SetCaretPos(TPoint p) {
    int at = 0;
    // The line is clamped to the existing lines (0 when there are none) and the column to that
    // line's length. The selection is then collapsed at that point.
    const int last = std::max(0, FLines->Count() - 1);
    const int line = std::clamp(p.Y, 0, last);
    for (int i = 0; i < line; ++i)
        at += MaskTextLengthOf(FLines->Get(i)) + 2;
    int len = line < FLines->Count() ? MaskTextLengthOf(FLines->Get(line)) : 0;
    SetSelStart(at + std::clamp(p.X, 0, len));
    SetSelLength(0);
}

void TCustomMemo::KeyPress(char32_t& key) {
    TCustomEdit::KeyPress(key);
    // After the base runs, Enter and Tab are swallowed unless WantReturns or WantTabs allows them.
    if ((key == U'\r' && !FWantReturns) || (key == U'\t' && !FWantTabs)) key = 0;
}

// ---- Radio button --------------------------------------------------------------------------

RTL_BEGIN_CLASS(TRadioButton, TButtonControl)
c.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked);
c.Enum("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, AlignmentTypeInfo());
RTL_END_CLASS

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 113, 17);
    // Only the checked button of a group is a tab stop.
    SetTabStop(false);
}

void TRadioButton::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    // The tab stop follows Checked, so the group's tab stop moves to the checked button.
    SetTabStop(v);
    ViewChanged(TViewChange::vcState);
    Invalidate();
    // Unchecking ends here, which also keeps TurnSiblingsOff's calls from recursing.
    if (!v) return;
    TurnSiblingsOff(); // while reading too: of two checked in a resource the later wins
    if (IsLoading()) return;
    // Change and Click happen only outside loading.
    Changed();
    TButtonControl::Click();
}

void TRadioButton::TurnSiblingsOff() {
    // The group is every radio button with the same parent; without a parent, nothing is
    // unchecked.
    TWinControl* parent = Parent();
    if (!parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c != this && c->InheritsFrom(TRadioButton::StaticClassInfo()))
            static_cast<TRadioButton*>(c)->SetChecked(false);
    }
}

void TRadioButton::SetAlignment(TAlignment v) {
    // Centred alignment is not offered; it becomes right-justified.
    if (v == TAlignment::taCenter) v = TAlignment::taRightJustify;
    if (v == FAlignment) return;
    FAlignment = v;
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

void TRadioButton::KeyDown(uint16_t& key, TShiftState shift) {
    TButtonControl::KeyDown(key, shift);
    // Keys other than the four arrows pass through unchanged.
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return;
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    key = 0; // the arrows belong to the group, never to a parent (a page control's tabs)
    TWinControl* parent = Parent();
    if (!parent) return;
    // As Windows moves within a group: the radio buttons of the parent in creation order,
    // round the end, skipping those that cannot take the focus; the one reached is checked.
    std::vector<TRadioButton*> group;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (parent->Controls(i)->InheritsFrom(TRadioButton::StaticClassInfo()))
            group.push_back(static_cast<TRadioButton*>(parent->Controls(i)));
    const auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end()) return;
    const int n = int(group.size()), here = int(at - group.begin());
    for (int k = 1; k < n; ++k) {
        // The index wraps in both directions, and + n turns C++'s negative remainder positive.
        // With 3 buttons, going back from 0 gives (-1 % 3 + 3) % 3 = 2.
        TRadioButton* next = group[size_t(((here + (forward ? k : -k)) % n + n) % n)];
        // If no other button can take focus, nothing happens.
        if (!next->CanFocus()) continue;
        next->SetFocus();
        // ButtonClicked runs only if the focus really arrived.
        if (next->Focused()) next->ButtonClicked();
        return;
    }
}

void TRadioButton::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    if (key == U' ') {
        // Space goes to ButtonClicked and is consumed.
        key = 0;
        ButtonClicked();
    }
}

void TRadioButton::WndProc(TMessage& message) {
    if (message.Msg == CM_DIALOGCHAR && IsAccel(char32_t(message.WParam), Caption()) &&
        CanFocus()) {
        SetFocus();
        // The accelerator focuses the button, then calls ButtonClicked only if the focus arrived.
        if (Focused()) ButtonClicked();
        message.Result = 1;
        return;
    }
    TButtonControl::WndProc(message);
}

// ---- Combo box -----------------------------------------------------------------------------

const rtl::TTypeInfo* ComboBoxStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList",
                                             "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return t;
}

RTL_BEGIN_ABSTRACT_CLASS(TCustomComboBox, TWinControl)
c.Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, ComboBoxStyleTypeInfo());
c.Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount);
c.Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight);
c.Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex);
c.Int("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength);
c.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted);
c.Str("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
c.Obj("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
c.Event("OnChange", &TCustomComboBox::FOnChange);
c.Event("OnSelect", &TCustomComboBox::FOnSelect);
c.Event("OnDropDown", &TCustomComboBox::FOnDropDown);
c.Event("OnCloseUp", &TCustomComboBox::FOnCloseUp);
RTL_END_CLASS

RTL_BEGIN_CLASS(TComboBox, TCustomComboBox)
RTL_END_CLASS

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 145, 21);
    // Duplicate items are allowed, as in the list box, and changes to Items go through
    // ItemsChanged.
    FItems->Duplicates = rtl::TDuplicates::dupAccept;
    FItems->SetOnChange(rtl::MethodOf<&TCustomComboBox::ItemsChanged>(this));
}

TCustomComboBox::~TCustomComboBox() {
    // Unhooked because FItems is destroyed after this body.
    FItems->SetOnChange({});
}

void TCustomComboBox::SetItems(TStrings* items) {
    if (items) FItems->Assign(*items);
}

void TCustomComboBox::ItemsChanged(TObject*) {
    // While loading, the index is left for Loaded to settle; only the view is told.
    if (!IsLoading()) {
        // The selection follows its item when lines come and go; a lost item clears it.
        if (FItems->Count() == 0) {
            FItemIndex = -1;
            // FSyncing is raised around the direct text write, as in SetItemIndex.
            FSyncing = true;
            TWinControl::SetText("");
            FSyncing = false;
        } else if (FItemIndex >= 0 &&
                   (FItemIndex >= FItems->Count() || FItems->Get(FItemIndex) != Text())) {
            // The selected item has moved or gone, so it is looked up again by the current text.
            // With items a, b, c and b selected at 1, inserting x at the front makes Get(1) return
            // a, so IndexOf finds b at 2.
            SetItemIndex(FItems->IndexOf(Text()));
        }
    }
    ViewChanged(TViewChange::vcState);
}

void TCustomComboBox::SetItemIndex(int index) {
    if (IsLoading()) {
        FItemIndex = index; // the items may come later in the resource
        return;
    }
    // Any index outside -1 to Count - 1 becomes -1.
    if (index < -1 || index >= FItems->Count()) index = -1;
    bool changed = index != FItemIndex;
    FItemIndex = index;
    FSyncing = true;
    try {
        // The text follows the selected item. An index of -1 clears the text only for list styles,
        // so an edit style keeps what was typed.
        if (index >= 0)
            TWinControl::SetText(FItems->Get(index));
        else if (IsListStyle())
            TWinControl::SetText("");
    } catch (...) {
        // FSyncing is lowered on any exception before it is rethrown.
        FSyncing = false;
        throw;
    }
    FSyncing = false;
    // The view is told only when the index actually changed.
    if (changed) ViewChanged(TViewChange::vcState);
}

void TCustomComboBox::SetText(const std::string& text) {
    // Internal writes and loading set the text as given.
    if (FSyncing || IsLoading()) {
        TWinControl::SetText(text);
        return;
    }
    int found = -1;
    // Looks for an exact match first.
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Get(i) == text) {
            found = i;
            break;
        }
    if (IsListStyle()) {
        // List styles then accept a case-insensitive match and select it. No match selects -1,
        // which clears the text.
        if (found < 0)
            for (int i = 0; i < FItems->Count(); ++i)
                if (rtl::SameText(FItems->Get(i), text)) {
                    found = i;
                    break;
                }
        SetItemIndex(found);
        return;
    }
    // Edit styles keep the text as typed; the index only tracks an exact match or becomes -1.
    if (found != FItemIndex) {
        FItemIndex = found;
        ViewChanged(TViewChange::vcState);
    }
    TWinControl::SetText(text);
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    // A list style cannot show free text, so with nothing selected the text is cleared. The window
    // is then rebuilt for the new style.
    if (!IsLoading() && IsListStyle() && FItemIndex < 0) TWinControl::SetText("");
    RecreateWnd();
}

void TCustomComboBox::SetSorted(bool v) {
    if (v == FItems->Sorted()) return;
    // The selected item's text is kept so the item can be found after the sort. The index is
    // dropped first so ItemsChanged does not act on a stale one.
    std::string text = FItemIndex >= 0 ? FItems->Get(FItemIndex) : std::string();
    int keep = FItemIndex;
    FItemIndex = -1; // the sort moves the item; found again below
    FItems->SetSorted(v);
    if (keep >= 0 && !IsLoading()) SetItemIndex(FItems->IndexOf(text));
}

void TCustomComboBox::SetDroppedDown(bool v) {
    if (v == FDroppedDown) return;
    FDroppedDown = v;
    ViewChanged(TViewChange::vcState);
    // The events fire after the state has changed.
    if (v)
        FOnDropDown(this);
    else
        FOnCloseUp(this);
}

void TCustomComboBox::Clear() {
    // Items, index and text are all emptied.
    FItems->Clear();
    SetItemIndex(-1);
    FSyncing = true;
    TWinControl::SetText("");
    FSyncing = false;
}

void TCustomComboBox::Select() {
    // OnSelect runs when it is assigned; otherwise Change runs instead.
    if (FOnSelect)
        FOnSelect(this);
    else
        Change();
}

void TCustomComboBox::UserSelect(int index) {
    // Out-of-range indexes are ignored. Otherwise the index is set, then Click runs, then Select.
    if (index < 0 || index >= FItems->Count()) return;
    SetItemIndex(index);
    Click();
    Select();
}

void TCustomComboBox::UserInput(const std::string& text) {
    if (IsListStyle()) return; // a list style has no edit to type in
    std::string t = text;
    // MaxLength counts characters, and longer input is cut to it.
    if (FMaxLength > 0 && MaskTextLengthOf(t) > FMaxLength) t = CutToChars(t, FMaxLength);
    SetText(t);
    // Change runs after the text is set.
    Change();
}

void TCustomComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key != VK_DOWN && key != VK_UP) return;
    // Alt with an arrow opens or closes the list instead of moving the selection.
    if (shift.Contains(TShiftStateItem::ssAlt)) {
        SetDroppedDown(!FDroppedDown);
        key = 0;
        return;
    }
    // Moves one step with no wrapping, so nothing happens at either end or with no items. With no
    // selection, both Down (-1 + 1) and Up reach item 0.
    int next = FItemIndex + (key == VK_DOWN ? 1 : -1);
    if (FItemIndex < 0 && key == VK_UP) next = 0;
    key = 0;
    if (next >= 0 && next < FItems->Count() && next != FItemIndex) UserSelect(next);
}

void TCustomComboBox::Loaded() {
    TWinControl::Loaded();
    int index = FItemIndex;
    // The index read from the resource is applied now that the items exist. A stale index falls
    // back to finding the text exactly.
    FItemIndex = -1;
    if (index >= 0 && index < FItems->Count()) {
        SetItemIndex(index);
        return;
    }
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Get(i) == Text()) {
            // When the text is found, the index is set directly without touching the text.
            FItemIndex = i;
            break;
        }
}

// ---- List box ------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCustomListBox, TWinControl)
c.Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
c.Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex);
c.Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect);
c.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted);
c.Obj("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
RTL_END_CLASS

RTL_BEGIN_CLASS(TListBox, TCustomListBox)
RTL_END_CLASS

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 121, 97);
    // Duplicates are accepted, and changes go through ItemsChanged.
    FItems->Duplicates = rtl::TDuplicates::dupAccept;
    FItems->SetOnChange(rtl::MethodOf<&TCustomListBox::ItemsChanged>(this));
}

TCustomListBox::~TCustomListBox() {
    // Unhooked because FItems is destroyed after this body.
    FItems->SetOnChange({});
}

void TCustomListBox::SetItems(TStrings* items) {
    if (items) FItems->Assign(*items);
}

void TCustomListBox::ItemsChanged(TObject*) {
    // Selections do not survive a change of the lines, as with a list box window refilled.
    FSelected.assign(size_t(FItems->Count()), false);
    // An index past the new end is dropped. One still in range is marked selected again, even if
    // its item moved.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    if (FItemIndex >= 0) FSelected[size_t(FItemIndex)] = true;
    ViewChanged(TViewChange::vcState);
}

void TCustomListBox::SetItemIndex(int index) {
    if (IsLoading()) {
        // The raw value is stored while loading; Loaded validates it.
        FItemIndex = index;
        return;
    }
    if (index < -1 || index >= FItems->Count()) index = -1;
    // Single selection clears all other selections; multi-select adds this index to the existing
    // ones.
    if (!FMultiSelect) FSelected.assign(size_t(FItems->Count()), false);
    FItemIndex = index;
    if (index >= 0) FSelected[size_t(index)] = true;
    ViewChanged(TViewChange::vcState);
}

void TCustomListBox::SetMultiSelect(bool v) {
    if (v == FMultiSelect) return;
    FMultiSelect = v;
    // Leaving multi-select reapplies the index, which clears every other selection.
    if (!v) SetItemIndex(FItemIndex);
    RecreateWnd();
}

bool TCustomListBox::Selected(int index) const {
    // Out-of-range indexes throw EListError.
    if (index < 0 || index >= FItems->Count())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
    return FSelected[size_t(index)];
}

void TCustomListBox::SetSelected(int index, bool v) {
    (void)Selected(index);
    // The call above throws for bad indexes. In single-select, selecting an item makes it the
    // index; deselecting clears the selection only if it was the index, and otherwise nothing
    // changes.
    if (!FMultiSelect) {
        SetItemIndex(v ? index : (index == FItemIndex ? -1 : FItemIndex));
        return;
    }
    FSelected[size_t(index)] = v;
    ViewChanged(TViewChange::vcState);
}

int TCustomListBox::SelCount() const {
    if (!FMultiSelect) return -1; // as the VCL answers for a single-selection list
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
    // Every selection and the index are cleared.
    FSelected.assign(size_t(FItems->Count()), false);
    FItemIndex = -1;
    ViewChanged(TViewChange::vcState);
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (index < 0 || index >= FItems->Count()) return;
    // Ctrl in multi-select toggles one item and moves the index to it without touching the others.
    // Otherwise the item becomes the only selection.
    if (FMultiSelect && shift.Contains(TShiftStateItem::ssCtrl)) {
        FSelected[size_t(index)] = !FSelected[size_t(index)];
        FItemIndex = index;
        ViewChanged(TViewChange::vcState);
    } else {
        if (FMultiSelect) FSelected.assign(size_t(FItems->Count()), false);
        SetItemIndex(index);
    }
    // Click runs in both cases.
    Click();
}

void TCustomListBox::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key != VK_DOWN && key != VK_UP) return;
    int next = FItemIndex + (key == VK_DOWN ? 1 : -1);
    // With no selection, either arrow goes to item 0; there is no wrapping at the ends.
    if (FItemIndex < 0) next = 0;
    key = 0;
    if (next >= 0 && next < FItems->Count() && next != FItemIndex) UserSelect(next);
}

void TCustomListBox::Loaded() {
    TWinControl::Loaded();
    int index = FItemIndex;
    FItemIndex = -1;
    // FSelected is sized only now that the items exist. SetItemIndex then validates the stored
    // index and marks it selected.
    FSelected.assign(size_t(FItems->Count()), false);
    SetItemIndex(index);
}

} // namespace vcl
