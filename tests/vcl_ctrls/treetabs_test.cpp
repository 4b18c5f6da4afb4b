// Tree views and tab sets: the model headless, then both shown offscreen through their views.
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TreeView.h"
#include "platform/vcl/qt/QtViews.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// Logs tree events as text and lets a test refuse a change, expand or collapse by clearing the
// matching flag, which each handler copies into its allow argument.
struct TreeLog : TObject {
    std::vector<std::string> Events;
    bool AllowChange = true, AllowExpand = true, AllowCollapse = true;
    // A null node, as when nothing is selected, shows as "nil".
    static std::string T(TTreeNode* n) { return n ? n->Text() : "nil"; }
    void Changing(TObject*, TTreeNode* n, bool& allow) {
        Events.push_back("changing " + T(n));
        allow = AllowChange;
    }
    void Change(TObject*, TTreeNode* n) { Events.push_back("change " + T(n)); }
    void Expanding(TObject*, TTreeNode* n, bool& allow) {
        Events.push_back("expanding " + T(n));
        allow = AllowExpand;
    }
    void Collapsing(TObject*, TTreeNode* n, bool& allow) {
        Events.push_back("collapsing " + T(n));
        allow = AllowCollapse;
    }
    void Deletion(TObject*, TTreeNode* n) { Events.push_back("delete " + T(n)); }
    // Joins the entries with commas and empties the log, so each check sees only the events since
    // the previous Take.
    std::string Take() {
        std::string s;
        for (const auto& e : Events)
            s += (s.empty() ? "" : ", ") + e;
        Events.clear();
        return s;
    }
};

// a            Built out of order: each way of adding a node puts it in its own place.
//   a1
//     a1x
//   a2
// b
//   b1
// c
struct TreeTest : ::testing::Test {
    // Each add call picks its own place: Insert(C) puts b before c, AddFirst(C) puts a first among
    // c's siblings, AddChild appends a2 under a and AddChildFirst puts a1 ahead of it. Handlers
    // are attached after the build, so building logs nothing.
    TreeTest() {
        Tree->SetParent(Form);
        TTreeNodes* n = Tree->Items();
        C = n->Add(nullptr, "c");
        B = n->Insert(C, "b");
        A = n->AddFirst(C, "a");
        A2 = n->AddChild(A, "a2");
        A1 = n->AddChildFirst(A, "a1");
        A1x = n->AddChild(A1, "a1x");
        B1 = n->AddChild(B, "b1");
        Tree->SetOnChanging(rtl::MethodOf<&TreeLog::Changing>(&L));
        Tree->SetOnChange(rtl::MethodOf<&TreeLog::Change>(&L));
        Tree->SetOnExpanding(rtl::MethodOf<&TreeLog::Expanding>(&L));
        Tree->SetOnCollapsing(rtl::MethodOf<&TreeLog::Collapsing>(&L));
        Tree->SetOnDeletion(rtl::MethodOf<&TreeLog::Deletion>(&L));
    }
    // Form owns Tree, so this frees the tree and its nodes too.
    ~TreeTest() override { delete Form; }
    // Lists the texts by absolute index, which is depth-first order over every node, expanded or
    // not.
    std::string Order() {
        std::string s;
        for (int i = 0; i < Tree->Items()->Count(); ++i)
            s += Tree->Items()->Item(i)->Text() + " ";
        return s;
    }
    TForm* Form = new TForm(nullptr);
    TTreeView* Tree = new TTreeView(Form);
    TTreeNode *A, *A1, *A1x, *A2, *B, *B1, *C;
    TreeLog L;
};

