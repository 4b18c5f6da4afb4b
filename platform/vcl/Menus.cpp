/*
 * Builds menus as trees of TMenuItem nodes; each TMenu owns a hidden root item whose FMenu points
 * back, so GetParentMenu climbs FParent links to find the menu. State-changing setters call
 * Changed, which reaches the menu's MenuChanged and OnChange; TMainMenu also tells the forms that
 * show it. A short cut packs a key code in the low byte with scShift, scCtrl and scAlt bits, and
 * FindItemByShortCut searches the tree for an enabled, visible item with it. Popups go through one
 * process-wide handler that answers the chosen item, which is then clicked.
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/Forms.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

// ---- Short cuts ----------------------------------------------------------------------------

namespace {

struct KeyName {
    uint16_t Key;
    const char* Name;
};

// The VCL's key captions.
constexpr KeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

std::string KeyToText(uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
    // Function keys count from 0x70, e.g. 0x74 gives "F" + (0x74 - 0x70 + 1) = "F5".
    if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
    for (const KeyName& k : kKeyNames)
        if (k.Key == key) return k.Name;
    // Keys with no caption give "", which callers read as no short cut.
    return "";
}

TPopupHandler& PopupHandler() {
    // One handler for the whole process, created on first use; SetPopupHandler replaces it.
    static TPopupHandler handler;
    return handler;
}

} // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift) {
    // A key wider than one byte would overlap the modifier bits, so it gives 0, no short cut.
    if (key & 0xFF00) return 0;
    TShortCut s = key;
    if (shift.Contains(TShiftStateItem::ssShift)) s |= scShift;
    if (shift.Contains(TShiftStateItem::ssCtrl)) s |= scCtrl;
    if (shift.Contains(TShiftStateItem::ssAlt)) s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = {};
    if (shortCut & scShift) shift.Include(TShiftStateItem::ssShift);
    if (shortCut & scCtrl) shift.Include(TShiftStateItem::ssCtrl);
    if (shortCut & scAlt) shift.Include(TShiftStateItem::ssAlt);
}

std::string ShortCutToText(TShortCut shortCut) {
    // A key with no caption gives "" even with modifiers set, e.g. scCtrl alone.
    std::string name = KeyToText(shortCut & 0xFF);
    if (name.empty()) return "";
    std::string out;
    // Modifiers are always written in the order Shift, Ctrl, Alt.
    if (shortCut & scShift) out += "Shift+";
    if (shortCut & scCtrl) out += "Ctrl+";
    if (shortCut & scAlt) out += "Alt+";
    return out + name;
}

TShortCut TextToShortCut(std::string_view text) {
    TShortCut mods = 0;
    std::string rest(text);
    for (;;) {
        bool found = false;
        // Prefixes are stripped repeatedly in any order and case, e.g. "ctrl+Shift+S"; the text
        // must be longer than the prefix, so "Ctrl+" alone keeps its text and then matches no key.
        for (auto [prefix, bit] : {std::pair<const char*, uint16_t>{"Shift+", scShift},
                                   {"Ctrl+", scCtrl},
                                   {"Alt+", scAlt}}) {
            size_t n = std::char_traits<char>::length(prefix);
            if (rest.size() > n && rtl::SameText(rest.substr(0, n), prefix)) {
                mods |= bit;
                rest.erase(0, n);
                found = true;
            }
        }
        if (!found) break;
    }
    // Every one-byte key is tried by its caption, e.g. "F5" finds 0x74; nothing matched gives 0.
    for (uint16_t key = 1; key < 0x100; ++key) {
        std::string name = KeyToText(key);
        if (!name.empty() && rtl::SameText(name, rest)) return TShortCut(key | mods);
    }
    return 0;
}

std::string StripHotkey(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A lone "&" is dropped and "&&" becomes "&", e.g. "Save &As && Exit" gives "Save As &
        // Exit".
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// ---- Menu items ----------------------------------------------------------------------------

RTL_BEGIN_CLASS(TMenuItem, TComponent)
c.Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
c.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
c.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
c.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex);
c.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled);
c.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible);
c.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck);
c.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault);
c.Int("ShortCut", &TMenuItem::ShortCutValue, &TMenuItem::SetShortCutValue);
c.Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
c.Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
c.Event("OnClick", &TMenuItem::FOnClick);
RTL_END_CLASS

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    // Leaving the parent first keeps its list free of a dangling pointer; each child is unlinked
    // before Free so its own destructor does not call Remove on this item.
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        child->Free();
    }
}

void TMenuItem::Changed() {
    // An item not under any menu tells no one.
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this);
}

void TMenuItem::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TMenuItem::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    // Siblings are unchecked directly, not through SetChecked, so the group is cleared without
    // recursion.
    if (v && FRadioItem) TurnSiblingsOff();
    Changed();
}

void TMenuItem::TurnSiblingsOff() {
    if (!FParent) return;
    for (TMenuItem* s : FParent->FItems)
        if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex && s->FChecked) {
            s->FChecked = false;
            s->Changed();
        }
}

void TMenuItem::SetRadioItem(bool v) {
    if (v == FRadioItem) return;
    FRadioItem = v;
    if (v && FChecked) TurnSiblingsOff();
    Changed();
}

void TMenuItem::SetGroupIndex(int v) {
    // Clamped before the compare, e.g. 300 becomes 255 and -1 becomes 0.
    v = std::clamp(v, 0, 255); // a byte, as in the VCL
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    if (FChecked && FRadioItem) TurnSiblingsOff();
    Changed();
}

void TMenuItem::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    Changed();
}

void TMenuItem::SetDefault(bool v) {
    if (v == FDefault) return;
    // One default item per menu level.
    if (v && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this) s->FDefault = false;
    // Cleared siblings are not told; only this item's Changed fires.
    FDefault = v;
    Changed();
}

void TMenuItem::SetShortCutValue(int v) {
    TShortCut s = TShortCut(v);
    if (s == FShortCut) return;
    FShortCut = s;
    Changed();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
    return FItems[size_t(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    // An item with a parent is refused, and walking up from this item refuses inserting an item
    // into itself or its own sub-items.
    if (item->FParent) throw EMenuError("Menu inserted twice");
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw EMenuError("Menu inserted twice"); // into itself
    if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    // Inserting a checked radio item unchecks its group siblings at the new level.
    if (item->FChecked && item->FRadioItem) item->TurnSiblingsOff();
    Changed();
}

void TMenuItem::Delete(int index) {
    // Items checks the index; the removed item is not freed and stays owned by the caller.
    TMenuItem* item = Items(index);
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    // The loop relies on each freed item leaving FItems through its destructor's Remove call.
    while (!FItems.empty())
        Items(Count() - 1)->Free();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(std::string_view caption) const {
    std::string want = StripHotkey(caption);
    for (TMenuItem* item : FItems)
        if (rtl::SameText(StripHotkey(item->FCaption), want)) return item;
    return nullptr;
}

int TMenuItem::MenuIndex() const {
    return FParent ? FParent->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int index) {
    if (!FParent) return;
    TMenuItem* parent = FParent;
    // The index is clamped to the sibling range, e.g. 10 among 3 items gives 2.
    index = std::clamp(index, 0, parent->Count() - 1);
    int cur = MenuIndex();
    if (cur == index) return;
    parent->FItems.erase(parent->FItems.begin() + cur);
    parent->FItems.insert(parent->FItems.begin() + index, this);
    Changed();
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* p = this;
    while (p->FParent)
        p = p->FParent;
    // Only the root item has FMenu, so an item in no menu gives null.
    return p->FMenu;
}

TMenuItem* TMenuItem::FindAccel(char32_t key) const {
    for (TMenuItem* item : FItems)
        if (item->FVisible && item->FEnabled && IsAccel(key, item->FCaption)) return item;
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // A radio item always checks, any other auto-check item toggles; OnClick runs even without
    // AutoCheck.
    if (FAutoCheck) SetChecked(FRadioItem ? true : !FChecked);
    FOnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // Detaches first; a parent that is neither menu nor item leaves the item unattached.
    if (FParent) FParent->Remove(this);
    if (!parent) return;
    if (parent->InheritsFrom(TMenu::StaticClassInfo()))
        static_cast<TMenu*>(parent)->Items()->Add(this);
    else if (parent->InheritsFrom(TMenuItem::StaticClassInfo()))
        static_cast<TMenuItem*>(parent)->Add(this);
}

// ---- Menus ---------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TMenu, TComponent)
RTL_END_CLASS

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {
    // The root has no owner; this menu frees it in its destructor.
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // Unlinked before freeing, so nothing under the root can reach this menu during teardown.
    FItems->FMenu = nullptr;
    FItems->Free();
}

void TMenu::MenuChanged(TMenuItem*) {
    // OnChange is held back while loading or destroying.
    if (!IsLoading() && !IsDestroying()) FOnChange(this);
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
    // 0 means no short cut, so it never matches an item without one.
    if (shortCut == 0) return nullptr;
    std::vector<TMenuItem*> stack{FItems};
    while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        // A hidden or disabled item is skipped before its sub-items are pushed, so their short
        // cuts are unreachable; the root itself is never matched.
        if (item != FItems && (!item->Visible() || !item->Enabled())) continue;
        if (item != FItems && item->ShortCut() == shortCut) return item;
        // Children are pushed in reverse so the first child is visited first, depth-first.
        for (int i = item->Count() - 1; i >= 0; --i)
            stack.push_back(item->Items(i));
    }
    return nullptr;
}

bool TMenu::IsShortCut(uint16_t key, TShiftState shift) {
    TMenuItem* item = FindItemByShortCut(vcl::ShortCut(key, shift));
    if (!item) return false;
    item->Click();
    return true;
}

RTL_BEGIN_CLASS(TMainMenu, TMenu)
RTL_END_CLASS

void TMainMenu::MenuChanged(TMenuItem* item) {
    TMenu::MenuChanged(item);
    // Forms are not told while the menu is loading or being destroyed.
    if (IsLoading() || IsDestroying()) return;
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (TCustomForm* form = Screen().Forms(i); form->Menu() == this)
            form->ViewChanged(TViewChange::vcState);
}

void SetPopupHandler(TPopupHandler handler) {
    PopupHandler() = std::move(handler);
}

RTL_BEGIN_CLASS(TPopupMenu, TMenu)
c.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup);
c.Event("OnPopup", &TPopupMenu::FOnPopup);
RTL_END_CLASS

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::SetPopupComponent(TComponent* c) {
    if (c == FPopupComponent) return;
    // Moving the free notification lets Notification clear FPopupComponent when that component is
    // destroyed.
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = c;
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupComponent)
        FPopupComponent = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup fires even when no handler is installed.
    FOnPopup(this);
    TPopupHandler& handler = PopupHandler();
    if (!handler) return;
    TMenuItem* chosen = handler(*this, x, y);
    // Only an item of this menu is clicked, and Click itself ignores disabled items.
    if (chosen && chosen->GetParentMenu() == this) chosen->Click();
}

bool ShowControlPopup(TControl& control, int screenX, int screenY) {
    // The first control up the parent chain with a popup menu decides: AutoPopup off ends the
    // search with false, and PopupComponent is set to the clicked control, not that ancestor.
    for (TControl* c = &control; c; c = c->Parent()) {
        TComponent* menu = c->PopupMenu();
        if (!menu || !menu->InheritsFrom(TPopupMenu::StaticClassInfo())) continue;
        auto* popup = static_cast<TPopupMenu*>(menu);
        if (!popup->AutoPopup()) return false;
        popup->SetPopupComponent(&control);
        popup->Popup(screenX, screenY);
        return true;
    }
    return false;
}

} // namespace vcl
