// List views: items with sub-items in columns, selected singly or many at a time, sorted,
// edited in place, with the VCL's events around each change.
#pragma once

#include "platform/vcl/Collections.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TCustomListView;
class TChangeLink;
class TListItems;
class TListItem;

enum class TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum class TItemChange : uint8_t { ctText, ctImage, ctState };
enum class TSortType : uint8_t { stNone, stData, stText, stBoth };
enum class TItemState : uint8_t {
    isNone,
    isCut,
    isDropHilited,
    isFocused,
    isSelected,
    isActivating
};
using TItemStates = TSet<TItemState>;
const rtl::TTypeInfo* ViewStyleTypeInfo();
const rtl::TTypeInfo* SortTypeTypeInfo();

class TListColumn : public TCollectionItem {
    RTL_DECLARE_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* collection);
    void Assign(const TPersistent* source) override;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    // Pixels; -1 sizes to the widest text, -2 to the caption (kept as set: the view sizes).
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int v);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    std::string DisplayName() const override;

private:
    std::string FCaption;
    int FWidth = 50, FMinWidth = 0, FMaxWidth = 0, FImageIndex = -1, FTag = 0;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = false;
};

class TListColumns : public TOwnedCollection<TListColumn> {
    RTL_DECLARE_CLASS(TListColumns, TCollection)
public:
    using OwnerType = TCustomListView;
    explicit TListColumns(TCustomListView* owner);
    TListColumn* Add() { return AddItem(); }
    TCustomListView* ListView() const { return FListView; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomListView* FListView;
};

// One row: a caption, sub-items for the further columns, and its states.
class TListItem : public TPersistent {
    RTL_DECLARE_CLASS(TListItem, TPersistent)
public:
    using OwnerType = TListItems;
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    void Assign(const TPersistent* source) override;

    TListItems* Owner() const { return FOwner; }
    TCustomListView* ListView() const;
    int Index() const;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    TStrings* SubItems() const { return FSubItems.get(); }
    void SetSubItems(TStrings* v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool Selected() const { return FSelected; }
    void SetSelected(bool v);
    bool Focused() const { return FFocused; }
    void SetFocused(bool v);
    void* Data() const { return FData; }
    void SetData(void* v) { FData = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int v);
    // Deletes the item (it is freed).
    void Delete();
    // Starts editing the caption in place: false when the list is read-only or OnEditing
    // refuses. The view (or a test) ends the edit with the list view's EndEditCaption.
    bool EditCaption();
    void CancelEdit();
    void MakeVisible(bool /*partialOK*/) {}

private:
    friend class TCustomListView;
    friend class TListItems;
    void SubItemsChanged(TObject*);
    TListItems* FOwner;
    std::string FCaption;
    std::unique_ptr<TStringList> FSubItems;
    void* FData = nullptr;
    int FImageIndex = -1, FStateIndex = -1;
    bool FChecked = false, FSelected = false, FFocused = false, FDeleting = false;
};

class TListItems : public TPersistent {
    RTL_DECLARE_CLASS(TListItems, TPersistent)
public:
    using OwnerType = TCustomListView;
    explicit TListItems(TCustomListView* owner);
    ~TListItems() override;
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;
    // Copies captions, sub-items, images, checks and data of every item.
    void Assign(const TPersistent* source) override;

