/*
 * Tests the list view, page control, tool bar and status bar by driving them with simulated
 * clicks, keys and mouse moves as well as with plain property calls. Logging objects record each
 * handler call as a string, so a test can compare the whole order of events at once. Other checks
 * read selection, geometry and the pixels of the painted image. Form resources in text form go
 * through ReadFormResource to check collections, the active page and the line numbers reported in
 * parse errors. Each fixture's form owns its controls, so deleting the form frees them all.
 */
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormParser.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// Each entry is the item's caption followed by the integer value of the TItemChange passed in, for
// example "changing b 2". AllowState and AllowEdit let a test refuse changes of state or the start
// of an edit.
struct ListLog : TObject {
    std::vector<std::string> Events;
    bool AllowState = true, AllowEdit = true;
    // A null item is logged as "nil", so a handler called without an item still leaves a readable
    // entry.
    static std::string Cap(TListItem* i) { return i ? i->Caption() : "nil"; }
    void Changing(TObject*, TListItem* i, TItemChange c, bool& allow) {
        Events.push_back("changing " + Cap(i) + " " + std::to_string(int(c)));
        // Only state changes can be refused here; for any other kind of change, allow keeps
        // whatever value the list passed in.
        if (c == TItemChange::ctState) allow = AllowState;
    }
    void Change(TObject*, TListItem* i, TItemChange c) {
        Events.push_back("change " + Cap(i) + " " + std::to_string(int(c)));
    }
    void SelectItem(TObject*, TListItem* i, bool sel) {
        Events.push_back(std::string(sel ? "select " : "unselect ") + Cap(i));
    }
    void Editing(TObject*, TListItem*, bool& allow) { allow = AllowEdit; }
    // The handler wraps the new text in brackets, so an edit to "new" ends as the caption "[new]".
    // This shows the handler's rewrite is what gets stored.
    void Edited(TObject*, TListItem*, std::string& s) { s = "[" + s + "]"; }
    void Column(TObject*, TListColumn* c) { Events.push_back("column " + c->Caption()); }
    // Orders items by their first sub-item as integers, so "9" comes before "10", unlike text
    // order. std::stoi throws if an item has no numeric first sub-item, so this may only be set
    // when every item has one.
    void Compare(TObject*, TListItem* a, TListItem* b, int, int& r) {
        // By the first sub-item, as numbers.
        r = std::stoi(a->SubItems()->Get(0)) - std::stoi(b->SubItems()->Get(0));
    }
};

// The fixture starts with three items in the order b, a, c, with the change and selection handlers
// wired to L.
struct ListViewTest : ::testing::Test {
    ListViewTest() {
        List->SetParent(Form);
        for (const char* c : {"b", "a", "c"})
            List->Items()->Add()->SetCaption(c);
        List->SetOnChanging(rtl::MethodOf<&ListLog::Changing>(&L));
        List->SetOnChange(rtl::MethodOf<&ListLog::Change>(&L));
        List->SetOnSelectItem(rtl::MethodOf<&ListLog::SelectItem>(&L));
    }
    // Form is deleted here, in the destructor body, before the member L is destroyed. The list
    // therefore never outlives the object its handlers point at.
    ~ListViewTest() override { delete Form; }
    TListItem* Item(int i) { return List->Items()->Item(i); }
    // Joins the captions in list order, giving "bac" for the starting items.
    std::string Captions() {
        std::string s;
        for (int i = 0; i < List->Items()->Count(); ++i)
            s += Item(i)->Caption();
        return s;
    }
    TForm* Form = new TForm(nullptr);
    // List is declared after Form, so Form already exists when it is passed in as the owner.
    TListView* List = new TListView(Form);
    ListLog L;
};

