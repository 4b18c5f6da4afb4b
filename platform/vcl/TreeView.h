// Tree views: nodes in a hierarchy, selected one at a time, expanded and collapsed, with the
// VCL's events around each change.
#pragma once

#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TCustomTreeView;
class TTreeNodes;

class TTreeNode : public TPersistent {
    RTL_DECLARE_CLASS(TTreeNode, TPersistent)
public:
    using OwnerType = TTreeNodes;
    explicit TTreeNode(TTreeNodes* owner);
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    // Copies text, images, data and the expanded state (not the children).
    void Assign(const TPersistent* source) override;

    TTreeNodes* Owner() const { return FOwner; }
    TCustomTreeView* TreeView() const;
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    TTreeNode* Parent() const { return FParent; }
    // The children.
    int Count() const { return static_cast<int>(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    // EListError "List index out of bounds (n)" outside 0…Count-1.
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    // Depth: 0 for a node at the root.
    int Level() const;
    // Place among its siblings.
    int Index() const;
    // Place in the traversal of the whole tree (Items.Item order).
    int AbsoluteIndex() const;

    // Expanding a node without children does nothing; OnExpanding/OnCollapsing may refuse.
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool v);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // Whether every parent is expanded.
    bool IsVisible() const;
    bool Selected() const;
    // Selecting goes through the tree view (OnChanging may refuse); false clears the selection
    // when this node is the selected one.
    void SetSelected(bool v);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int v);
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int v);
    void* Data() const { return FData; }
    void SetData(void* v) { FData = v; }

    TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next (previous) node of the traversal: children first, then siblings, then the
    // parents' siblings. Null at the end.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The same, over the nodes whose parents are all expanded.
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool HasAsParent(const TTreeNode* node) const;

    // Deletes the node with its subtree (freed).
    void Delete();
    void DeleteChildren();

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    const std::vector<TTreeNode*>& Siblings() const;
    void Changed();
    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    std::string FText;
    void* FData = nullptr;
    int FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
    bool FExpanded = false;
};

// Every node of a tree view. Count and Item go over the whole tree in traversal order.
class TTreeNodes : public TPersistent {
    RTL_DECLARE_CLASS(TTreeNodes, TPersistent)
public:
    using OwnerType = TCustomTreeView;
    explicit TTreeNodes(TCustomTreeView* owner);
    ~TTreeNodes() override;
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    // Copies the whole tree: structure, texts, images, data and expanded states.
    void Assign(const TPersistent* source) override;

    TCustomTreeView* Owner() const { return FOwner; }
    int Count() const;
    // EListError "List index out of bounds (n)" outside 0…Count-1.
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    // Root nodes.
    int RootCount() const { return static_cast<int>(FRoots.size()); }

    // A new last sibling of sibling (at the root when null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    // A new first sibling of sibling (at the root when null).
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
    // A new last (first) child of parent (a root node when null).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A new node just before sibling (the last root when null).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    // Deletes the node with its subtree; a node of another tree is refused.
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, size_t position, const std::string& text);
    void Unlink(TTreeNode* node);
    void Invalidate() { FFlatValid = false; }
    const std::vector<TTreeNode*>& Flat() const;
    TCustomTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
    mutable std::vector<TTreeNode*> FFlat; // traversal order, rebuilt after a change
    mutable bool FFlatValid = false;
    int FUpdateCount = 0;
};

using TTVChangedEvent = rtl::TEvent<TObject*, TTreeNode*>;
using TTVChangingEvent = rtl::TEvent<TObject*, TTreeNode*, bool& /*AllowChange*/>;
using TTVExpandingEvent = rtl::TEvent<TObject*, TTreeNode*, bool& /*AllowExpansion*/>;
using TTVCollapsingEvent = rtl::TEvent<TObject*, TTreeNode*, bool& /*AllowCollapse*/>;
using TTVExpandedEvent = rtl::TEvent<TObject*, TTreeNode*>;

// One node is selected at a time. Code and user go through the same path: OnChanging may refuse
// the new selection, OnChange follows it. When the selected node goes (deleted, or hidden by
// collapsing a parent) the selection moves as a tree view moves it: to the next sibling, else
// the previous one, else the parent; to the collapsed node.
class TCustomTreeView : public TWinControl {
    RTL_DECLARE_CLASS(TCustomTreeView, TWinControl)
public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    TTreeNodes* Items() const { return FItems.get(); }
    void SetItems(TTreeNodes* v);
    TTreeNode* Selected() const { return FSelected; }
    // False when OnChanging refused.
    bool SetSelected(TTreeNode* node);
    void FullExpand();
    void FullCollapse();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v) { SetFlag(FHideSelection, v); }
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool v) { SetFlag(FShowLines, v); }
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool v) { SetFlag(FShowRoot, v); }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool v) { SetFlag(FShowButtons, v); }
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool v) { FAutoExpand = v; }
    int Indent() const { return FIndent; }
    void SetIndent(int v);

    // What the view reports: a click on a node (selects it, expands it with AutoExpand), a
    // click on its button (toggles it).
    void UserClick(TTreeNode* node);
    void UserToggle(TTreeNode* node);
    // Up and Down move over the visible nodes, Home and End to the first and last, Right
    // expands (or goes to the first child), Left collapses (or goes to the parent).
    void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
    virtual bool CanChange(TTreeNode* node);
    virtual void Change(TTreeNode* node);
    virtual bool CanExpand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void SetFlag(bool& flag, bool v);
    void NodesChanged();
    // A node and its subtree are leaving.
    void NodeRemoving(TTreeNode* node);
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    bool FReadOnly = false, FHideSelection = true, FShowLines = true, FShowRoot = true,
         FShowButtons = true, FAutoExpand = false;
    int FIndent = 19;

public:
    // Events (docs/conventions.md).
    const TTVChangedEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TTVChangedEvent& handler) { FOnChange = handler; }
    const TTVChangingEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TTVChangingEvent& handler) { FOnChanging = handler; }
    const TTVExpandingEvent& OnExpanding() const { return FOnExpanding; }
    void SetOnExpanding(const TTVExpandingEvent& handler) { FOnExpanding = handler; }
    const TTVCollapsingEvent& OnCollapsing() const { return FOnCollapsing; }
    void SetOnCollapsing(const TTVCollapsingEvent& handler) { FOnCollapsing = handler; }
    const TTVExpandedEvent& OnExpanded() const { return FOnExpanded; }
    void SetOnExpanded(const TTVExpandedEvent& handler) { FOnExpanded = handler; }
    const TTVExpandedEvent& OnCollapsed() const { return FOnCollapsed; }
    void SetOnCollapsed(const TTVExpandedEvent& handler) { FOnCollapsed = handler; }
    const TTVExpandedEvent& OnDeletion() const { return FOnDeletion; }
    void SetOnDeletion(const TTVExpandedEvent& handler) { FOnDeletion = handler; }

protected:
    TTVChangedEvent FOnChange;
    TTVChangingEvent FOnChanging;
    TTVExpandingEvent FOnExpanding;
    TTVCollapsingEvent FOnCollapsing;
    TTVExpandedEvent FOnExpanded;
    TTVExpandedEvent FOnCollapsed;
    TTVExpandedEvent FOnDeletion;
};

class TTreeView : public TCustomTreeView {
    RTL_DECLARE_CLASS(TTreeView, TCustomTreeView)
public:
    using TCustomTreeView::TCustomTreeView;
};

} // namespace vcl