    TCustomListView* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError "List index out of bounds (n)" outside 0…Count-1.
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

private:
    friend class TListItem;
    friend class TCustomListView;
    void Remove(TListItem* item);
    TCustomListView* FOwner;
    std::vector<TListItem*> FItems;
    int FUpdateCount = 0;
};

using TLVChangeEvent = rtl::TEvent<TObject*, TListItem*, TItemChange>;
using TLVChangingEvent = rtl::TEvent<TObject*, TListItem*, TItemChange, bool& /*AllowChange*/>;
using TLVSelectItemEvent = rtl::TEvent<TObject*, TListItem*, bool /*Selected*/>;
using TLVColumnClickEvent = rtl::TEvent<TObject*, TListColumn*>;
using TLVCompareEvent =
    rtl::TEvent<TObject*, TListItem*, TListItem*, int /*Data*/, int& /*Compare*/>;
using TLVEditingEvent = rtl::TEvent<TObject*, TListItem*, bool& /*AllowEdit*/>;
using TLVEditedEvent = rtl::TEvent<TObject*, TListItem*, std::string& /*S*/>;
using TLVDeletedEvent = rtl::TEvent<TObject*, TListItem*>;
// CustomSort's comparison: negative, zero or positive as item1 goes before, with or after.
using TLVCompare = std::function<int(TListItem*, TListItem*, int /*Data*/)>;

// Items change through the list so that it can tell of it: OnChanging (which may refuse a
// change of state or image), OnChange, and OnSelectItem for each item selected or unselected.
class TCustomListView : public TWinControl {
    RTL_DECLARE_CLASS(TCustomListView, TWinControl)
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    TListColumns* Columns() const { return FColumns.get(); }
    void SetColumns(TListColumns* v);
    TListColumn* Column(int index) const { return FColumns->Items(index); }
    TListItems* Items() const { return FItems.get(); }
    void SetItems(TListItems* v);

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle v);
    bool MultiSelect() const { return FMultiSelect; }
    // Turning it off keeps the first selected item only.
    void SetMultiSelect(bool v);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool v) { SetFlag(FRowSelect, v); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v) { SetFlag(FHideSelection, v); }
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool v) { SetFlag(FCheckboxes, v); }
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool v) { SetFlag(FGridLines, v); }
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool v) { SetFlag(FShowColumnHeaders, v); }
    // Image lists (components of the form, held by reference and cleared when freed; the view
    // shows the items' ImageIndex from LargeImages in icon style, from SmallImages otherwise,
    // and follows changes of the lists).
    TComponent* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TComponent* v) { SetRef(0, v); }
    TComponent* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TComponent* v) { SetRef(1, v); }
    TComponent* StateImages() const { return FStateImages; }
    void SetStateImages(TComponent* v) { SetRef(2, v); }
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool v) { FColumnClick = v; }
    TSortType SortType() const { return FSortType; }
    // Any sort type but stNone sorts at once and again whenever items or captions change.
    void SetSortType(TSortType v);

    // The first selected item; setting it selects that item alone (null clears).
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    // The next item after start (null: from the top) in every state of states.
    TListItem* GetNextItem(TListItem* start, TItemStates states) const;
    TListItem* FindCaption(int startIndex, const std::string& value, bool partial, bool inclusive,
                           bool wrap) const;

    // Sorts by OnCompare when set, by captions otherwise. Both keep equal items in order.
    bool AlphaSort();
    bool CustomSort(const TLVCompare& compare, int data);

    // In-place caption editing (see TListItem::EditCaption).
    TListItem* ItemEditing() const { return FEditing; }
    bool IsEditing() const { return FEditing != nullptr; }
    // Ends the edit: OnEdited may change the text, which then becomes the caption.
    void EndEditCaption(const std::string& text);
    void CancelEditCaption() { FEditing = nullptr; }

    // What the view reports. A click on an item (index -1: on no item) selects as a list
    // view does: alone, toggled with Ctrl, a range from the focused item with Shift; then
    // OnClick.
    void UserClick(int index, TShiftState shift = {});
    void UserDblClick(int index);
    void UserColumnClick(int column);
    void UserToggleCheck(int index);
    // Up, Down, Home, End move the focus and selection; Space toggles the check; F2 edits.
    void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual bool CanChange(TListItem* item, TItemChange change);
    virtual void Change(TListItem* item, TItemChange change);
    virtual void DoSelectItem(TListItem* item, bool selected);
    virtual bool CanEdit(TListItem* item);
    virtual void ColumnClicked(TListColumn* column) { FOnColumnClick(this, column); }

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    void SetFlag(bool& flag, bool v);
    TComponent*& ImageSlot(int which);
    void SetRef(int which, TComponent* v);
    void ImagesChanged(TObject*);
    // One change of an item's selected and focused states, with the events around it.
    bool ChangeState(TListItem* item, bool selected, bool focused);
    void ItemAdded(TListItem* item);
    void ItemRemoving(TListItem* item);
    void TextChanged(TListItem* item);
    void SortIfNeeded();
    int DefaultCompare(TListItem* a, TListItem* b, int data);
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    TViewStyle FViewStyle = TViewStyle::vsIcon;
    TSortType FSortType = TSortType::stNone;
    bool FMultiSelect = false, FRowSelect = false, FReadOnly = false, FHideSelection = true,
         FCheckboxes = false, FGridLines = false, FShowColumnHeaders = true, FColumnClick = true,
         FSorting = false;
    TListItem* FEditing = nullptr;
    TComponent *FLargeImages = nullptr, *FSmallImages = nullptr, *FStateImages = nullptr;
    std::unique_ptr<TChangeLink> FImageLinks[3];

public:
    // Events (docs/conventions.md).
    const TLVChangeEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TLVChangeEvent& handler) { FOnChange = handler; }
    const TLVChangingEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TLVChangingEvent& handler) { FOnChanging = handler; }
    const TLVSelectItemEvent& OnSelectItem() const { return FOnSelectItem; }
    void SetOnSelectItem(const TLVSelectItemEvent& handler) { FOnSelectItem = handler; }
    const TLVColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }
    void SetOnColumnClick(const TLVColumnClickEvent& handler) { FOnColumnClick = handler; }
    const TLVCompareEvent& OnCompare() const { return FOnCompare; }
    void SetOnCompare(const TLVCompareEvent& handler) { FOnCompare = handler; }
    const TLVEditingEvent& OnEditing() const { return FOnEditing; }
    void SetOnEditing(const TLVEditingEvent& handler) { FOnEditing = handler; }
    const TLVEditedEvent& OnEdited() const { return FOnEdited; }
    void SetOnEdited(const TLVEditedEvent& handler) { FOnEdited = handler; }
    const TLVDeletedEvent& OnDeletion() const { return FOnDeletion; }
    void SetOnDeletion(const TLVDeletedEvent& handler) { FOnDeletion = handler; }
    const TLVDeletedEvent& OnInsert() const { return FOnInsert; }
    void SetOnInsert(const TLVDeletedEvent& handler) { FOnInsert = handler; }

protected:
    TLVChangeEvent FOnChange;
    TLVChangingEvent FOnChanging;
    TLVSelectItemEvent FOnSelectItem;
    TLVColumnClickEvent FOnColumnClick;
    TLVCompareEvent FOnCompare;
    TLVEditingEvent FOnEditing;
    TLVEditedEvent FOnEdited;
    TLVDeletedEvent FOnDeletion;
    TLVDeletedEvent FOnInsert;
};

class TListView : public TCustomListView {
    RTL_DECLARE_CLASS(TListView, TCustomListView)
public:
    using TCustomListView::TCustomListView;
};

} // namespace vcl
