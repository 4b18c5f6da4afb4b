// The tab set: a row of tabs hanging from its top edge, one of them selected, drawn by the
// control itself.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <string>

namespace vcl {

using TTabChangeEvent = rtl::TEvent<TObject* /*Sender*/, int /*NewTab*/, bool& /*AllowChange*/>;

// TabIndex is -1 (no tab) or the index of a tab: any other value raises EListError "Tab index
// out of bounds". A change asks OnChange (which may refuse it) and then runs OnClick. When
// tabs are removed the index moves back onto the last tab that remains.
class TTabSet : public TCustomControl {
    RTL_DECLARE_CLASS(TTabSet, TCustomControl)
public:
    explicit TTabSet(TComponent* owner);
    ~TTabSet() override;

    TStrings* Tabs() const { return FTabs.get(); }
    void SetTabs(TStrings* v);
    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int v);
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor v);
    TColor UnselectedColor() const { return FUnselectedColor; }
    void SetUnselectedColor(TColor v);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor v);
    int StartMargin() const { return FStartMargin; }
    void SetStartMargin(int v);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int v);

    // Where tab i is drawn (empty outside the tabs): each as wide as its caption + 2 × 8.
    TRect ItemRect(int index);
    // The tab under a point, -1 when none.
    int ItemAtPos(int x, int y);
    void SelectNext(bool direction);

    void Paint() override;
    // A left press on a tab selects it.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    virtual bool CanChange(int newIndex);
    void Loaded() override;
    void FontChanged() override { Invalidate(); }

private:
    void TabsChanged(TObject*);
    std::unique_ptr<TStringList> FTabs;
    int FTabIndex = -1;
    int FStreamedTabIndex = -1;
    TColor FSelectedColor = clBtnFace, FUnselectedColor = clWindow, FBackgroundColor = clBtnFace;
    int FStartMargin = 5, FTabHeight = 20;

public:
    // Events (docs/conventions.md).
    const TTabChangeEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TTabChangeEvent& handler) { FOnChange = handler; }

protected:
    TTabChangeEvent FOnChange;
};

} // namespace vcl
