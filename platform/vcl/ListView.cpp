/*
 * Keeps a list view's columns and rows and routes every change to a row through the owning
 * TCustomListView, which asks OnChanging, fires OnChange and OnSelectItem, and re-sorts when a
 * sort type is set. TListItems owns the TListItem objects. An item's destructor takes it out of
 * that list, so deleting an item is how it leaves. Selection and focus pass only through
 * ChangeState, which keeps a single selected item without MultiSelect and a single focused item at
 * all times. The User* methods and KeyDown turn clicks and keys into those state changes.
 */
#include "platform/vcl/ListView.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImageList.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>

namespace vcl {

namespace {

// Every index check in this file reports through here, so each bad index gives the same EListError
// text carrying the rejected number.
[[noreturn]] void IndexError(int index) {
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
}

// Returns negative, zero or positive the way rtl::CompareText does; the case-sensitive tie-break
// runs only when the letters match without regard to case.
int CompareCaptions(const std::string& a, const std::string& b) {
    // Letters before case, as a word sort does ("abc" < "ABD" < "abe").
    int c = rtl::CompareText(a, b);
    if (c != 0) return c;
    return b.compare(a); // lower case first on a tie
}

} // namespace

// The type info is built once, on the first call, from a function-local static. The names are
// listed in the enum's declaration order.
const rtl::TTypeInfo* ViewStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return t;
}

const rtl::TTypeInfo* SortTypeTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TSortType", {"stNone", "stData", "stText", "stBoth"});
    return t;
}