TEST_F(ListViewTest, SingleSelectionTellsOfEachChange) {
    Item(0)->SetSelected(true);
    L.Events.clear();
    // With item b selected, a user click on row 2 makes the list let go of b before it takes c.
    // Each side gets a changing event, a change event and a select or unselect event.
    List->UserClick(2);
    // The old item lets go first, as the list window does.
    EXPECT_EQ(L.Events, (std::vector<std::string>{"changing b 2", "change b 2", "unselect b",
                                                  "changing c 2", "change c 2", "select c"}));
    EXPECT_EQ(List->Selected(), Item(2));
    EXPECT_EQ(List->ItemFocused(), Item(2));
    EXPECT_EQ(List->SelCount(), 1);

    // A refused change of state leaves everything as it was.
    L.AllowState = false;
    // The Changing handler now refuses state changes, so clicking item 0 must keep item 2
    // selected.
    List->UserClick(0);
    EXPECT_EQ(List->Selected(), Item(2));
    L.AllowState = true;
    // A click on index -1, meaning no item, clears the selection.
    List->UserClick(-1);
    EXPECT_EQ(List->Selected(), nullptr);
}

TEST_F(ListViewTest, MultiSelectWithCtrlAndShift) {
    List->SetMultiSelect(true);
    List->Items()->Add()->SetCaption("d");
    List->UserClick(1);
    // The shift-click selects the range from the earlier click (1) to 3, so three items are
    // selected and item 0 stays out. The ctrl-click on 2 then takes that item out, leaving 1 and
    // 3.
    List->UserClick(3, TShiftState{TShiftStateItem::ssShift});
    EXPECT_EQ(List->SelCount(), 3);
    EXPECT_FALSE(Item(0)->Selected());
    List->UserClick(2, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(List->SelCount(), 2);
    EXPECT_EQ(List->GetNextItem(Item(1), TItemStates{TItemState::isSelected}), Item(3));
    // Turning MultiSelect off keeps a single selected item, here item 1.
    List->SetMultiSelect(false);
    EXPECT_EQ(List->SelCount(), 1);
    EXPECT_EQ(List->Selected(), Item(1));
    // KeyDown takes the key by reference, so it needs a named variable. With item 1 focused, the
    // down arrow moves the selection to item 2.
    uint16_t down = VK_DOWN;
    List->ItemFocused()->SetFocused(true);
    List->SetItemFocused(Item(1));
    List->KeyDown(down, {});
    EXPECT_EQ(List->Selected(), Item(2));
}

TEST_F(ListViewTest, SortingByCaptionsAndByCompare) {
    // Under stText the list stays sorted through later adds and caption edits. The expected "bBcz"
    // places "b" before "B".
    List->SetSortType(TSortType::stText);
    EXPECT_EQ(Captions(), "abc");
    List->Items()->Add()->SetCaption("B");
    Item(0)->SetCaption("z");
    EXPECT_EQ(Captions(), "bBcz");

    // stNone stops automatic sorting, so the sub-items go to b, B, c, z in their current order.
    List->SetSortType(TSortType::stNone);
    const char* nums[] = {"10", "9", "100", "1"};
    for (int i = 0; i < 4; ++i)
        Item(i)->SubItems()->Add(nums[i]);
    List->SetOnCompare(rtl::MethodOf<&ListLog::Compare>(&L));
    // With OnCompare set, AlphaSort orders by sub-item value: z (1), B (9), b (10), c (100), which
    // gives "zBbc".
    List->AlphaSort();
    EXPECT_EQ(Captions(), "zBbc");
    // Passing -1 as the last argument flips the caption comparison, giving descending text order.
    // "b" sorts above "B" in std::string order, so the result is "zcbB".
    List->CustomSort([](TListItem* a, TListItem* b,
                        int dir) { return dir * a->Caption().compare(b->Caption()); },
                     -1);
    EXPECT_EQ(Captions(), "zcbB");
}

TEST_F(ListViewTest, InPlaceEditingAsksAndLetsTheHandlerChangeTheText) {
    List->SetOnEditing(rtl::MethodOf<&ListLog::Editing>(&L));
    List->SetOnEdited(rtl::MethodOf<&ListLog::Edited>(&L));
    // EditCaption returns true only when an edit starts, and ItemEditing then reports the edited
    // item. EndEditCaption sends the text through OnEdited, fires a single change event and ends
    // the edit.
    ASSERT_TRUE(Item(1)->EditCaption());
    EXPECT_EQ(List->ItemEditing(), Item(1));
    L.Events.clear();
    List->EndEditCaption("new");
    EXPECT_EQ(Item(1)->Caption(), "[new]");
    EXPECT_EQ(L.Events, (std::vector<std::string>{"change [new] 0"}));
    EXPECT_FALSE(List->IsEditing());

    // EditCaption returns false when the OnEditing handler refuses, and also while the list is
    // read-only.
    L.AllowEdit = false;
    EXPECT_FALSE(Item(0)->EditCaption());
    L.AllowEdit = true;
    List->SetReadOnly(true);
    EXPECT_FALSE(Item(0)->EditCaption());
    List->SetReadOnly(false);
    // An item deleted while edited ends the edit.
    ASSERT_TRUE(Item(0)->EditCaption());
    // Deleting the edited item ends the edit, so the later EndEditCaption("ignored") changes
    // nothing. The captions left are "[new]c".
    Item(0)->Delete();
    EXPECT_FALSE(List->IsEditing());
    List->EndEditCaption("ignored");
    EXPECT_EQ(Captions(), "[new]c");
}

TEST_F(ListViewTest, ItemsAssignCopiesAndBadIndexesRaise) {
    Item(0)->SubItems()->Add("x");
    Item(0)->SetChecked(true);
    TListView other(nullptr);
    // Assign copies sub-items and the checked state into another list view that has no owner.
    other.Items()->Assign(List->Items());
    ASSERT_EQ(other.Items()->Count(), 3);
    EXPECT_EQ(other.Items()->Item(0)->SubItems()->Get(0), "x");
    EXPECT_TRUE(other.Items()->Item(0)->Checked());
    try {
        // An index past the end raises EListError, and the message includes the index. A list with
        // no columns raises the same way for column 0.
        List->Items()->Item(5);
        FAIL();
    } catch (const rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(List->Columns()->GetItem(0), rtl::EListError);
}

TEST_F(ListViewTest, ColumnsFromAResourceCollection) {
    // Columns are read as a collection of item ... end blocks. The second column gives no Width,
    // so the test expects 50 for it.
    ReadFormResource(Form, R"(object Form1: TForm
  object LV: TListView
    ViewStyle = vsReport
    RowSelect = True
    ShowColumnHeaders = False
    Columns = <
      item
        Caption = '代码'
        Width = 80
      end
      item
        Alignment = taRightJustify
        Caption = 'Amount'
      end>
  end
end
)",
                     "Form1.dfm");
    auto* lv = static_cast<TListView*>(Form->FindComponent("LV"));
    ASSERT_TRUE(lv);
    ASSERT_EQ(lv->Columns()->Count(), 2);
    EXPECT_EQ(lv->Column(0)->Caption(), "代码");
    EXPECT_EQ(lv->Column(0)->Width(), 80);
    EXPECT_EQ(lv->Column(1)->Width(), 50);
    EXPECT_EQ(lv->Column(1)->Alignment(), TAlignment::taRightJustify);
    // A column's name path is built from its list's name plus an indexed "Columns" part.
    EXPECT_EQ(lv->Column(1)->GetNamePath(), "LV.Columns[1]");
    EXPECT_FALSE(lv->ShowColumnHeaders());

    lv->SetOnColumnClick(rtl::MethodOf<&ListLog::Column>(&L));
    // OnColumnClick fires only while ColumnClick is true, so the click after SetColumnClick(false)
    // adds no entry.
    lv->UserColumnClick(1);
    lv->SetColumnClick(false);
    lv->UserColumnClick(0);
    EXPECT_EQ(L.Events, (std::vector<std::string>{"column Amount"}));
}

TEST(FormCollections, UnknownItemPropertyNamesItsPlace) {
    TForm form(nullptr);
    try {
        ReadFormResource(&form,
                         "object F: TForm\n  object LV: TListView\n    Columns = <\n"
                         "      item\n        Bogus = 1\n      end>\n  end\nend\n",
                         "F.dfm");
        FAIL();
    } catch (const EFormParseError& e) {
        EXPECT_EQ(e.Line, 5);
        EXPECT_NE(std::string(e.what()).find("Bogus"), std::string::npos);
    }
}

// ---- Page control --------------------------------------------------------------------------

struct PageLog : TObject {
    // Allow is the answer the Changing handler gives, so a test can refuse a page switch.
    std::vector<std::string> Events;
    bool Allow = true;
    void Changing(TObject*, bool& allow) {
        Events.push_back("changing");
        allow = Allow;
    }
    void Change(TObject*) { Events.push_back("change"); }
    // Show and Hide cast the sender to TComponent so they can log the page's name.
    void Show(TObject* s) { Events.push_back("show " + static_cast<TComponent*>(s)->Name()); }
    void Hide(TObject* s) { Events.push_back("hide " + static_cast<TComponent*>(s)->Name()); }
    std::vector<std::string> Drawn;
    // Logs each drawn tab, with "*" marking the active one. It fills active tabs red and others
    // blue, so pixel checks can tell which rectangle was drawn as active.
    void DrawTab(TCustomTabControl* c, int tab, const TRect& r, bool active) {
        Drawn.push_back(std::to_string(tab) + (active ? "*" : ""));
        c->Canvas()->Brush()->SetColor(active ? clRed : clBlue);
        c->Canvas()->FillRect(r);
    }
};

// Four tab sheets, P0 to P3, are owned by Form and joined to the 300 × 200 page control through
// SetPageControl.
struct PageControlTest : ::testing::Test {
    PageControlTest() {
        Pages->SetParent(Form);
        Pages->SetBounds(0, 0, 300, 200);
        for (const char* n : {"P0", "P1", "P2", "P3"}) {
            auto* p = new TTabSheet(Form);
            p->SetName(n);
            p->SetCaption(std::string("Page ") + n);
            p->SetPageControl(Pages);
            p->SetOnShow(rtl::MethodOf<&PageLog::Show>(&L));
            p->SetOnHide(rtl::MethodOf<&PageLog::Hide>(&L));
        }
        Pages->SetOnChanging(rtl::MethodOf<&PageLog::Changing>(&L));
        Pages->SetOnChange(rtl::MethodOf<&PageLog::Change>(&L));
    }
    ~PageControlTest() override { delete Form; }
    TTabSheet* Page(int i) { return Pages->Pages(i); }
    TForm* Form = new TForm(nullptr);
    TPageControl* Pages = new TPageControl(Form);
    PageLog L;
};

TEST_F(PageControlTest, CodeSwitchesQuietlyTheUserAsksFirst) {
    // A switch made from code fires only the page's show event, with no changing or change event.
    Pages->SetActivePageIndex(0);
    EXPECT_TRUE(Page(0)->Visible());
    EXPECT_FALSE(Page(1)->Visible());
    EXPECT_EQ(L.Events, (std::vector<std::string>{"show P0"}));
    L.Events.clear();

    TRect tab1 = Pages->TabRect(1);
    // A mouse click on tab 1 asks first. The order is changing, show the new page, hide the old
    // page, then change.
    Pages->MouseDown(TMouseButton::mbLeft, {}, tab1.Left + 2, tab1.Top + 2);
    EXPECT_EQ(Pages->ActivePage(), Page(1));
    EXPECT_EQ(L.Events, (std::vector<std::string>{"changing", "show P1", "hide P0", "change"}));

    L.Allow = false;
    L.Events.clear();
    // When the changing handler refuses, only "changing" is logged and the active page stays the
    // same.
    Pages->SelectNextPage(true);
    EXPECT_EQ(Pages->ActivePage(), Page(1));
    EXPECT_EQ(L.Events, (std::vector<std::string>{"changing"}));
    L.Allow = true;
    // An index out of range and a sheet that belongs to no page control both leave no active page.
    Pages->SetActivePageIndex(9);
    EXPECT_EQ(Pages->ActivePage(), nullptr);
    TTabSheet stranger(nullptr);
    Pages->SetActivePage(&stranger);
    EXPECT_EQ(Pages->ActivePage(), nullptr);
}

TEST_F(PageControlTest, HiddenTabsAreSkippedAndMapped) {
    // Hiding page 1's tab leaves three tabs: page 1's tab index becomes -1, and tab 1 now maps to
    // page 2.
    Page(1)->SetTabVisible(false);
    EXPECT_EQ(Pages->TabCount(), 3);
    EXPECT_EQ(Page(2)->TabIndex(), 1);
    EXPECT_EQ(Page(1)->TabIndex(), -1);
    EXPECT_EQ(Pages->PageForTab(1), Page(2));
    EXPECT_EQ(Pages->TabCaption(1), "Page P2");
    // With the third argument true, pages whose tab is hidden are skipped. Going backward from P0
    // wraps to P3, and a null start gives the first page.
    EXPECT_EQ(Pages->FindNextPage(Page(0), true, true), Page(2));
    EXPECT_EQ(Pages->FindNextPage(Page(0), true, false), Page(1));
    EXPECT_EQ(Pages->FindNextPage(Page(0), false, true), Page(3));
    EXPECT_EQ(Pages->FindNextPage(nullptr, true, true), Page(0));

    // The shown page losing its tab hands over to the next tab.
    Pages->SetActivePage(Page(3));
    // Hiding the tab of the shown page makes the next visible tab active, wrapping round to P0.
    Page(3)->SetTabVisible(false);
    EXPECT_EQ(Pages->ActivePage(), Page(0));
    // A page freed while shown does the same.
    Pages->SetActivePage(Page(2));
    // Deleting the shown sheet removes it from the control (3 pages left) and makes P0 the active
    // page.
    delete Page(2);
    EXPECT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->ActivePage(), Page(0));
}

