/*
 * Keeps a tree of nodes and the view that selects and expands them. TTreeNodes owns the root
 * nodes, and each node owns its children and deletes them with itself. A node reaches its view
 * through its TTreeNodes, and a change to a node ends in NodesChanged, which repaints unless an
 * update is open. Index-based access goes through a pre-order list of all nodes, rebuilt lazily
 * after nodes are added or removed. With a view, each deletion passes through NodeRemoving, which
 * reports the subtree, moves the selection off it and unlinks it before the node is freed.
 */
#include "platform/vcl/TreeView.h"

#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>

namespace vcl {

namespace {

[[noreturn]] void IndexError(int index) {
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
}

void CheckOwner(const TTreeNode* node, const TTreeNodes* nodes) {
    // A null node passes, since callers read it as the top level.
    if (node && node->Owner() != nodes)
        throw EInvalidOperation("Tree node '" + node->Text() + "' belongs to another tree");
}

// Every node of the subtree, the node itself last (children are told before their parent).
void CollectPostOrder(TTreeNode* node, std::vector<TTreeNode*>& out) {
    // Example: for A with children B (holding C) and D, the order is C, B, D, A.
    for (int i = 0; i < node->Count(); ++i)
        CollectPostOrder(node->Item(i), out);
    out.push_back(node);
}

} // namespace

// ---- Nodes ---------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TTreeNode, TPersistent)
c.Str("Text", &TTreeNode::Text, &TTreeNode::SetText);
c.Int("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex);
c.Int("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex);
c.Int("StateIndex", &TTreeNode::StateIndex, &TTreeNode::SetStateIndex);
c.Bool("Expanded", &TTreeNode::Expanded, &TTreeNode::SetExpanded);
c.Bool("Selected", &TTreeNode::Selected, &TTreeNode::SetSelected);
RTL_END_CLASS

TTreeNode::TTreeNode(TTreeNodes* owner) : FOwner(owner) {}

TTreeNode::~TTreeNode() {
    // Frees only the subtree. The node must already be unlinked from its parent or from the roots,
    // as TTreeNodes::Delete does first.
    for (TTreeNode* child : FChildren)
        delete child;
}

void TTreeNode::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TTreeNode::StaticClassInfo())) {
        const auto* o = static_cast<const TTreeNode*>(source);
        // Setters are used so each change reaches the view; Data is copied directly. Expanded
        // comes last, and since SetExpanded ignores expanding a childless node, it only sticks
        // when children already exist. That is why the copy routines add children before calling
        // Assign.
        SetText(o->FText);
        SetImageIndex(o->FImageIndex);
        SetSelectedIndex(o->FSelectedIndex);
        SetStateIndex(o->FStateIndex);
        FData = o->FData;
        SetExpanded(o->FExpanded);
        return;
    }
    TPersistent::Assign(source);
}

TCustomTreeView* TTreeNode::TreeView() const {
    // Null when the list has no view, as while the view is being destroyed; nodes then raise no
    // events.
    return FOwner ? FOwner->Owner() : nullptr;
}

void TTreeNode::Changed() {
    if (TCustomTreeView* tv = TreeView()) tv->NodesChanged();
}

void TTreeNode::SetText(const std::string& v) {
    if (v == FText) return;
    FText = v;
    Changed();
}

TTreeNode* TTreeNode::Item(int index) const {
    // Indexes only the direct children.
    if (index < 0 || index >= Count()) IndexError(index);
    return FChildren[size_t(index)];
}