// ---- Columns -------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TListColumn, TCollectionItem)
c.Str("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
c.Int("Width", &TListColumn::Width, &TListColumn::SetWidth);
c.Enum("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment, AlignmentTypeInfo());
c.Bool("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize);
c.Int("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth);
c.Int("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth);
c.Int("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex);
c.Int("Tag", &TListColumn::Tag, &TListColumn::SetTag);
RTL_END_CLASS

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// Copies every field straight into this column and then raises a single Changed, so the view
// refreshes once rather than once per setter. Any other source goes to the base Assign.
void TListColumn::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TListColumn::StaticClassInfo())) {
        const auto* o = static_cast<const TListColumn*>(source);
        FCaption = o->FCaption;
        FWidth = o->FWidth;
        FAlignment = o->FAlignment;
        FAutoSize = o->FAutoSize;
        FMinWidth = o->FMinWidth;
        FMaxWidth = o->FMaxWidth;
        FImageIndex = o->FImageIndex;
        FTag = o->FTag;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TListColumn::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed(false);
}

// Only non-negative widths are clamped; the special values -1 and -2 are stored unchanged. A bound
// of 0 means no limit. Example: MinWidth 20 and SetWidth(10) stores 20; with MaxWidth 100,
// SetWidth(150) stores 100.
void TListColumn::SetWidth(int v) {
    if (v >= 0) {
        if (FMinWidth > 0 && v < FMinWidth) v = FMinWidth;
        if (FMaxWidth > 0 && v > FMaxWidth) v = FMaxWidth;
    }
    if (v == FWidth) return;
    FWidth = v;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    Changed(false);
}

void TListColumn::SetAutoSize(bool v) {
    if (v == FAutoSize) return;
    FAutoSize = v;
    Changed(false);
}

// A negative minimum is stored as 0, which means no limit. The bound itself raises no Changed; one
// fires only if the current width has to grow to meet it.
void TListColumn::SetMinWidth(int v) {
    FMinWidth = std::max(0, v);
    if (FWidth >= 0 && FWidth < FMinWidth) SetWidth(FMinWidth);
}

// A negative maximum is stored as 0, which means no limit. A negative width such as -1 is never
// cut down, because only a width above a positive maximum is adjusted.
void TListColumn::SetMaxWidth(int v) {
    FMaxWidth = std::max(0, v);
    if (FMaxWidth > 0 && FWidth > FMaxWidth) SetWidth(FMaxWidth);
}

void TListColumn::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed(false);
}

// An empty caption falls back to the collection item's own display name.
std::string TListColumn::DisplayName() const {
    return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption;
}

RTL_BEGIN_ABSTRACT_CLASS(TListColumns, TCollection)
RTL_END_CLASS

TListColumns::TListColumns(TCustomListView* owner)
    : TOwnedCollection<TListColumn>(owner), FListView(owner) {
    PropName = "Columns";
}

// Any change to any column refreshes the whole view; the item argument is ignored.
void TListColumns::Update(TCollectionItem*) {
    if (FListView) FListView->ViewChanged(TViewChange::vcState);
}

// ---- Items ---------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TListItem, TPersistent)
c.Str("Caption", &TListItem::Caption, &TListItem::SetCaption);
c.Obj("SubItems", &TListItem::SubItems, &TListItem::SetSubItems);
c.Bool("Checked", &TListItem::Checked, &TListItem::SetChecked);
c.Int("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex);
c.Int("StateIndex", &TListItem::StateIndex, &TListItem::SetStateIndex);
RTL_END_CLASS

TListItem::TListItem(TListItems* owner)
    : FOwner(owner), FSubItems(std::make_unique<TStringList>()) {
    // Sub-items may repeat, because they are cell texts and not keys.
    FSubItems->Duplicates = rtl::TDuplicates::dupAccept;
    // Any edit of the sub-item strings reports to the view as a text change of this item, which
    // can re-sort the list.
    FSubItems->SetOnChange(rtl::MethodOf<&TListItem::SubItemsChanged>(this));
}

// Tears down the item and takes it out of its owning list.
TListItem::~TListItem() {
    // Detaches the change handler first so that freeing the string list cannot call back into a
    // half-destroyed item.
    FSubItems->SetOnChange({});
    // FDeleting is set by the TListItems destructor, which is already iterating its vector and
    // must not have it erased under it.
    if (FOwner && !FDeleting) FOwner->Remove(this);
}

TCustomListView* TListItem::ListView() const {
    return FOwner ? FOwner->Owner() : nullptr;
}

// Gives -1 once the item has been removed and its owner cleared. This is a linear search of the
// owning list.
int TListItem::Index() const {
    return FOwner ? FOwner->IndexOf(this) : -1;
}

// Goes through the setters so the view hears each change. OnChanging may therefore refuse the
// image or check, and the copied captions can trigger re-sorts.
void TListItem::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TListItem::StaticClassInfo())) {
        const auto* o = static_cast<const TListItem*>(source);
        SetCaption(o->FCaption);
        FSubItems->Assign(*o->FSubItems);
        SetImageIndex(o->FImageIndex);
        SetStateIndex(o->FStateIndex);
        SetChecked(o->FChecked);
        // Only the pointer is copied; both items then refer to the same data.
        FData = o->FData;
        return;
    }
    TPersistent::Assign(source);
}

// The view reports ctText and may re-sort, so the item's Index can differ after this call.
void TListItem::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    if (TCustomListView* lv = ListView()) lv->TextChanged(this);
}

void TListItem::SetSubItems(TStrings* v) {
    if (v) FSubItems->Assign(*v);
}

void TListItem::SubItemsChanged(TObject*) {
    if (TCustomListView* lv = ListView()) lv->TextChanged(this);
}

// OnChanging can veto the new check state, in which case nothing is stored and no event fires.
// Without a view the value is stored directly.
void TListItem::SetChecked(bool v) {
    if (v == FChecked) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, TItemChange::ctState)) return;
    FChecked = v;
    if (lv) lv->Change(this, TItemChange::ctState);
}

// With a view, the change goes through ChangeState, which may refuse it or unselect other items.
// Without a view, only the flag is set.
void TListItem::SetSelected(bool v) {
    if (TCustomListView* lv = ListView())
        lv->ChangeState(this, v, FFocused);
    else
        FSelected = v;
}

void TListItem::SetFocused(bool v) {
    if (TCustomListView* lv = ListView())
        lv->ChangeState(this, FSelected, v);
    else
        FFocused = v;
}

// Asks OnChanging with ctImage before storing the index; a refusal leaves the old index in place.
void TListItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, TItemChange::ctImage)) return;
    FImageIndex = v;
    if (lv) lv->Change(this, TItemChange::ctImage);
}

// Unlike the image index, this is stored without OnChanging or OnChange; the view is only
// refreshed.
void TListItem::SetStateIndex(int v) {
    if (v == FStateIndex) return;
    FStateIndex = v;
    if (TCustomListView* lv = ListView()) lv->ViewChanged(TViewChange::vcState);
}

