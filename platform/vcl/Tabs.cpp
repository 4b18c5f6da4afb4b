/*
 * A tab strip that paints itself from a string list of captions, a selected index and three
 * colours. Any change to the list runs TabsChanged, which keeps the index on a tab and repaints.
 * Selection goes through SetTabIndex, which lets OnChange refuse the move, then repaints and
 * clicks. While loading, the index waits in FStreamedTabIndex until Loaded, when the tabs are
 * known. ItemRect lays the tabs out from StartMargin, and hit testing and painting both build on
 * it.
 */
#include "platform/vcl/Tabs.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {
// The slant of a tab's sides and the room around its caption.
constexpr int TabSlant = 4, TabPadding = 8;
} // namespace

RTL_BEGIN_CLASS(TTabSet, TCustomControl)
c.Obj("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
c.Int("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex);
c.Int("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor, ColorTypeInfo());
c.Int("UnselectedColor", &TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor, ColorTypeInfo());
c.Int("BackgroundColor", &TTabSet::BackgroundColor, &TTabSet::SetBackgroundColor, ColorTypeInfo());
c.Int("StartMargin", &TTabSet::StartMargin, &TTabSet::SetStartMargin);
c.Int("TabHeight", &TTabSet::TabHeight, &TTabSet::SetTabHeight);
c.Event("OnChange", &TTabSet::FOnChange, "TTabChangeEvent");
RTL_END_CLASS

TTabSet::TTabSet(TComponent* owner)
    : TCustomControl(owner), FTabs(std::make_unique<TStringList>()) {
    FTabs->SetOnChange(rtl::MethodOf<&TTabSet::TabsChanged>(this));
    SetBounds(0, 0, 185, 21);
}

TTabSet::~TTabSet() {
    // Unhooks the list before it is freed, so nothing it reports afterwards calls back into this
    // control.
    FTabs->SetOnChange({});
}

void TTabSet::SetTabs(TStrings* v) {
    // A null list is ignored and leaves the tabs as they are.
    if (v) FTabs->Assign(v);
}

void TTabSet::TabsChanged(TObject*) {
    // The index stays on a tab: removing tabs cannot be refused, so neither is this move.
    if (!IsLoading() && FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
    Invalidate();
}

bool TTabSet::CanChange(int newIndex) {
    bool allow = true;
    // The handler gets the proposed index and may clear allow to keep the current tab.
    FOnChange(this, newIndex, allow);
    return allow;
}

void TTabSet::SetTabIndex(int v) {
    if (IsLoading()) {
        // The tabs may come after the index in a resource.
        FStreamedTabIndex = v;
        return;
    }
    if (v == FTabIndex) return;
    // -1, no tab, is allowed; any other index outside the tabs throws before OnChange runs.
    if (v < -1 || v >= FTabs->Count()) throw rtl::EListError("Tab index out of bounds");
    if (!CanChange(v)) return;
    FTabIndex = v;
    Invalidate();
    Click();
}

void TTabSet::Loaded() {
    TCustomControl::Loaded();
    // A streamed index outside the loaded tabs is dropped. An accepted one is set directly, with
    // no OnChange or Click.
    if (FStreamedTabIndex >= -1 && FStreamedTabIndex < FTabs->Count())
        FTabIndex = FStreamedTabIndex;
    FStreamedTabIndex = -1;
    Invalidate();
}

void TTabSet::SetSelectedColor(TColor v) {
    if (v == FSelectedColor) return;
    FSelectedColor = v;
    Invalidate();
}

void TTabSet::SetUnselectedColor(TColor v) {
    if (v == FUnselectedColor) return;
    FUnselectedColor = v;
    Invalidate();
}

void TTabSet::SetBackgroundColor(TColor v) {
    if (v == FBackgroundColor) return;
    FBackgroundColor = v;
    Invalidate();
}

void TTabSet::SetStartMargin(int v) {
    // Negative margins are ignored without an error, as are zero or negative heights in
    // SetTabHeight.
    if (v < 0 || v == FStartMargin) return;
    FStartMargin = v;
    Invalidate();
}

void TTabSet::SetTabHeight(int v) {
    if (v <= 0 || v == FTabHeight) return;
    FTabHeight = v;
    Invalidate();
}

// Each call walks from the first tab and measures every caption up to index. Example: margin 0,
// captions 20 and 30 wide: tab 0 spans 0 to 36 and tab 1 spans 32 to 78. An index outside the tabs
// gives an empty rect.
TRect TTabSet::ItemRect(int index) {
    if (index < 0 || index >= FTabs->Count()) return {};
    TCanvas* canvas = Canvas();
    // The font matches Paint's, so the widths measured here match the captions drawn there.
    canvas->Font()->Assign(Font());
    int x = FStartMargin;
    for (int i = 0;; ++i) {
        const int w = canvas->TextWidth(FTabs->Get(i)) + 2 * TabPadding;
        if (i == index) return {x, 0, x + w, std::min(FTabHeight, Height())};
        x += w - TabSlant; // neighbours share a slant
    }
}

int TTabSet::ItemAtPos(int x, int y) {
    // The selected tab lies over its neighbours.
    if (FTabIndex >= 0 && ItemRect(FTabIndex).Contains({x, y})) return FTabIndex;
    for (int i = 0; i < FTabs->Count(); ++i)
        if (ItemRect(i).Contains({x, y})) return i;
    return -1;
}

void TTabSet::SelectNext(bool direction) {
    const int n = FTabs->Count();
    if (n < 2) return;
    // Adding n - 1 steps back one. Example: 3 tabs, index 0, backwards gives (0 + 2) % 3 = 2. With
    // no tab selected, counting starts from 0.
    SetTabIndex(((FTabIndex < 0 ? 0 : FTabIndex) + (direction ? 1 : n - 1)) % n);
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft) {
        const int tab = ItemAtPos(x, y);
        if (tab >= 0) SetTabIndex(tab);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TTabSet::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(FBackgroundColor);
    canvas->FillRect({0, 0, Width(), Height()});
    auto drawTab = [&](int i) {
        const TRect r = ItemRect(i);
        const bool on = i == FTabIndex;
        const int bottom = r.Bottom - 1;
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(on ? FSelectedColor : FUnselectedColor);
        canvas->Pen()->SetColor(clWindowFrame);
        // Full width along the top, narrowed by TabSlant on each side at the bottom.
        canvas->Polygon({{r.Left, 0},
                         {r.Right - 1, 0},
                         {r.Right - 1 - TabSlant, bottom},
                         {r.Left + TabSlant, bottom}});
        if (on) {
            // The selected tab joins the page above it: no edge along its top.
            canvas->Pen()->SetColor(FSelectedColor);
            canvas->MoveTo(r.Left + 1, 0);
            canvas->LineTo(r.Right - 1, 0);
        }
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        // The caption is inset by the slant so it stays inside the narrow bottom of the tab.
        TRect text{r.Left + TabSlant, 1, r.Right - TabSlant, bottom};
        DrawTextRect(*canvas, FTabs->Get(i), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    // The top edge, then the unselected tabs, then the selected one over its neighbours.
    canvas->Pen()->SetColor(clWindowFrame);
    canvas->MoveTo(0, 0);
    canvas->LineTo(Width(), 0);
    for (int i = 0; i < FTabs->Count(); ++i)
        if (i != FTabIndex) drawTab(i);
    if (FTabIndex >= 0) drawTab(FTabIndex);
}

} // namespace vcl