int TTreeNode::Level() const {
    // Roots are level 0.
    int level = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

const std::vector<TTreeNode*>& TTreeNode::Siblings() const {
    // Roots use the owner's root list as their siblings.
    return FParent ? FParent->FChildren : FOwner->FRoots;
}

int TTreeNode::Index() const {
    const auto& s = Siblings();
    auto it = std::find(s.begin(), s.end(), this);
    // Linear in the number of siblings. Gives -1 when the node is not in the list.
    return it == s.end() ? -1 : int(it - s.begin());
}

int TTreeNode::AbsoluteIndex() const {
    // The place in the pre-order list of the whole tree, collapsed branches included.
    const auto& flat = FOwner->Flat();
    auto it = std::find(flat.begin(), flat.end(), this);
    return it == flat.end() ? -1 : int(it - flat.begin());
}

void TTreeNode::SetExpanded(bool v) {
    // Expanding a node with no children is ignored, so a childless node never counts as expanded.
    if (v == FExpanded || (v && FChildren.empty())) return;
    TCustomTreeView* tv = TreeView();
    if (v) {
        // OnExpanding may refuse and leave the node as it was. OnExpanded runs only after the
        // state has changed.
        if (tv && !tv->CanExpand(this)) return;
        FExpanded = true;
        if (tv) tv->OnExpanded()(tv, this);
    } else {
        if (tv && !tv->CanCollapse(this)) return;
        FExpanded = false;
        // The selection does not stay hidden: it moves to the collapsed node.
        if (tv && tv->FSelected && tv->FSelected->HasAsParent(this)) tv->SetSelected(this);
        if (tv) tv->OnCollapsed()(tv, this);
    }
    Changed();
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    // Parent first, so each level is opened before its children are asked. The children are copied
    // first, so handlers that change the list do not disturb the loop.
    if (recurse)
        for (TTreeNode* child : std::vector<TTreeNode*>(FChildren))
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    // Children first, so a selection deep in the branch climbs level by level and ends on this
    // node.
    if (recurse)
        for (TTreeNode* child : std::vector<TTreeNode*>(FChildren))
            child->Collapse(true);
    SetExpanded(false);
}

bool TTreeNode::IsVisible() const {
    // Visible means every ancestor is expanded. Scrolling is not taken into account.
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded) return false;
    return true;
}

bool TTreeNode::Selected() const {
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this;
}

void TTreeNode::SetSelected(bool v) {
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    // Clearing drops the selection only when this node holds it. Selecting may still be refused by
    // OnChanging.
    if (v)
        tv->SetSelected(this);
    else if (tv->Selected() == this)
        tv->SetSelected(nullptr);
}

void TTreeNode::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed();
}

void TTreeNode::SetSelectedIndex(int v) {
    if (v == FSelectedIndex) return;
    FSelectedIndex = v;
    Changed();
}

void TTreeNode::SetStateIndex(int v) {
    if (v == FStateIndex) return;
    FStateIndex = v;
    Changed();
}