// An owned item is freed by its list, which removes it and fires OnDeletion. An unowned one is
// freed directly. Either way the pointer is dangling afterwards.
void TListItem::Delete() {
    if (FOwner)
        FOwner->Delete(Index());
    else
        delete this;
}

// Records this item as the one being edited. The edit stays open until the view's EndEditCaption
// or CancelEditCaption runs, or until the item is removed.
bool TListItem::EditCaption() {
    TCustomListView* lv = ListView();
    if (!lv || !lv->CanEdit(this)) return false;
    lv->FEditing = this;
    lv->ViewChanged(TViewChange::vcState);
    return true;
}

// Does nothing unless this item is the one being edited, so another item's edit is never
// cancelled.
void TListItem::CancelEdit() {
    TCustomListView* lv = ListView();
    if (lv && lv->FEditing == this) lv->CancelEditCaption();
}

RTL_BEGIN_ABSTRACT_CLASS(TListItems, TPersistent)
RTL_END_CLASS

TListItems::TListItems(TCustomListView* owner) : FOwner(owner) {}

// Marks each item before freeing it so its destructor skips Remove; no per-item events fire during
// this teardown.
TListItems::~TListItems() {
    for (TListItem* item : FItems) {
        item->FDeleting = true;
        delete item;
    }
}

// Valid indexes are 0 to Count()-1; any other index throws.
TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return FItems[size_t(index)];
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

// An index equal to Count() is allowed and appends. Example: with 3 items, Insert(3) adds a
// fourth, while Insert(4) throws.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count()) IndexError(index);
    auto* item = new TListItem(this);
    FItems.insert(FItems.begin() + index, item);
    // ItemAdded can sort the list at once, so the new item may not stay at the index it was
    // inserted at; only the returned pointer is reliable.
    if (FOwner) FOwner->ItemAdded(item);
    return item;
}

// The index is checked by Item, so an out-of-range index throws before anything is freed.
void TListItems::Delete(int index) {
    TListItem* item = Item(index);
    delete item; // leaves the list through Remove
}

// Takes the item out of the list; it is called from the item's destructor. An item that is not in
// the list is ignored, so a repeated call does nothing.
void TListItems::Remove(TListItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return;
    // OnDeletion fires while the item is still in the list and still reports its index.
    if (FOwner) FOwner->ItemRemoving(item);
    FItems.erase(std::find(FItems.begin(), FItems.end(), item));
    // Clearing the back pointer makes ListView() return null, so later setters on this item no
    // longer reach the view.
    item->FOwner = nullptr;
    if (FOwner) FOwner->ViewChanged(TViewChange::vcState);
}

// Frees every item, each through its destructor and Remove.
void TListItems::Clear() {
    rtl::TUpdateScope update(*this);
    // Each delete shrinks the vector through Remove, which is what ends this loop. Deleting from
    // the back keeps each erase cheap.
    while (!FItems.empty())
        delete FItems.back();
}

int TListItems::IndexOf(const TListItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Only the call that brings the count back to zero sorts and refreshes. Extra calls at a count of
// 0 are ignored.
void TListItems::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner) {
        FOwner->SortIfNeeded();
        FOwner->ViewChanged(TViewChange::vcState);
    }
}

// Replaces this list's items with copies of the source's items.
void TListItems::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TListItems::StaticClassInfo())) {
        // Assigning a list to itself returns early, because Clear would otherwise empty the source
        // before anything was copied.
        if (source == this) return;
        const auto* o = static_cast<const TListItems*>(source);
        rtl::TUpdateScope update(*this);
        Clear();
        for (TListItem* item : o->FItems)
            Add()->Assign(item);
        return;
    }
    TPersistent::Assign(source);
}