TEST_F(TreeTest, NodesInTraversalOrderWithTheirPlaces) {
    EXPECT_EQ(Order(), "a a1 a1x a2 b b1 c ");
    EXPECT_EQ(Tree->Items()->GetFirstNode(), A);
    // Level is the depth from the roots, Index the place among siblings, Absolute the depth-first
    // position, Count the direct children only: a counts a1 and a2 but not a1x. GetNext and
    // GetPrev walk depth-first whatever is expanded, so a2's previous node is a1x, the last
    // descendant of its previous sibling.
    const struct {
        TTreeNode* Node;
        TTreeNode* Parent;
        int Level, Index, Absolute, Count;
        TTreeNode *NextSibling, *Next, *Prev;
    } cases[] = {
        {A, nullptr, 0, 0, 0, 2, B, A1, nullptr},
        {A1, A, 1, 0, 1, 1, A2, A1x, A},
        {A1x, A1, 2, 0, 2, 0, nullptr, A2, A1},
        {A2, A, 1, 1, 3, 0, nullptr, B, A1x},
        {B, nullptr, 0, 1, 4, 1, C, B1, A2},
        {B1, B, 1, 0, 5, 0, nullptr, C, B},
        {C, nullptr, 0, 2, 6, 0, nullptr, nullptr, B1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Node->Text());
        EXPECT_EQ(c.Node->Parent(), c.Parent);
        EXPECT_EQ(c.Node->Level(), c.Level);
        EXPECT_EQ(c.Node->Index(), c.Index);
        EXPECT_EQ(c.Node->AbsoluteIndex(), c.Absolute);
        EXPECT_EQ(Tree->Items()->Item(c.Absolute), c.Node);
        EXPECT_EQ(c.Node->Count(), c.Count);
        EXPECT_EQ(c.Node->getNextSibling(), c.NextSibling);
        EXPECT_EQ(c.Node->GetNext(), c.Next);
        EXPECT_EQ(c.Node->GetPrev(), c.Prev);
    }
    EXPECT_EQ(A->Item(1), A2);
    // Seven nodes give absolute indices 0 to 6, and a has two children, so both reads throw.
    EXPECT_THROW(Tree->Items()->Item(7), rtl::EListError);
    EXPECT_THROW(A->Item(2), rtl::EListError);
    // A node from another tree is no place to add to.
    TTreeView other(nullptr);
    // Adding under a node of another tree throws and adds nothing.
    EXPECT_THROW(other.Items()->AddChild(A, "x"), EInvalidOperation);
    EXPECT_EQ(other.Items()->Count(), 0);
    // A copy keeps shape, texts and states.
    A->Expand(false);
    other.Items()->Assign(Tree->Items());
    EXPECT_EQ(other.Items()->Count(), 7);
    EXPECT_EQ(other.Items()->Item(2)->Text(), "a1x");
    EXPECT_EQ(other.Items()->Item(2)->Level(), 2);
    EXPECT_TRUE(other.Items()->Item(0)->Expanded());
}

TEST_F(TreeTest, DeletingASubtreeTellsOfEveryNodeAndMovesTheSelection) {
    // SetSelected reports whether the change went through.
    ASSERT_TRUE(Tree->SetSelected(A1x));
    EXPECT_TRUE(A->Expanded() && A1->Expanded()) << "a selected node is shown";
    L.Take();
    // Deletion is reported children first, and moving the selection to the next sibling fires
    // OnChange without asking OnChanging.
    A1->Delete(); // the selection was inside
    EXPECT_EQ(L.Take(), "delete a1x, delete a1, change a2") << "next sibling takes it";
    EXPECT_EQ(Tree->Selected(), A2);
    EXPECT_EQ(Order(), "a a2 b b1 c ");
    // Indices renumber: a2 is now a's first child, and b comes third after a and a2.
    EXPECT_EQ(A2->Index(), 0);
    EXPECT_EQ(B->AbsoluteIndex(), 2);
    A2->Delete(); // no sibling is left: the parent, which now has no children to show
    EXPECT_EQ(Tree->Selected(), A);
    EXPECT_FALSE(A->Expanded());
    EXPECT_EQ(L.Take(), "delete a2, change a");
    Tree->SetSelected(C);
    L.Take();
    C->Delete(); // the last root: the one before
    EXPECT_EQ(Tree->Selected(), B);
    // DeleteChildren removes b1 but keeps b.
    B->DeleteChildren();
    EXPECT_EQ(Order(), "a b ");
    // Clear removes every node and leaves no selection and no first node.
    Tree->Items()->Clear();
    EXPECT_EQ(Tree->Items()->Count(), 0);
    EXPECT_EQ(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->Items()->GetFirstNode(), nullptr);
}

