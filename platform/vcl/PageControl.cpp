/*
 * Draws and hit-tests a row of tabs in TCustomTabControl, which leaves the tab count, captions,
 * active tab and selection itself to a subclass. TPageControl implements those from an ordered
 * list of TTabSheet pages. A sheet and its page control point at each other: InsertPage and
 * RemovePage keep FPages and each sheet's FPageControl in step, and the destructors on both sides
 * undo the link. Tab indices count only sheets whose tab is visible, and PageForTab and
 * TTabSheet::TabIndex convert between the two numberings. While the control is loading, placing
 * and showing pages wait for Loaded.
 */
#include "platform/vcl/PageControl.h"

#include "platform/vcl/Forms.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {

// Throws EListError with the offending index in its message. Pages and TTabSheet::SetPageIndex
// both use it.
[[noreturn]] void IndexError(int index) {
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
}

} // namespace

// Registers the abstract tab control with the rtl class system. Its tab properties are exposed
// through their getters and setters, and its three events by name, with the last two naming their
// event types.
RTL_BEGIN_ABSTRACT_CLASS(TCustomTabControl, TCustomControl)
c.Bool("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw);
c.Int("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight);
c.Int("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth);
c.Bool("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack);
c.Bool("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine);
c.Event("OnChange", &TCustomTabControl::FOnChange);
c.Event("OnChanging", &TCustomTabControl::FOnChanging, "TTabChangingEvent");
c.Event("OnDrawTab", &TCustomTabControl::FOnDrawTab, "TDrawTabEvent");
RTL_END_CLASS

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
    // The control takes part in the tab order and has a default size of 289 by 193.
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

void TCustomTabControl::SetOwnerDraw(bool v) {
    if (v == FOwnerDraw) return;
    FOwnerDraw = v;
    Invalidate();
}

void TCustomTabControl::SetTabHeight(int v) {
    if (v == FTabHeight) return;
    // A negative value is stored as 0, and 0 makes TabRect size tabs from the text. TabsChanged
    // lets a page control re-place its pages in the new display area; SetTabWidth below works the
    // same way.
    FTabHeight = std::max(0, v);
    TabsChanged();
}

void TCustomTabControl::SetTabWidth(int v) {
    if (v == FTabWidth) return;
    FTabWidth = std::max(0, v);
    TabsChanged();
}

TRect TCustomTabControl::TabRect(int tabIndex) {
    if (tabIndex < 0 || tabIndex >= TabCount()) return {};
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    // The control's font is assigned first so that measuring matches what Paint draws. The height
    // is the fixed TabHeight or the text height of "Wg" plus 6. Each width is the fixed TabWidth
    // or the caption width plus 12, and an empty caption is measured as one space.
    int h = FTabHeight > 0 ? FTabHeight : canvas->TextHeight("Wg") + 6;
    int x = 2;
    // Each call re-measures every tab from 0 up to tabIndex, adding widths from x = 2. With
    // caption widths of 40 and 30 and a text height of 13, tab 0 is {2, 2, 54, 21} and tab 1 is
    // {54, 2, 96, 21}. The loop has no bound of its own; the range check above makes sure it
    // reaches tabIndex.
    for (int i = 0;; ++i) {
        std::string caption = TabCaption(i);
        TRect measure{0, 0, 0, 0};
        DrawTextRect(*canvas, caption.empty() ? " " : caption, measure,
                     DT_CALCRECT | DT_SINGLELINE);
        int w = FTabWidth > 0 ? FTabWidth : measure.Width() + 12;
        if (i == tabIndex) return {x, 2, x + w, 2 + h};
        x += w;
    }
}

TRect TCustomTabControl::TabDrawRect(int tabIndex) {
    TRect r = TabRect(tabIndex);
    // Only the active tab grows, by 2 pixels to the left, top and right, so it overlaps its
    // neighbours and reaches y = 0. Its bottom stays level with the other tabs.
    if (!r.IsEmpty() && tabIndex == TabIndex()) {
        r.Left -= 2;
        r.Top -= 2;
        r.Right += 2;
    }
    return r;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
    // Hit-testing uses the unraised TabRect in tab order and gives -1 when the point is on no tab.
    for (int i = 0; i < TabCount(); ++i)
        if (TabRect(i).Contains({x, y})) return i;
    return -1;
}

TRect TCustomTabControl::DisplayRect() {
    // All tabs share one height, so tab 0's bottom is the bottom of the tab row. With tabs ending
    // at y = 21 and a size of 289 by 193, the result is {4, 25, 285, 189}. The max calls keep
    // Right and Bottom from falling below Left and Top on a tiny control.
    int top = TabCount() > 0 ? TabRect(0).Bottom : 0;
    return {4, top + 4, std::max(4, Width() - 4), std::max(top + 4, Height() - 4)};
}

bool TCustomTabControl::CanChange() {
    // The flag starts as allowed, and an OnChanging handler may clear it to refuse the change.
    bool allow = true;
    FOnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    FOnChange(this);
}

void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    // Paint calls this only when OwnerDraw is on. Without an OnDrawTab handler, the tab is just
    // filled with the current brush.
    if (FOnDrawTab)
        FOnDrawTab(this, tabIndex, rect, active);
    else
        Canvas()->FillRect(rect);
}

void TCustomTabControl::TabsChanged() {
    Invalidate();
}

void TCustomTabControl::Paint() {
    TCanvas* canvas = Canvas();
    canvas->FillRect({0, 0, Width(), Height()});
    // The frame of the page area: light top and left, dark bottom and right.
    TRect d = DisplayRect();
    // The frame sits 2 pixels outside the display rectangle, so its inside edge matches
    // DisplayRect's 4-pixel margin.
    TRect frame{d.Left - 2, d.Top - 2, d.Right + 2, d.Bottom + 2};
    auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(c);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    line(clBtnHighlight, frame.Left, frame.Bottom - 1, frame.Left, frame.Top);
    line(clBtnHighlight, frame.Left, frame.Top, frame.Right - 1, frame.Top);
    line(clBtnShadow, frame.Right - 1, frame.Top, frame.Right - 1, frame.Bottom - 1);
    line(clBtnShadow, frame.Right - 1, frame.Bottom - 1, frame.Left, frame.Bottom - 1);
    const int active = TabIndex();
    // The active tab's fill reaches one pixel lower, and its left line runs to its bottom.
    // Together they cover the frame's top line under the tab, so the tab joins the page area,
    // while inactive tabs keep that line.
    auto drawOne = [&](int i) {
        TRect r = TabDrawRect(i);
        bool on = i == active;
        canvas->Brush()->SetColor(TColor(uint32_t(Color())));
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->FillRect({r.Left, r.Top, r.Right, r.Bottom + (on ? 1 : 0)});
        line(clBtnHighlight, r.Left, r.Bottom - (on ? 0 : 1), r.Left, r.Top);
        line(clBtnHighlight, r.Left, r.Top, r.Right - 1, r.Top);
        line(clBtnShadow, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom};
        canvas->Font()->Assign(Font());
        if (FOwnerDraw) {
            DrawTab(i, inner, on);
        } else {
            canvas->Brush()->SetStyle(TBrushStyle::bsClear);
            DrawTextRect(*canvas, TabCaption(i), inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    };
    // Inactive tabs first: the active one overlaps its neighbours.
    for (int i = 0; i < TabCount(); ++i)
        if (i != active) drawOne(i);
    // active is -1 when no page is shown, and then no tab is drawn raised.
    if (active >= 0) drawOne(active);
    // The focus mark on the active tab while the control has the focus, as the VCL draws it.
    if (active >= 0 && Focused() && !FOwnerDraw) {
        const TRect r = TabDrawRect(active);
        canvas->DrawFocusRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 1});
    }
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Selection runs before the base handling, and only for a tab other than the active one, so
    // pressing the active tab asks no OnChanging.
    if (button == TMouseButton::mbLeft) {
        int tab = IndexOfTabAt(x, y);
        if (tab >= 0 && tab != TabIndex()) SelectTab(tab);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

// ---- Tab sheets ----------------------------------------------------------------------------

RTL_BEGIN_CLASS(TTabSheet, TWinControl)
c.Obj("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
c.Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
c.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible);
c.Int("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex);
c.Event("OnShow", &TTabSheet::FOnShow);
c.Event("OnHide", &TTabSheet::FOnHide);
RTL_END_CLASS

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // A page shows only while it is the active one.
    TControl::SetVisible(false);
    // The sheet is aligned to fill its parent's client area, which for a page control is
    // DisplayRect through AlignClientRect.
    SetAlign(TAlign::alClient);
}

TTabSheet::~TTabSheet() {
    // Leaving the page control keeps a destroyed sheet out of its list and lets another page take
    // over if this one was active.
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
    // The sheet leaves its old control first, which may make another of that control's pages
    // active. It then reparents through TWinControl::SetParent directly, because this class's own
    // SetParent would route back here. InsertPage appends the sheet as the last page and sets
    // FPageControl, but does not make it active.
    if (pc == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    TWinControl::SetParent(pc);
    if (pc) pc->InsertPage(this);
}

void TTabSheet::SetParent(TWinControl* parent) {
    // Reparenting onto a page control is the same as joining it. Any other parent, including null,
    // first takes the sheet out of its page control.
    if (parent && parent->InheritsFrom(TPageControl::StaticClassInfo())) {
        SetPageControl(static_cast<TPageControl*>(parent));
        return;
    }
    if (FPageControl) FPageControl->RemovePage(this);
    TWinControl::SetParent(parent);
}

void TTabSheet::SetParentComponent(TComponent* parent) {
    if (parent && parent->InheritsFrom(TPageControl::StaticClassInfo()))
        SetPageControl(static_cast<TPageControl*>(parent));
    else
        TWinControl::SetParentComponent(parent);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& p = FPageControl->FPages;
    // The sheet is in its control's list whenever FPageControl is set, since InsertPage and
    // RemovePage set and clear both together.
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int index) {
    if (!FPageControl) return;
    auto& p = FPageControl->FPages;
    // The index is checked against the full page count even though the sheet is erased first. With
    // pages A, B and C, moving A to 2 erases it to leave B, C and inserts it at 2, giving B, C, A.
    // Without a page control, the call is ignored.
    if (index < 0 || index >= static_cast<int>(p.size())) IndexError(index);
    int cur = PageIndex();
    if (cur == index) return;
    p.erase(p.begin() + cur);
    p.insert(p.begin() + index, this);
    FPageControl->TabsChanged();
}

int TTabSheet::TabIndex() const {
    // Counts the visible tabs before this sheet: with A visible, B hidden and C visible, C's tab
    // index is 1.
    if (!FPageControl || !FTabVisible) return -1;
    int n = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return n;
        if (p->FTabVisible) ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == FTabVisible) return;
    // The flag is set before PageTabHidden, so the search for the next page already skips this
    // sheet.
    FTabVisible = v;
    if (!FPageControl) return;
    if (!v) FPageControl->PageTabHidden(this);
    FPageControl->TabsChanged();
}

void TTabSheet::TextChanged() {
    TWinControl::TextChanged();
    // A new caption changes the tab widths, so the tabs are re-measured.
    if (FPageControl) FPageControl->TabsChanged();
}

// ---- Page control --------------------------------------------------------------------------

RTL_BEGIN_CLASS(TPageControl, TCustomTabControl)
c.Obj("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
RTL_END_CLASS

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

// Clears each sheet's back pointer so that destroying a sheet later won't call back into this
// control. The sheets themselves are not freed here.
TPageControl::~TPageControl() {
    for (TTabSheet* p : FPages)
        p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) IndexError(index);
    return FPages[size_t(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.push_back(page);
    // FreeNotification makes Notification hear of the sheet being freed. The new page is sized to
    // DisplayRect but stays hidden until it is made active.
    page->FPageControl = this;
    page->FreeNotification(this);
    PlacePages();
    TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(FPages.begin(), FPages.end(), page);
    // A page that is not in the list is ignored, so removing it a second time does nothing.
    if (it == FPages.end()) return;
    TTabSheet* next = nullptr;
    // The successor is found while the page is still in the list, since FindNextPage starts from
    // its position. At design time, hidden tabs count too. FindNextPage returns the page itself
    // when it is the only candidate, and that means there is no successor.
    if (page == FActivePage) {
        next = FindNextPage(page, true, !IsDesigning());
        if (next == page) next = nullptr;
    }
    FPages.erase(std::find(FPages.begin(), FPages.end(), page));
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        // FActivePage is cleared before SetActivePage so the removed page is not treated as the
        // old page to hide. While the control is being destroyed, no other page is shown.
        FActivePage = nullptr;
        if (!IsDestroying()) SetActivePage(next);
    }
    TabsChanged();
}

void TPageControl::PageTabHidden(TTabSheet* page) {
    // A page whose tab goes away cannot stay the one shown: the next tab takes over.
    if (page != FActivePage || IsLoading()) return;
    TTabSheet* next = FindNextPage(page, true, true);
    SetActivePage(next == page ? nullptr : next);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
    TCustomTabControl::Notification(component, operation);
    // The free notification requested in InsertPage brings a freed sheet here, and it is taken out
    // of the list.
    if (operation == TOperation::opRemove && component->InheritsFrom(TTabSheet::StaticClassInfo()))
        RemovePage(static_cast<TTabSheet*>(component));
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another control is refused, and setting the same page again returns early, so
    // OnShow and OnHide don't repeat.
    if (page && page->FPageControl != this) return;
    if (page == FActivePage) return;
    TTabSheet* old = FActivePage;
    FActivePage = page;
    // Only the choice is recorded while loading; Loaded clears it and sets it again.
    if (IsLoading()) return; // shown once everything is read
    if (page) {
        // The new page is sized to the display area and shown with its OnShow before the old page
        // is hidden.
        page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(),
                        DisplayRect().Height());
        page->SetVisible(true);
        page->OnShow()(page);
    }
    // The walk goes up from the form's active control. Focus moves to the new page only when the
    // old page is that control or one of its ancestors and the new page can take the focus; then
    // the old page hides with its OnHide.
    if (old && old->FPageControl == this) {
        // The focus leaves a page that hides.
        if (TCustomForm* form = GetParentForm())
            if (TWinControl* focused = form->ActiveControl())
                for (TControl* c = focused; c; c = c->Parent())
                    if (c == old) {
                        if (page && page->CanFocus()) form->SetFocusedControl(page);
                        break;
                    }
        old->SetVisible(false);
        old->OnHide()(old);
    }
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

int TPageControl::ActivePageIndex() const {
    return FActivePage ? FActivePage->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    // An index outside the pages activates no page, which hides the current one.
    SetActivePage(index >= 0 && index < PageCount() ? FPages[size_t(index)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward,
                                      bool checkTabVisible) const {
    int n = PageCount();
    if (n == 0) return nullptr;
    auto it = std::find(FPages.begin(), FPages.end(), current);
    // When current is not in the list, for example null, the start is chosen so the first page
    // checked is page 0 going forward or the last page going back. The loop then visits each page
    // once with current last: with 3 pages and current at 0 going forward, it checks 1, 2 and then
    // 0.
    int start =
        it == FPages.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - FPages.begin());
    int i = start;
    do {
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = FPages[size_t(i)];
        if (!checkTabVisible || p->FTabVisible) return p;
    } while (i != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* page = FindNextPage(FActivePage, goForward, checkTabVisible);
    // OnChanging is asked only when there is a different page to go to, and OnChange runs only
    // after the change was allowed.
    if (page && page != FActivePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

TTabSheet* TPageControl::PageForTab(int tabIndex) const {
    if (tabIndex < 0) return nullptr;
    int n = 0;
    for (TTabSheet* p : FPages)
        if (p->FTabVisible && n++ == tabIndex) return p;
    return nullptr;
}

int TPageControl::TabCount() const {
    int n = 0;
    for (TTabSheet* p : FPages)
        n += p->FTabVisible ? 1 : 0;
    return n;
}

std::string TPageControl::TabCaption(int tabIndex) const {
    TTabSheet* p = PageForTab(tabIndex);
    // An index with no tab gives an empty caption.
    return p ? p->Caption() : std::string();
}

int TPageControl::TabIndex() const {
    return FActivePage ? FActivePage->TabIndex() : -1;
}

bool TPageControl::SelectTab(int tabIndex) {
    TTabSheet* page = PageForTab(tabIndex);
    // An unknown tab, the already active page or a refusal from OnChanging returns false without
    // running OnChange.
    if (!page || page == FActivePage || !CanChange()) return false;
    SetActivePage(page);
    Change();
    return true;
}

void TPageControl::TabsChanged() {
    // The pages are re-placed before the repaint because the tab row's height may have changed
    // DisplayRect.
    PlacePages();
    TCustomTabControl::TabsChanged();
}

void TPageControl::PlacePages() {
    // Nothing is placed while loading; Loaded calls this once the properties are read. Every page,
    // shown or not, gets the same rectangle.
    if (IsLoading()) return;
    TRect d = DisplayRect();
    for (TTabSheet* p : FPages)
        p->SetBounds(d.Left, d.Top, d.Width(), d.Height());
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
    // The pages follow the control's new size.
    TCustomTabControl::SetBounds(left, top, width, height);
    PlacePages();
}

void TPageControl::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomTabControl::KeyDown(key, shift);
    // Ctrl+Tab turns forward and Ctrl+Shift+Tab turns back, wrapping at the end of the pages.
    if (key == VK_TAB && shift.Contains(TShiftStateItem::ssCtrl)) {
        SelectNextPage(!shift.Contains(TShiftStateItem::ssShift));
        key = 0;
    } else if (key == VK_LEFT || key == VK_RIGHT) {
        // Left and Right step one tab without wrapping, and the key is consumed even at the first
        // or last tab. With no active page TabIndex is -1, so Right selects tab 0 and Left does
        // nothing.
        int tab = TabIndex() + (key == VK_RIGHT ? 1 : -1);
        if (tab >= 0 && tab < TabCount()) SelectTab(tab);
        key = 0;
    }
}

void TPageControl::Loaded() {
    TCustomTabControl::Loaded();
    // The pages are placed now that loading is over.
    PlacePages();
    // The pages all come hidden; the resource's active page shows now.
    TTabSheet* page = FActivePage;
    // FActivePage was recorded while loading but never shown. Clearing it first keeps
    // SetActivePage from returning early on the same page, so the page is sized, shown and given
    // its OnShow.
    FActivePage = nullptr;
    if (page) SetActivePage(page);
}

} // namespace vcl