// ---- The list view -------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCustomListView, TWinControl)
c.Obj("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
c.Obj("Items", &TCustomListView::Items, &TCustomListView::SetItems);
c.Enum("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle,
       ViewStyleTypeInfo());
c.Bool("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect);
c.Bool("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect);
c.Bool("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly);
c.Bool("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection);
c.Bool("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes);
c.Bool("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines);
c.Bool("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders,
       &TCustomListView::SetShowColumnHeaders);
c.Bool("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick);
c.Obj("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
c.Obj("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
c.Obj("StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages);
c.Enum("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType, SortTypeTypeInfo());
c.Event("OnChange", &TCustomListView::FOnChange, "TLVChangeEvent");
c.Event("OnChanging", &TCustomListView::FOnChanging, "TLVChangingEvent");
c.Event("OnSelectItem", &TCustomListView::FOnSelectItem, "TLVSelectItemEvent");
c.Event("OnColumnClick", &TCustomListView::FOnColumnClick, "TLVColumnClickEvent");
c.Event("OnCompare", &TCustomListView::FOnCompare, "TLVCompareEvent");
c.Event("OnEditing", &TCustomListView::FOnEditing, "TLVEditingEvent");
c.Event("OnEdited", &TCustomListView::FOnEdited, "TLVEditedEvent");
c.Event("OnDeletion", &TCustomListView::FOnDeletion, "TLVDeletedEvent");
c.Event("OnInsert", &TCustomListView::FOnInsert, "TLVDeletedEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TListView, TCustomListView)
RTL_END_CLASS

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), FColumns(std::make_unique<TListColumns>(this)),
      FItems(std::make_unique<TListItems>(this)) {
    // A new view is a tab stop, window-coloured and 250 by 150 pixels.
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 250, 150);
}

TCustomListView::~TCustomListView() {
    // Drops the edit so nothing refers to an item while the items are being freed.
    FEditing = nullptr;
    // Items go without events: the list is being destroyed.
    FItems->FOwner = nullptr;
}

void TCustomListView::SetColumns(TListColumns* v) {
    if (v) FColumns->Assign(v);
}

void TCustomListView::SetItems(TListItems* v) {
    if (v) FItems->Assign(v);
}

// Shared setter for the flags that only affect drawing: it refreshes the view when the value
// actually changes.
void TCustomListView::SetFlag(bool& flag, bool v) {
    if (flag == v) return;
    flag = v;
    ViewChanged(TViewChange::vcState);
}

// Slot 0 is LargeImages and slot 1 is SmallImages; every other number maps to StateImages.
TComponent*& TCustomListView::ImageSlot(int which) {
    return which == 0 ? FLargeImages : which == 1 ? FSmallImages : FStateImages;
}

// Stores an image list in a slot, keeps free notifications paired with the references, and points
// the slot's change link at the new list.
void TCustomListView::SetRef(int which, TComponent* v) {
    TComponent*& slot = ImageSlot(which);
    if (v == slot) return;
    TComponent* old = slot;
    slot = v;
    // The same list may stand in more than one slot.
    if (old && old != FLargeImages && old != FSmallImages && old != FStateImages)
        old->RemoveFreeNotification(this);
    // Registers for a free notification so that Notification can clear the slot before the list is
    // freed.
    if (v) v->FreeNotification(this);
    auto& link = FImageLinks[which];
    // Each slot's change link is created on first use and kept afterwards; setting null only
    // clears its sender.
    if (!link) {
        link = std::make_unique<TChangeLink>();
        link->OnChange = rtl::MethodOf<&TCustomListView::ImagesChanged>(this);
    }
    link->SetSender(AsImageList(v));
    ViewChanged(TViewChange::vcState);
}

void TCustomListView::ImagesChanged(TObject*) {
    ViewChanged(TViewChange::vcState);
}

// Clears every image slot that holds a component being freed.
void TCustomListView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // All three slots are checked, because one image list can fill several slots and each of them
    // must be cleared.
    for (int i = 0; i < 3; ++i) {
        if (ImageSlot(i) != component) continue;
        ImageSlot(i) = nullptr;
        if (FImageLinks[i]) FImageLinks[i]->SetSender(nullptr);
        ViewChanged(TViewChange::vcState);
    }
}

void TCustomListView::SetViewStyle(TViewStyle v) {
    if (v == FViewStyle) return;
    FViewStyle = v;
    ViewChanged(TViewChange::vcState);
}

// When MultiSelect is turned off, every selected item except the first in list order is
// unselected, each with its own events. An item whose change OnChanging refuses stays selected.
void TCustomListView::SetMultiSelect(bool v) {
    if (v == FMultiSelect) return;
    FMultiSelect = v;
    if (!v) {
        TListItem* first = Selected();
        for (TListItem* item : std::vector<TListItem*>(FItems->FItems))
            if (item != first && item->FSelected) ChangeState(item, false, item->FFocused);
    }
    ViewChanged(TViewChange::vcState);
}

// Setting any type other than stNone sorts at once. Going back to stNone keeps the current order.
void TCustomListView::SetSortType(TSortType v) {
    if (v == FSortType) return;
    FSortType = v;
    SortIfNeeded();
}

// Changes are allowed unless an OnChanging handler sets the flag to false.
bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
    bool allow = true;
    FOnChanging(this, item, change, allow);
    return allow;
}

// Refreshes the view before OnChange, so a handler sees the new state.
void TCustomListView::Change(TListItem* item, TItemChange change) {
    ViewChanged(TViewChange::vcState);
    FOnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected) {
    FOnSelectItem(this, item, selected);
}

// ReadOnly refuses the edit without asking OnEditing.
bool TCustomListView::CanEdit(TListItem* item) {
    if (FReadOnly) return false;
    bool allow = true;
    FOnEditing(this, item, allow);
    return allow;
}

// Returns false only when OnChanging refuses this item's change. An unchanged state counts as
// success and fires nothing.
bool TCustomListView::ChangeState(TListItem* item, bool selected, bool focused) {
    if (item->FSelected == selected && item->FFocused == focused) return true;
    // The veto is asked before any other item is touched, so a refused change leaves every item as
    // it was.
    if (!CanChange(item, TItemChange::ctState)) return false;
    // One selected item at a time without MultiSelect, one focused item always.
    if (selected && !item->FSelected && !FMultiSelect)
        for (TListItem* other : std::vector<TListItem*>(FItems->FItems))
            if (other != item && other->FSelected) ChangeState(other, false, other->FFocused);
    // Taking the focus first unfocuses the current holder. Each such change asks OnChanging on its
    // own and can be refused, which leaves that item focused.
    if (focused && !item->FFocused)
        for (TListItem* other : std::vector<TListItem*>(FItems->FItems))
            if (other != item && other->FFocused) ChangeState(other, other->FSelected, false);
    // OnSelectItem fires only when the selection flag flips; a change of focus alone fires only
    // OnChange.
    bool selChanged = item->FSelected != selected;
    item->FSelected = selected;
    item->FFocused = focused;
    Change(item, TItemChange::ctState);
    if (selChanged) DoSelectItem(item, selected);
    return true;
}

// OnInsert sees the item at the index it was inserted at. The sort waits while an update is open,
// and EndUpdate does it then.
void TCustomListView::ItemAdded(TListItem* item) {
    FOnInsert(this, item);
    if (FItems->FUpdateCount == 0) SortIfNeeded();
    ViewChanged(TViewChange::vcState);
}

// An edit of the leaving item is dropped before OnDeletion fires.
void TCustomListView::ItemRemoving(TListItem* item) {
    if (FEditing == item) FEditing = nullptr;
    FOnDeletion(this, item);
}

// Caption and sub-item changes are reported as ctText without an OnChanging veto; the list is
// re-sorted unless an update is open.
void TCustomListView::TextChanged(TListItem* item) {
    Change(item, TItemChange::ctText);
    if (FItems->FUpdateCount == 0) SortIfNeeded();
}

// The FSorting check stops a sort from starting a nested sort. Every type other than stNone sorts
// the same way, through AlphaSort.
void TCustomListView::SortIfNeeded() {
    if (FSortType != TSortType::stNone && !FSorting) AlphaSort();
}

// A set OnCompare decides alone, and its result stays 0 (equal, so the order is kept) unless the
// handler writes it.
int TCustomListView::DefaultCompare(TListItem* a, TListItem* b, int data) {
    if (FOnCompare) {
        int result = 0;
        FOnCompare(this, a, b, data, result);
        return result;
    }
    return CompareCaptions(a->FCaption, b->FCaption);
}

bool TCustomListView::AlphaSort() {
    return CustomSort(nullptr, 0);
}

// Returns false without sorting when a sort is already running. A null compare falls back to
// DefaultCompare.
bool TCustomListView::CustomSort(const TLVCompare& compare, int data) {
    if (FSorting) return false;
    FSorting = true;
    try {
        auto& v = FItems->FItems;
        // stable_sort needs a strict ordering, so only a negative result means a goes first; items
        // that compare equal keep their relative order.
        std::stable_sort(v.begin(), v.end(), [&](TListItem* a, TListItem* b) {
            return (compare ? compare(a, b, data) : DefaultCompare(a, b, data)) < 0;
        });
    } catch (...) {
        FSorting = false;
        throw;
    }
    FSorting = false;
    ViewChanged(TViewChange::vcState);
    return true;
}

// Returns the first selected item in list order, or null when none is selected.
TListItem* TCustomListView::Selected() const {
    for (TListItem* item : FItems->FItems)
        if (item->FSelected) return item;
    return nullptr;
}

// Unselects every other item first, so with a null argument this clears the whole selection.
void TCustomListView::SetSelected(TListItem* item) {
    for (TListItem* other : std::vector<TListItem*>(FItems->FItems))
        if (other != item && other->FSelected) ChangeState(other, false, other->FFocused);
    if (item) ChangeState(item, true, item->FFocused);
}

TListItem* TCustomListView::ItemFocused() const {
    for (TListItem* item : FItems->FItems)
        if (item->FFocused) return item;
    return nullptr;
}

// A null argument unfocuses whichever item holds the focus, if any.
void TCustomListView::SetItemFocused(TListItem* item) {
    if (item)
        ChangeState(item, item->FSelected, true);
    else if (TListItem* f = ItemFocused())
        ChangeState(f, f->FSelected, false);
}

int TCustomListView::SelCount() const {
    int n = 0;
    for (TListItem* item : FItems->FItems)
        n += item->FSelected ? 1 : 0;
    return n;
}

void TCustomListView::ClearSelection() {
    SetSelected(nullptr);
}

// Does nothing without MultiSelect. Focus is left as it is.
void TCustomListView::SelectAll() {
    if (!FMultiSelect) return;
    for (TListItem* item : std::vector<TListItem*>(FItems->FItems))
        ChangeState(item, true, item->FFocused);
}

// Searches after start for an item in every requested state. A start that is not in the list gives
// IndexOf of -1, so the search begins at the top; an empty state set matches the next item
// whatever its state.
TListItem* TCustomListView::GetNextItem(TListItem* start, TItemStates states) const {
    int from = start ? FItems->IndexOf(start) + 1 : 0;
    for (int i = from; i < FItems->Count(); ++i) {
        TListItem* item = FItems->FItems[size_t(i)];
        if (states.Contains(TItemState::isSelected) && !item->FSelected) continue;
        if (states.Contains(TItemState::isFocused) && !item->FFocused) continue;
        return item;
    }
    return nullptr;
}

// Searches captions without regard to case and checks each item at most once.
TListItem* TCustomListView::FindCaption(int startIndex, const std::string& value, bool partial,
                                        bool inclusive, bool wrap) const {
    int n = FItems->Count();
    if (n == 0) return nullptr;
    // Example: with 5 items, startIndex 4 and inclusive false, first becomes 5; the first step
    // then wraps to 0, or stops at once without wrap.
    int first = std::clamp(inclusive ? startIndex : startIndex + 1, 0, n);
    for (int step = 0; step < n; ++step) {
        int i = first + step;
        // Wrapping subtracts n once, which is enough because first is never above n and step stays
        // below n.
        if (i >= n) {
            if (!wrap) break;
            i -= n;
        }
        const std::string& c = FItems->FItems[size_t(i)]->FCaption;
        // A partial match compares only the caption's first value.size() characters, so a caption
        // shorter than value is compared whole and cannot match.
        bool hit =
            partial ? rtl::SameText(c.substr(0, value.size()), value) : rtl::SameText(c, value);
        if (hit) return FItems->FItems[size_t(i)];
    }
    return nullptr;
}

// Ends the current edit: OnEdited may rewrite the text, and the result becomes the item's caption.
void TCustomListView::EndEditCaption(const std::string& text) {
    TListItem* item = FEditing;
    if (!item) return;
    // The edit is closed before OnEdited runs, so IsEditing is already false inside the handler.
    FEditing = nullptr;
    std::string s = text;
    FOnEdited(this, item, s);
    // The handler may have deleted the item.
    if (FItems->IndexOf(item) >= 0) item->SetCaption(s);
    ViewChanged(TViewChange::vcState);
}

// Turns a click on the item at index into the selection changes described for the view, then fires
// OnClick. An index outside the list counts as a click on no item.
void TCustomListView::UserClick(int index, TShiftState shift) {
    TListItem* hit = index >= 0 && index < FItems->Count() ? FItems->Item(index) : nullptr;
    if (!hit) {
        // A click beside the items drops the selection.
        ClearSelection();
    } else if (FMultiSelect && shift.Contains(TShiftStateItem::ssCtrl)) {
        // Ctrl toggles only the clicked item and moves the focus to it; the other items keep their
        // selection.
        ChangeState(hit, !hit->FSelected, true);
    } else if (FMultiSelect && shift.Contains(TShiftStateItem::ssShift) && ItemFocused()) {
        // Example: focus on item 2 and a Shift click on 5 leaves items 2 to 5 selected and every
        // other item unselected. The focus ends on 5, because each range item is set focused only
        // when it is the one clicked.
        int a = ItemFocused()->Index(), b = index;
        if (a > b) std::swap(a, b);
        for (int i = 0; i < FItems->Count(); ++i) {
            TListItem* item = FItems->Item(i);
            if ((i < a || i > b) && item->FSelected) ChangeState(item, false, item->FFocused);
        }
        for (int i = a; i <= b; ++i) {
            TListItem* item = FItems->Item(i);
            ChangeState(item, true, item == hit);
        }
    } else {
        for (TListItem* other : std::vector<TListItem*>(FItems->FItems))
            if (other != hit && other->FSelected) ChangeState(other, false, other->FFocused);
        ChangeState(hit, true, true);
    }
    // OnClick fires after the selection changes, including when some of them were refused.
    Click();
}

void TCustomListView::UserDblClick(int index) {
    (void)index;
    DblClick();
}

// Ignored when ColumnClick is off or the column index is out of range.
void TCustomListView::UserColumnClick(int column) {
    if (!FColumnClick || column < 0 || column >= FColumns->Count()) return;
    ColumnClicked(FColumns->Items(column));
}

// Ignored without checkboxes or for an index outside the list; SetChecked can still be refused by
// OnChanging.
void TCustomListView::UserToggleCheck(int index) {
    if (!FCheckboxes || index < 0 || index >= FItems->Count()) return;
    TListItem* item = FItems->Item(index);
    item->SetChecked(!item->FChecked);
}

// Handles the navigation, check and edit keys after the inherited handler has had the key.
void TCustomListView::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // A key already consumed by the inherited handler, for example by OnKeyDown, is not handled
    // again.
    if (key == 0) return;
    TListItem* focused = ItemFocused();
    int cur = focused ? focused->Index() : -1;
    int n = FItems->Count();
    int next = -2;
    switch (key) {
    case VK_DOWN:
        // With no items this gives -1, and the move is then skipped.
        next = std::min(cur + 1, n - 1);
        break;
    case VK_UP:
        // With nothing focused, Up jumps to the first row; at row 0 it stays there and nothing is
        // clicked.
        next = cur < 0 ? 0 : std::max(cur - 1, 0);
        break;
    case 0x24: /* VK_HOME */
        next = n > 0 ? 0 : -1;
        break;
    case 0x23: /* VK_END */
        next = n - 1;
        break;
    // Space is consumed only when it actually toggles a check; otherwise the key passes on.
    case VK_SPACE:
        if (FCheckboxes && focused) {
            UserToggleCheck(cur);
            key = 0;
        }
        return;
    // F2 is consumed even when no item has the focus or the edit is refused.
    case VK_F2:
        if (focused) focused->EditCaption();
        key = 0;
        return;
    default:
        return;
    }
    // The navigation keys are consumed even when the focus cannot move.
    key = 0;
    if (next < 0 || next == cur) return;
    // Ctrl is dropped so that moving never toggles a selection. Shift is kept, so Shift with an
    // arrow key extends the range from the focused item.
    UserClick(next, shift - TShiftState{TShiftStateItem::ssCtrl});
}

} // namespace vcl