TEST_F(TreeTest, OnChangingAndTheExpandEventsMayRefuse) {
    L.AllowChange = false;
    // A refused change returns false, leaves the selection empty and logs no change.
    EXPECT_FALSE(Tree->SetSelected(B));
    EXPECT_EQ(Tree->Selected(), nullptr);
    EXPECT_EQ(L.Take(), "changing b");
    // Selecting through the node asks OnChanging the same way.
    B->SetSelected(true);
    EXPECT_FALSE(B->Selected());
    EXPECT_EQ(L.Take(), "changing b");
    L.AllowChange = true;
    uint16_t key = VK_DOWN;
    Tree->DoKeyDown(key, {});
    EXPECT_EQ(Tree->Selected(), A) << "Down from nothing takes the first node";
    // An allowed change logs changing, then change.
    EXPECT_EQ(L.Take(), "changing a, change a");

    // Keys walk the visible nodes: Right opens, then enters; Left leaves, then closes.
    auto press = [&](uint16_t k) {
        Tree->DoKeyDown(k, {});
        return TreeLog::T(Tree->Selected());
    };
    EXPECT_EQ(press(VK_DOWN), "b") << "a's children are hidden";
    EXPECT_EQ(press(VK_UP), "a");
    EXPECT_EQ(press(VK_RIGHT), "a");
    EXPECT_TRUE(A->Expanded());
    EXPECT_EQ(press(VK_RIGHT), "a1");
    EXPECT_EQ(press(VK_DOWN), "a2") << "a1 stays closed";
    // Left from a2, a leaf, goes to its parent and closes nothing.
    EXPECT_EQ(press(VK_LEFT), "a");
    EXPECT_EQ(press(0x23 /* End */), "c");
    L.Take();

    L.AllowCollapse = false;
    // A refused collapse leaves a open.
    A->Collapse(false);
    EXPECT_TRUE(A->Expanded());
    L.AllowCollapse = true;
    Tree->SetSelected(A2);
    L.Take();
    A->SetExpanded(false); // the selection would be hidden: it moves to the collapsed node
    // Collapsing is asked first; the selection then moves with the usual changing and change.
    EXPECT_EQ(L.Take(), "collapsing a, changing a, change a");
    EXPECT_EQ(Tree->Selected(), A);
    L.AllowExpand = false;
    // FullExpand asks OnExpanding, so refusing keeps a closed.
    Tree->FullExpand();
    EXPECT_FALSE(A->Expanded());
    L.AllowExpand = true;
    C->Expand(false);
    EXPECT_FALSE(C->Expanded()) << "a node without children does not open";
    Tree->FullExpand();
    // FullExpand opens nested nodes such as a1 as well; FullCollapse closes them all.
    EXPECT_TRUE(A->Expanded() && A1->Expanded() && B->Expanded());
    Tree->FullCollapse();
    EXPECT_FALSE(A->Expanded() || A1->Expanded() || B->Expanded());
}

// ---- Tab set -------------------------------------------------------------------------------

struct TabLog : TObject {
    std::vector<std::string> Events;
    bool Allow = true;
    // Receives the tab about to be chosen and copies Allow into allow, so a test can refuse it.
    void Change(TObject*, int newTab, bool& allow) {
        Events.push_back("change " + std::to_string(newTab));
        allow = Allow;
    }
    void Click(TObject*) { Events.push_back("click"); }
};

TEST(TabSet, TheTabIndexStaysOnATabAndOnChangeMayRefuse) {
    TForm form(nullptr);
    auto* tabs = new TTabSet(&form);
    tabs->SetParent(&form);
    TabLog log;
    tabs->SetOnChange(rtl::MethodOf<&TabLog::Change>(&log));
    tabs->SetOnClick(rtl::MethodOf<&TabLog::Click>(&log));
    // A new tab set has no tabs and index -1, and any index set then throws.
    EXPECT_EQ(tabs->TabIndex(), -1);
    EXPECT_THROW(tabs->SetTabIndex(0), rtl::EListError) << "no tabs yet";
    tabs->Tabs()->SetText("客户\r\n部门\r\n币别");
    // Three tabs allow indices 0 to 2, so -2 and 3 throw.
    for (int bad : {-2, 3})
        EXPECT_THROW(tabs->SetTabIndex(bad), rtl::EListError) << bad;
    tabs->SetTabIndex(1);
    EXPECT_EQ(tabs->TabIndex(), 1);
    // An accepted change fires OnChange with the new index, then OnClick.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"change 1", "click"}));
    log.Events.clear();
    log.Allow = false;
    // Refused: the index stays at 1 and no click follows.
    tabs->SetTabIndex(2);
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_EQ(log.Events, std::vector<std::string>{"change 2"});
    log.Allow = true;
    // A press on a tab selects it.
    TRect r = tabs->ItemRect(2);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_LT(tabs->ItemRect(0).Right, r.Right);
    tabs->MouseDown(TMouseButton::mbLeft, {}, (r.Left + r.Right) / 2, r.Bottom / 2);
    EXPECT_EQ(tabs->TabIndex(), 2);
    // A point far to the left of every tab hits none.
    EXPECT_EQ(tabs->ItemAtPos(r.Left - 1000, 2), -1);
    // Tabs taken away pull the index back onto the last one left; none left, no index.
    tabs->Tabs()->Delete(2);
    // Tab 2 was selected; with two tabs left, 1 is the last index.
    EXPECT_EQ(tabs->TabIndex(), 1);
    tabs->Tabs()->Clear();
    EXPECT_EQ(tabs->TabIndex(), -1);
}