TEST_F(PageControlTest, TabsFromCaptionsAndOwnerDrawing) {
    Pages->SetActivePageIndex(1);
    TRect r0 = Pages->TabRect(0), r1 = Pages->TabRect(1);
    // Tabs start at (2, 2) and sit edge to edge. The page area begins 4 pixels below the tabs, and
    // a point below a tab hits no tab.
    EXPECT_EQ(r0.Left, 2);
    EXPECT_EQ(r1.Left, r0.Right);
    EXPECT_EQ(r0.Top, 2);
    EXPECT_GT(r0.Width(), 12);
    EXPECT_EQ(Pages->DisplayRect().Top, r0.Bottom + 4);
    EXPECT_EQ(Page(1)->Top(), Pages->DisplayRect().Top);
    EXPECT_EQ(Pages->IndexOfTabAt(r1.Left + 1, r1.Top + 1), 1);
    EXPECT_EQ(Pages->IndexOfTabAt(r1.Left + 1, r1.Bottom + 1), -1);
    // A longer caption widens its tab and moves the ones after it.
    Page(0)->SetCaption("A much longer caption");
    EXPECT_GT(Pages->TabRect(1).Left, r1.Left);
    Pages->SetTabWidth(60);
    // With a fixed TabWidth of 60, tab 2 spans 2 + 60 + 60 = 122 to 182.
    EXPECT_EQ(Pages->TabRect(2), (TRect{122, 2, 182, r0.Bottom}));

    Pages->SetOwnerDraw(true);
    Pages->SetOnDrawTab(rtl::MethodOf<&PageLog::DrawTab>(&L));
    const QImage& img = Pages->PaintImage();
    // Owner drawing paints the inactive tabs in order and the active tab (1) last. The active
    // tab's drawing rectangle reaches 2 pixels further left than its TabRect.
    EXPECT_EQ(L.Drawn, (std::vector<std::string>{"0", "2", "3", "1*"}));
    TRect a = Pages->TabDrawRect(1), b = Pages->TabRect(2);
    EXPECT_EQ(a.Left, Pages->TabRect(1).Left - 2);
    EXPECT_EQ(img.pixel(a.Left + 3, a.Top + 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(b.Left + 5, b.Top + 5) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PageControlTest, ResourcePagesAndActivePage) {
    TForm* form = new TForm(nullptr);
    // ActivePage names a sheet that the text declares later, yet it still selects index 1 once
    // reading is done. Sheets are sized to the display rectangle.
    ReadFormResource(form, R"(object F: TForm
  object PC: TPageControl
    Width = 300
    Height = 200
    ActivePage = Two
    object One: TTabSheet
      Caption = '一'
    end
    object Two: TTabSheet
      Caption = '二'
      object E: TEdit
      end
    end
  end
end
)",
                     "F.dfm");
    auto* pc = static_cast<TPageControl*>(form->FindComponent("PC"));
    ASSERT_TRUE(pc);
    ASSERT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_TRUE(pc->Pages(1)->Visible());
    EXPECT_FALSE(pc->Pages(0)->Visible());
    EXPECT_EQ(pc->Pages(0)->Width(), pc->DisplayRect().Width());
    delete form;
}

// ---- Tool and status bars ------------------------------------------------------------------

TEST(ToolBar, ButtonsInARowAndGroupedChecks) {
    TForm form(nullptr);
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    std::vector<TToolButton*> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(new TToolButton(&form));
        b.back()->SetParent(bar);
    }
    b[1]->SetStyle(TToolButtonStyle::tbsSeparator);
    // The expected offset counts the first button as 23 wide and the separator as 8 wide.
    EXPECT_EQ(b[2]->Left(), 23 + 8);
    b[2]->SetStyle(TToolButtonStyle::tbsCheck);
    b[3]->SetStyle(TToolButtonStyle::tbsCheck);
    // Grouped check buttons act as a set: clicking b[3] releases b[2], and a second click keeps
    // b[3] down until AllowAllUp is set.
    b[2]->SetGrouped(true);
    b[3]->SetGrouped(true);
    b[2]->Click();
    b[3]->Click();
    EXPECT_FALSE(b[2]->Down());
    EXPECT_TRUE(b[3]->Down());
    b[3]->Click(); // the last one down stays down
    EXPECT_TRUE(b[3]->Down());
    b[3]->SetAllowAllUp(true);
    b[3]->Click();
    EXPECT_FALSE(b[3]->Down());
}

