/*
 * Keeps an ordered list of items the collection deletes. An item joins through SetCollection,
 * which calls InsertItem to append it, stamp a fresh ID and notify. It leaves through RemoveItem,
 * which its destructor also calls. Changes reach Update only while no update count is open: null
 * means every item, otherwise the changed item.
 */
#include "platform/vcl/Collections.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>

namespace vcl {

RTL_BEGIN_ABSTRACT_CLASS(TCollectionItem, TPersistent)
RTL_END_CLASS

RTL_BEGIN_ABSTRACT_CLASS(TCollection, TPersistent)
RTL_END_CLASS

TCollectionItem::TCollectionItem(TCollection* collection) {
    if (collection) SetCollection(collection);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    // InsertItem and RemoveItem set and clear FCollection, so it is not assigned here.
    if (collection == FCollection) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    const auto& v = FCollection->FItems;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int index) {
    int cur = Index();
    if (cur < 0 || index == cur) return;
    auto& v = FCollection->FItems;
    // Example: with three items, SetIndex(10) moves the item to index 2 and SetIndex(-4) to 0.
    index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    v.erase(v.begin() + cur);
    v.insert(v.begin() + index, this);
    Changed(true);
}

std::string TCollectionItem::GetNamePath() const {
    if (!FCollection) return ClassName();
    return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool allItems) {
    // While an update is open, the change is dropped; EndUpdate later sends one change for all.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory factory, TPersistent* owner)
    : FFactory(std::move(factory)), FOwner(owner) {}

TCollection::~TCollection() {
    FUpdateCount = 1; // no updates while the items go
    Clear();
}

TCollectionItem* TCollection::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
    return FItems[size_t(index)];
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = FFactory(this);
    // The factory may already have attached the item; otherwise it is attached here.
    if (item->FCollection != this) item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // The item is appended and then moved, so Insert fires two changes.
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    delete GetItem(index);
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    rtl::TUpdateScope update(*this);
    // Each delete runs the item's destructor, which erases it from FItems through RemoveItem, so
    // the loop ends.
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == id) return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TCollection::StaticClassInfo())) {
        // Without this return, Clear would delete the very items about to be copied.
        if (source == this) return;
        const auto* other = static_cast<const TCollection*>(source);
        rtl::TUpdateScope update(*this);
        Clear();
        for (TCollectionItem* item : other->FItems)
            Add()->Assign(item);
        return;
    }
    TPersistent::Assign(source);
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // An EndUpdate with no open update is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

std::string TCollection::GetNamePath() const {
    if (!FOwner) return ClassName();
    std::string owner = FOwner->GetNamePath();
    // With an empty owner path, the name is only PropName.
    return owner.empty() ? PropName : owner + "." + PropName;
}

void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    Notify(item, true);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    Notify(item, false);
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    item->FCollection = nullptr;
    Changed();
}

} // namespace vcl
