// Tab controls and page controls with their tab sheets.
#pragma once

#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TCustomTabControl;
using TDrawTabEvent = rtl::TEvent<TCustomTabControl* /*Control*/, int /*TabIndex*/,
                                  const TRect& /*Rect*/, bool /*Active*/>;
using TTabChangingEvent = rtl::TEvent<TObject*, bool& /*AllowChange*/>;

// Tabs along the top, drawn by the control itself (or by OnDrawTab when OwnerDraw is on).
// Tab rectangles come from the captions in the control's font: each tab is TabWidth wide (or
// the caption's width + 12), TabHeight high (or the text height + 6), side by side from x = 2,
// y = 2; the active tab is drawn raised, 2 pixels larger on each side but the bottom.
class TCustomTabControl : public TCustomControl {
    RTL_DECLARE_CLASS(TCustomTabControl, TCustomControl)
public:
    explicit TCustomTabControl(TComponent* owner);

    virtual int TabCount() const = 0;
    virtual std::string TabCaption(int tabIndex) const = 0;
    virtual int TabIndex() const = 0;
    // The rectangle of tab i (empty outside the tabs).
    TRect TabRect(int tabIndex);
    // What the tab is drawn in: TabRect, raised for the active tab.
    TRect TabDrawRect(int tabIndex);
    int IndexOfTabAt(int x, int y);
    // Where the pages go: inside the frame below the tabs.
    TRect DisplayRect();
    // Aligned children (the pages) fill the display area, not the tabs.
    TRect AlignClientRect() override { return DisplayRect(); }

    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool v);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int v);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int v);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool v) { FHotTrack = v; }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool v) { FMultiLine = v; }

    // Background, the frame around the pages, then each tab: its raised border and, owner
    // drawn, DrawTab inside it, otherwise the caption centred.
    void Paint() override;
    // A left press on a tab selects it (asking OnChanging, then OnChange).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    // The user's choice of a tab; false when refused or unchanged.
    virtual bool SelectTab(int tabIndex) = 0;
    virtual bool CanChange();
    virtual void Change();
    // Owner drawing of one tab: OnDrawTab, or a plain fill without one.
    virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
    virtual void TabsChanged();
    void FontChanged() override { TabsChanged(); }

private:
    bool FOwnerDraw = false, FHotTrack = false, FMultiLine = false;
    int FTabHeight = 0, FTabWidth = 0;

public:
    // Events (docs/conventions.md).
    const TTabChangingEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TTabChangingEvent& handler) { FOnChanging = handler; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& handler) { FOnChange = handler; }
    const TDrawTabEvent& OnDrawTab() const { return FOnDrawTab; }
    void SetOnDrawTab(const TDrawTabEvent& handler) { FOnDrawTab = handler; }

protected:
    TTabChangingEvent FOnChanging;
    TNotifyEvent FOnChange;
    TDrawTabEvent FOnDrawTab;
};

class TPageControl;

class TTabSheet : public TWinControl {
    RTL_DECLARE_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* pc);
    // Its place among the pages; EListError outside 0…PageCount-1 when moved.
    int PageIndex() const;
    void SetPageIndex(int index);
    // Its place among the visible tabs; -1 when its tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    void SetParent(TWinControl* parent) override;
    void SetParentComponent(TComponent* parent) override;

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnShow() const { return FOnShow; }
    void SetOnShow(const TNotifyEvent& handler) { FOnShow = handler; }
    const TNotifyEvent& OnHide() const { return FOnHide; }
    void SetOnHide(const TNotifyEvent& handler) { FOnHide = handler; }

protected:
    TNotifyEvent FOnShow;
    TNotifyEvent FOnHide;
};

// Pages with one tab each. Code that sets ActivePage runs no event; the user's choice of a tab
// (and SelectNextPage) asks OnChanging and then runs OnChange.
class TPageControl : public TCustomTabControl {
    RTL_DECLARE_CLASS(TPageControl, TCustomTabControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    // EListError "List index out of bounds (n)".
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return FActivePage; }
    // Shows the page (hiding the one before, with their OnHide and OnShow); pages of other
    // controls are refused.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index); // outside the pages: none
    // The page after (or before) current, round the end; with checkTabVisible only pages
    // whose tab shows. Null when there is none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    // Tab index <-> page index, for the hidden tabs between.
    TTabSheet* PageForTab(int tabIndex) const;

    int TabCount() const override;
    std::string TabCaption(int tabIndex) const override;
    int TabIndex() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages; Left and Right move between tabs.
    void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
    bool SelectTab(int tabIndex) override;
    void TabsChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PageTabHidden(TTabSheet* page);
    void PlacePages();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};

} // namespace vcl