TEST(TreeTabsResources, ReadWithTheTabIndexBeforeTheTabs) {
    TForm form(nullptr);
    // The index may come before the tabs.
    ReadFormResource(&form, R"(object F: TForm
  object ts: TTabSet
    TabIndex = 1
    Tabs.Strings = ('客户' '部门')
    SelectedColor = clWindow
  end
  object tv: TTreeView
    ShowLines = False
    ReadOnly = True
  end
end
)",
                     "TfrmTreeTabs");
    auto* tabs = static_cast<TTabSet*>(form.FindComponent("ts"));
    ASSERT_TRUE(tabs);
    // Reading does not fail on the early index, and the set ends on tab 1 with both tabs present.
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_EQ(tabs->Tabs()->Count(), 2);
    EXPECT_EQ(tabs->SelectedColor(), clWindow);
    auto* tree = static_cast<TTreeView*>(form.FindComponent("tv"));
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->ShowLines());
    EXPECT_TRUE(tree->ReadOnly());
}

// ---- Views ---------------------------------------------------------------------------------

QString RenderPath(const char* name) {
    // The directory comes from the environment variable read here, else the system temp directory,
    // and is created if missing before the file name is appended.
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

TEST(TreeTabsViews, TheTreeAndTheTabSetShowTheModelAndClicksGoThroughIt) {
    // Needs a QApplication made before the tests run; the views are installed and enabled before
    // any control exists.
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    qt::InstallQtViews();
    SetViewsEnabled(true);
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 320, 220);
    form->SetCaption("科目");
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(8, 8, 300, 150);
    // AddChild with no parent makes a root; Add(ar, ...) adds ap as a sibling after ar, giving two
    // top-level items.
    TTreeNode* ar = tree->Items()->AddChild(nullptr, "应收账款");
    tree->Items()->AddChild(ar, "坏账冲销");
    tree->Items()->AddChild(ar, "预收冲销");
    TTreeNode* ap = tree->Items()->Add(ar, "应付账款");
    tree->Items()->AddChild(ap, "付款单");
    auto* tabs = new TTabSet(form);
    tabs->SetParent(form);
    tabs->SetBounds(8, 166, 300, 21);
    tabs->Tabs()->SetText("客户\r\n部门\r\n币别");
    tabs->SetTabIndex(1);
    // Expanding and selecting after Show must reach widgets already made; processEvents lets
    // queued updates run.
    form->Show();
    ar->Expand(false);
    tree->SetSelected(ar->Item(1));
    QApplication::processEvents();

    auto* widget = qobject_cast<QTreeWidget*>(qt::WidgetOf(*tree));
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->topLevelItemCount(), 2);
    QTreeWidgetItem* qar = widget->topLevelItem(0);
    EXPECT_EQ(qar->text(0), "应收账款");
    EXPECT_TRUE(qar->isExpanded());
    EXPECT_FALSE(widget->topLevelItem(1)->isExpanded());
    // The model's selection, ar's second child, is the widget's current item.
    EXPECT_EQ(widget->currentItem(), qar->child(1));
    // Texts changed in the model show; a click selects through the model.
    ar->Item(0)->SetText("坏账核销");
    // A text set in the model is in the widget with no event processing between.
    EXPECT_EQ(qar->child(0)->text(0), "坏账核销");
    QRect cell = widget->visualItemRect(qar->child(0));
    // The click lands at the centre of the first child's cell and is routed into the model's
    // selection.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(tree->Selected(), ar->Item(0));
    // The expand button of a closed node opens it in the model too.
    widget->expandItem(widget->topLevelItem(1));
    EXPECT_TRUE(ap->Expanded());
    // Adding a node remakes the items.
    tree->Items()->AddChild(ap, "预付款");
    EXPECT_EQ(widget->topLevelItem(1)->childCount(), 2);
    QApplication::processEvents();
    // save returns false when the file cannot be written.
    QImage shot = qt::WidgetOf(*form)->grab().toImage();
    EXPECT_TRUE(shot.save(RenderPath("treetabs.png")));
    // The selected tab is drawn in its own colour, the others in theirs.
    const QImage* tabImage = tabs->PaintedImage();
    ASSERT_TRUE(tabImage);
    TRect on = tabs->ItemRect(1), off = tabs->ItemRect(2);
    // ColorToRGB yields red in the low byte, then green, then blue, so the bytes are reordered for
    // qRgb; e.g. 0x00FF0000 becomes qRgb(0, 0, 255).
    auto rgb = [](TColor c) {
        uint32_t bgr = ColorToRGB(c);
        return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    };
    // Pixels are compared without alpha, at a point inside tab 1 near its lower edge and one
    // inside tab 2.
    EXPECT_EQ(tabImage->pixel(on.Left + 8, on.Bottom - 4) & 0xFFFFFF,
              rgb(tabs->SelectedColor()) & 0xFFFFFF);
    EXPECT_EQ(tabImage->pixel(off.Right - 8, off.Bottom - 4) & 0xFFFFFF,
              rgb(tabs->UnselectedColor()) & 0xFFFFFF);
    // The form and its controls are freed before the views are turned off again.
    delete form;
    SetViewsEnabled(false);
}

} // namespace