TEST(ToolBar, DropDownMenuOpensUnderTheButtonAndReferencesClear) {
    TForm form(nullptr);
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetAlign(TAlign::alNone); // placed by hand: a tool bar aligns to the top by default
    bar->SetBounds(10, 20, 200, 29);
    auto* spacer = new TToolButton(&form);
    spacer->SetParent(bar);
    auto* button = new TToolButton(&form);
    button->SetParent(bar);
    button->SetStyle(TToolButtonStyle::tbsDropDown);
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    menu->Items()->Add(item);
    button->SetDropdownMenu(menu);
    TPoint at;
    // The handler replaces the real popup. It records the screen point and returns the first item
    // as if the user had chosen it, and AutoCheck then checks that item.
    SetPopupHandler([&](TPopupMenu& m, int x, int y) {
        at = {x, y};
        return m.Items()->Items(0);
    });
    item->SetAutoCheck(true);
    button->MouseDown(TMouseButton::mbLeft, {}, 2, 2); // the face, not the arrow
    EXPECT_FALSE(item->Checked());
    // A press near the right edge hits the arrow. The menu opens at the button's lower-left corner
    // in form coordinates: bar at (10, 20), after the 23-wide spacer, 22 below the top.
    button->MouseDown(TMouseButton::mbLeft, {}, button->Width() - 2, 2);
    // The handler is cleared again so later code gets the default popup.
    SetPopupHandler(nullptr);
    EXPECT_TRUE(item->Checked());
    EXPECT_EQ(at, (TPoint{10 + 23, 20 + 22}));
    EXPECT_EQ(menu->PopupComponent(), button);

    auto* images = new TComponent(&form);
    auto* list = new TListView(&form);
    bar->SetImages(images);
    list->SetLargeImages(images);
    // Freeing a component clears every reference to it, here the bar's Images, the list's
    // LargeImages and the button's DropdownMenu. CheckMenuDropdown then returns false.
    images->Free();
    EXPECT_EQ(bar->Images(), nullptr);
    EXPECT_EQ(list->LargeImages(), nullptr);
    menu->Free();
    EXPECT_EQ(button->DropdownMenu(), nullptr);
    EXPECT_FALSE(button->CheckMenuDropdown());
}