TTreeNode* TTreeNode::getNextSibling() const {
    const auto& s = Siblings();
    int i = Index();
    // A node not found among its siblings has no neighbours.
    return i >= 0 && size_t(i) + 1 < s.size() ? s[size_t(i) + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const auto& s = Siblings();
    int i = Index();
    return i > 0 ? s[size_t(i) - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    // Pre-order: the first child, else the next sibling of the nearest node on the way up that has
    // one. Example: in A (B, C), D the order runs A, B, C, D.
    if (!FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
    // The reverse of GetNext: the previous sibling's deepest last descendant, or the parent when
    // there is no previous sibling.
    TTreeNode* p = getPrevSibling();
    if (!p) return FParent;
    while (!p->FChildren.empty())
        p = p->FChildren.back();
    return p;
}

TTreeNode* TTreeNode::GetNextVisible() const {
    // Like GetNext, but collapsed nodes are not entered. It assumes the node itself is shown.
    if (FExpanded && !FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* p = getPrevSibling();
    if (!p) return FParent;
    // Descends only through expanded nodes.
    while (p->FExpanded && !p->FChildren.empty())
        p = p->FChildren.back();
    return p;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
    // Strict ancestry: a node is not its own parent, and null gives false.
    if (!node) return false;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (p == node) return true;
    return false;
}

void TTreeNode::Delete() {
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren() {
    // Children go from the back, each removal shrinking the list until it is empty. The update
    // scope makes NodesChanged wait until the scope ends. When the last child goes, Unlink clears
    // this node's Expanded flag.
    rtl::TUpdateScope update(*FOwner);
    while (!FChildren.empty())
        FOwner->Delete(FChildren.back());
}

// ---- The node list -------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TTreeNodes, TPersistent)
RTL_END_CLASS

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes() {
    // Frees each root's subtree without events and without unlinking.
    for (TTreeNode* node : FRoots)
        delete node;
}

const std::vector<TTreeNode*>& TTreeNodes::Flat() const {
    // Invalidate clears the cache on each insert or unlink. It is rebuilt here by walking GetNext
    // from the first node.
    if (!FFlatValid) {
        FFlat.clear();
        for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
            FFlat.push_back(n);
        FFlatValid = true;
    }
    return FFlat;
}

int TTreeNodes::Count() const {
    // Counts every node, collapsed ones included.
    return int(Flat().size());
}

TTreeNode* TTreeNodes::Item(int index) const {
    const auto& flat = Flat();
    if (index < 0 || size_t(index) >= flat.size()) IndexError(index);
    return flat[size_t(index)];
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, size_t position, const std::string& text) {
    auto* node = new TTreeNode(this);
    node->FText = text;
    node->FParent = parent;
    auto& list = parent ? parent->FChildren : FRoots;
    // The position is clamped to the list size, so SIZE_MAX appends. A new child does not expand a
    // collapsed parent.
    list.insert(list.begin() + std::ptrdiff_t(std::min(position, list.size())), node);
    Invalidate();
    if (FOwner) FOwner->NodesChanged();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    CheckOwner(sibling, this);
    // A null sibling adds a root at the end. Otherwise the node goes last among the sibling's
    // siblings.
    return InsertNode(sibling ? sibling->FParent : nullptr, SIZE_MAX, text);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
    TTreeNode* node = Add(sibling, text);
    // Data is set after NodesChanged has already run for the new node.
    node->FData = data;
    return node;
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    CheckOwner(sibling, this);
    return InsertNode(sibling ? sibling->FParent : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    CheckOwner(parent, this);
    return InsertNode(parent, SIZE_MAX, text);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
    TTreeNode* node = AddChild(parent, text);
    node->FData = data;
    return node;
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
    CheckOwner(parent, this);
    return InsertNode(parent, 0, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    CheckOwner(sibling, this);
    if (!sibling) return InsertNode(nullptr, SIZE_MAX, text);
    // Inserts before the sibling, at its current index.
    return InsertNode(sibling->FParent, size_t(sibling->Index()), text);
}

void TTreeNodes::Unlink(TTreeNode* node) {
    auto& list = node->FParent ? node->FParent->FChildren : FRoots;
    list.erase(std::find(list.begin(), list.end(), node));
    // A node without children shows no button: it is no longer expanded.
    if (node->FParent && node->FParent->FChildren.empty()) node->FParent->FExpanded = false;
    // Cleared so a node out of the tree no longer points into it.
    node->FParent = nullptr;
    Invalidate();
}

void TTreeNodes::Delete(TTreeNode* node) {
    // Null does nothing, and a node of another tree throws.
    if (!node) return;
    CheckOwner(node, this);
    // With a view, NodeRemoving reports the subtree and unlinks it; without a view the node is
    // only unlinked. In both cases the whole subtree is freed next.
    if (FOwner)
        FOwner->NodeRemoving(node); // tells of the subtree and moves the selection off it
    else
        Unlink(node);
    delete node;
    if (FOwner) FOwner->NodesChanged();
}

void TTreeNodes::Clear() {
    if (FRoots.empty()) return;
    // Roots go from the back through Delete, so OnDeletion and selection moves still happen, but
    // the view is refreshed once at the end.
    rtl::TUpdateScope update(*this);
    while (!FRoots.empty())
        Delete(FRoots.back());
}

void TTreeNodes::EndUpdate() {
    // Only the call that brings the count back to zero refreshes the view, once. An EndUpdate with
    // no open update does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner) FOwner->NodesChanged();
}

namespace {
void CopyChildren(TTreeNodes& to, TTreeNode* parent, const TTreeNode* from) {
    for (int i = 0; i < from->Count(); ++i) {
        const TTreeNode* src = from->Item(i);
        // Each copy is added with its text, given its children, and only then assigned, so its
        // Expanded state is kept.
        TTreeNode* node = to.AddChild(parent, src->Text());
        CopyChildren(to, node, src);
        node->Assign(src);
    }
}
} // namespace

void TTreeNodes::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(TTreeNodes::StaticClassInfo())) {
        // Copying onto itself would clear the source first, so it is skipped.
        if (source == this) return;
        const auto* o = static_cast<const TTreeNodes*>(source);
        rtl::TUpdateScope update(*this);
        // Clear reports every old node through OnDeletion and moves the selection off before the
        // copy is made.
        Clear();
        for (const TTreeNode* root : o->FRoots) {
            TTreeNode* node = Add(nullptr, root->Text());
            CopyChildren(*this, node, root);
            node->Assign(root);
        }
        return;
    }
    TPersistent::Assign(source);
}

// ---- The tree view -------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TCustomTreeView, TWinControl)
c.Obj("Items", &TCustomTreeView::Items, &TCustomTreeView::SetItems);
c.Bool("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly);
c.Bool("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection);
c.Bool("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines);
c.Bool("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot);
c.Bool("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons);
c.Bool("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand);
c.Int("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent);
c.Event("OnChange", &TCustomTreeView::FOnChange, "TTVChangedEvent");
c.Event("OnChanging", &TCustomTreeView::FOnChanging, "TTVChangingEvent");
c.Event("OnExpanding", &TCustomTreeView::FOnExpanding, "TTVExpandingEvent");
c.Event("OnCollapsing", &TCustomTreeView::FOnCollapsing, "TTVCollapsingEvent");
c.Event("OnExpanded", &TCustomTreeView::FOnExpanded, "TTVExpandedEvent");
c.Event("OnCollapsed", &TCustomTreeView::FOnCollapsed, "TTVExpandedEvent");
c.Event("OnDeletion", &TCustomTreeView::FOnDeletion, "TTVExpandedEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TTreeView, TCustomTreeView)
RTL_END_CLASS

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TTreeNodes>(this)) {
    // Takes focus with Tab, uses the window colour and starts 121 × 97.
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() {
    // The selection is dropped without OnChanging or OnChange.
    FSelected = nullptr;
    // Nodes go without events: the tree is being destroyed.
    FItems->FOwner = nullptr;
}

void TCustomTreeView::SetItems(TTreeNodes* v) {
    // Copies the given nodes into this view's own list. The argument stays the caller's, and null
    // is ignored.
    if (v) FItems->Assign(v);
}

void TCustomTreeView::SetFlag(bool& flag, bool v) {
    // Shared by the flag properties; only a real change repaints.
    if (flag == v) return;
    flag = v;
    ViewChanged(TViewChange::vcState);
}

void TCustomTreeView::SetIndent(int v) {
    // Negative indents are ignored, not clamped.
    if (v < 0 || v == FIndent) return;
    FIndent = v;
    ViewChanged(TViewChange::vcState);
}

void TCustomTreeView::NodesChanged() {
    if (FItems->FUpdateCount == 0) ViewChanged(TViewChange::vcState);
}

bool TCustomTreeView::CanChange(TTreeNode* node) {
    bool allow = true;
    // allow starts true and the handler may clear it. node is null when the selection is being
    // cleared.
    FOnChanging(this, node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
    // Repaints, then tells OnChange, which may get null.
    ViewChanged(TViewChange::vcState);
    FOnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
    bool allow = true;
    FOnExpanding(this, node, allow);
    return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
    bool allow = true;
    FOnCollapsing(this, node, allow);
    return allow;
}

bool TCustomTreeView::SetSelected(TTreeNode* node) {
    // Reselecting the same node succeeds without events.
    if (node == FSelected) return true;
    // A node of another tree gives false rather than an exception.
    if (node && node->FOwner != FItems.get()) return false;
    if (!CanChange(node)) return false;
    FSelected = node;
    // A selected node is shown: its parents open.
    if (node)
        for (TTreeNode* p = node->FParent; p; p = p->FParent)
            if (!p->FExpanded) p->SetExpanded(true);
    // Each ancestor's OnExpanding may refuse, which leaves the selected node hidden. OnChange runs
    // after the parents have opened.
    Change(node);
    return true;
}

void TCustomTreeView::NodeRemoving(TTreeNode* node) {
    std::vector<TTreeNode*> going;
    // Children before parents, while the subtree is still linked, so handlers can still look at
    // it.
    CollectPostOrder(node, going);
    for (TTreeNode* n : going)
        FOnDeletion(this, n);
    // The selection is affected when it is the node itself or any node below it.
    const bool hadSelection = FSelected && (FSelected == node || FSelected->HasAsParent(node));
    TTreeNode* next = nullptr;
    if (hadSelection) {
        // The successor is the next sibling, else the previous one, else the parent, else nothing.
        // Example: deleting B from A (B, C) while B's child is selected moves the selection to C.
        next = node->getNextSibling();
        if (!next) next = node->getPrevSibling();
        if (!next) next = node->FParent;
        // Cleared before unlinking, so the view never holds a node that is leaving the tree.
        FSelected = nullptr;
    }
    FItems->Unlink(node);
    // The deletion cannot be refused, so the new selection is not asked for either.
    if (hadSelection) {
        FSelected = next;
        Change(next);
    }
}

void TCustomTreeView::FullExpand() {
    rtl::TUpdateScope update(*FItems);
    // The roots are copied before the walk. The update scope leaves one repaint for the end,
    // though OnExpanding and OnExpanded still run for each node.
    for (TTreeNode* root : std::vector<TTreeNode*>(FItems->FRoots))
        root->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    rtl::TUpdateScope update(*FItems);
    // Same as FullExpand, collapsing instead, with one repaint at the end.
    for (TTreeNode* root : std::vector<TTreeNode*>(FItems->FRoots))
        root->Collapse(true);
}

void TCustomTreeView::UserClick(TTreeNode* node) {
    // Toggles only with AutoExpand and an accepted selection, which includes a click on the node
    // already selected. Click runs in every case.
    if (node && node->FOwner == FItems.get() && SetSelected(node) && FAutoExpand)
        node->SetExpanded(!node->Expanded());
    Click();
}

void TCustomTreeView::UserToggle(TTreeNode* node) {
    // Expands or collapses without selecting, though collapsing still moves a selection hidden
    // below the node onto it.
    if (node && node->FOwner == FItems.get()) node->SetExpanded(!node->Expanded());
}

void TCustomTreeView::KeyDown(uint16_t& key, TShiftState shift) {
    // The base handler may consume the key by setting it to 0.
    TWinControl::KeyDown(key, shift);
    if (key == 0) return;
    TTreeNode* sel = FSelected;
    TTreeNode* target = nullptr;
    switch (key) {
    case VK_DOWN:
        // Without a selection, both Up and Down go to the first node.
        target = sel ? sel->GetNextVisible() : FItems->GetFirstNode();
        break;
    case VK_UP:
        target = sel ? sel->GetPrevVisible() : FItems->GetFirstNode();
        break;
    case 0x24: /* VK_HOME */
        target = FItems->GetFirstNode();
        break;
    case 0x23: /* VK_END */
        if (!FItems->FRoots.empty()) {
            target = FItems->FRoots.back();
            // End reaches the last shown node: the last root, then the last child at each expanded
            // level.
            while (target->Expanded() && target->HasChildren())
                target = target->GetLastChild();
        }
        break;
    case VK_RIGHT:
        if (sel && sel->HasChildren()) {
            // Right opens a collapsed node, or on an open one moves to its first child. A leaf
            // does nothing.
            if (!sel->Expanded())
                sel->SetExpanded(true);
            else
                target = sel->getFirstChild();
        }
        break;
    case VK_LEFT:
        if (sel) {
            // Left closes an open node, or else moves to its parent. On a collapsed root nothing
            // moves.
            if (sel->Expanded())
                sel->SetExpanded(false);
            else
                target = sel->Parent();
        }
        break;
    default:
        // Other keys return with key unchanged.
        return;
    }
    if (target) SetSelected(target);
    // A handled key is consumed even when there was nowhere to move or the selection was refused.
    key = 0;
}

} // namespace vcl
