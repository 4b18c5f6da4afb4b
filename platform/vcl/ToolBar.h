// Tool bars and their buttons.
#pragma once

#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

enum class TToolButtonStyle : uint8_t {
    tbsButton,
    tbsCheck,
    tbsDropDown,
    tbsSeparator,
    tbsDivider
};
const rtl::TTypeInfo* ToolButtonStyleTypeInfo();

class TToolBar;
class TChangeLink;

class TToolButton : public TGraphicControl {
    RTL_DECLARE_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* owner);
    TToolBar* ToolBar() const;
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle v);
    // A check button stays down; grouped check buttons next to each other are exclusive.
    bool Down() const { return FDown; }
    void SetDown(bool v);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool v) { FGrouped = v; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v) { FAllowAllUp = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    bool Wrap() const { return FWrap; }
    void SetWrap(bool v) { FWrap = v; }
    bool Indeterminate() const { return FIndeterminate; }
    void SetIndeterminate(bool v) { FIndeterminate = v; }
    TComponent* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TComponent* menu);
    // A check button toggles (within its group's rules), then OnClick.
    void Click() override;
    // Opens DropdownMenu (a popup menu) under the button; false without one.
    bool CheckMenuDropdown();
    // A press on the arrow of a drop-down button (or anywhere on a plain button with a
    // drop-down menu) opens the menu.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // A sunken frame when down (raised when the bar is not flat), the image of ImageIndex from
    // the bar's Images (DisabledImages, or Images greyed, when disabled) centred, above the
    // caption when the bar shows captions; a drop-down button's arrow at its right.
    void Paint() override;
    void SetParent(TWinControl* parent) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void TextChanged() override;

private:
    std::vector<TToolButton*> Group();
    TToolButtonStyle FStyle = TToolButtonStyle::tbsButton;
    bool FDown = false, FGrouped = false, FAllowAllUp = false, FWrap = false,
         FIndeterminate = false;
    int FImageIndex = -1;
    TComponent* FDropdownMenu = nullptr;
};

// Buttons in a row from the left, ButtonWidth × ButtonHeight each, separators as wide as they
// are (8 by default); Wrap starts a new row.
class TToolBar : public TWinControl {
    RTL_DECLARE_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;
    int ButtonCount() const;
    TToolButton* Buttons(int index) const; // EListError outside the buttons
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool v);
    int Indent() const { return FIndent; }
    void SetIndent(int v);
    // Image lists (components of the form, held by reference and cleared when freed; the
    // buttons repaint when their images change).
    TComponent* Images() const { return FImages; }
    void SetImages(TComponent* v) { SetImageRef(0, v); }
    TComponent* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TComponent* v) { SetImageRef(1, v); }
    TComponent* HotImages() const { return FHotImages; }
    void SetHotImages(TComponent* v) { SetImageRef(2, v); }
    // The width of a drop-down button's arrow part, added to ButtonWidth.
    static constexpr int DropDownArrowWidth = 14;
    // Places the buttons again.
    void ArrangeButtons();

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetImageRef(int which, TComponent* v);
    void ImagesChanged(TObject*);
    TComponent* FImages = nullptr;
    TComponent* FDisabledImages = nullptr;
    TComponent* FHotImages = nullptr;
    std::unique_ptr<TChangeLink> FImageLinks[3];
    int FButtonWidth = 23, FButtonHeight = 22, FIndent = 0;
    bool FFlat = false, FShowCaptions = false;
};

} // namespace vcl