TEST(StatusBar, PanelsFromAResourceAndPainted) {
    TForm form(nullptr);
    ReadFormResource(&form, R"(object F: TForm
  ClientWidth = 300
  ClientHeight = 100
  object SB: TStatusBar
    Width = 300
    Height = 20
    Panels = <
      item
        Text = 'Ready'
        Width = 100
      end
      item
        Bevel = pbNone
      end>
  end
end
)",
                     "F.dfm");
    auto* sb = static_cast<TStatusBar*>(form.FindComponent("SB"));
    ASSERT_TRUE(sb);
    ASSERT_EQ(sb->Panels()->Count(), 2);
    // The first panel keeps its Width of 100. The last panel starts 2 pixels after it and reaches
    // the bar's right edge; both start at y = 2.
    EXPECT_EQ(sb->PanelRect(0), (TRect{0, 2, 100, 20}));
    EXPECT_EQ(sb->PanelRect(1), (TRect{102, 2, 300, 20}));
    // A white background lets the bevel and text pixels stand out in the checks below.
    sb->SetColor(int(uint32_t(clWhite)));
    const QImage& img = sb->PaintImage();
    // Lowered bevel: shadow on the left edge of the first panel; text somewhere inside it.
    EXPECT_EQ(img.pixel(0, 10) & 0xFFFFFF, 0x808080u);
    bool ink = false;
    for (int x = 3; x < 97; ++x)
        for (int y = 4; y < 18; ++y)
            ink = ink || (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_TRUE(ink);
    // The text is inset: two pixels of the panel's colour right of the bevel line.
    for (int x = 1; x < 3; ++x)
        for (int y = 4; y < 18; ++y)
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}

} // namespace

// The focused page control marks its active tab, as the VCL does; the mark goes with the focus.
TEST_F(PageControlTest, TheFocusedControlMarksItsActiveTab) {
    // TabStop and a shown form are both needed before SetFocus can give the page control focus.
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetTop(210);
    Pages->SetTabStop(true);
    Pages->SetActivePageIndex(1);
    Form->Show();
    other->SetFocus();
    // The image is copied, so each snapshot stays apart from the reference PaintImage returns.
    const QImage unfocused = Pages->PaintImage().copy();
    Pages->SetFocus();
    const QImage focused = Pages->PaintImage().copy();
    const TRect tab = Pages->TabRect(Pages->TabIndex());
    EXPECT_NE(unfocused.copy(tab.Left, tab.Top, tab.Width(), tab.Height()),
              focused.copy(tab.Left, tab.Top, tab.Width(), tab.Height()));
    other->SetFocus();
    // Once focus leaves, the painting must match the unfocused snapshot exactly.
    EXPECT_EQ(Pages->PaintImage(), unfocused);
}
