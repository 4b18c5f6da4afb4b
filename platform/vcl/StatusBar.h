// Status bars: a row of panels, or one simple text.
#pragma once

#include "platform/vcl/Collections.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// The order must match the names in BevelTypeInfo in StatusBar.cpp.
enum class TStatusPanelBevel : uint8_t { pbNone, pbLowered, pbRaised };
// The order must match the names in PanelStyleTypeInfo in StatusBar.cpp.
enum class TStatusPanelStyle : uint8_t { psText, psOwnerDraw };

// Declared ahead so TStatusPanels can point back to its bar.
class TStatusBar;

// One panel of a status bar, kept in a TStatusPanels collection; each setter reports its change
// through Changed.
class TStatusPanel : public TCollectionItem {
    RTL_DECLARE_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* collection);
    void Assign(const TPersistent* source) override;
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TStatusPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel v);
    TStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TStatusPanelStyle v);
    // Shows the class name when the text is empty.
    std::string DisplayName() const override { return FText.empty() ? ClassName() : FText; }

private:
    std::string FText;
    int FWidth = 50;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    TStatusPanelBevel FBevel = TStatusPanelBevel::pbLowered;
    TStatusPanelStyle FStyle = TStatusPanelStyle::psText;
};

// The bar's panels, which repaint their bar whenever any panel changes.
class TStatusPanels : public TOwnedCollection<TStatusPanel> {
    RTL_DECLARE_CLASS(TStatusPanels, TCollection)
public:
    using OwnerType = TStatusBar;
    explicit TStatusPanels(TStatusBar* owner);
    // Returns the new panel so the caller can set it up.
    TStatusPanel* Add() { return AddItem(); }

protected:
    void Update(TCollectionItem* item) override;

private:
    // The owning bar, which is not owned here. The bar holds this collection in a unique_ptr, so
    // the bar exists for as long as the collection does.
    TStatusBar* FStatusBar;
};

using TDrawPanelEvent = rtl::TEvent<TStatusBar*, TStatusPanel*, const TRect&>;

// Panels from the left, each its Width wide (the last one takes the rest); with SimplePanel
// one text over the whole bar.
class TStatusBar : public TCustomControl {
    RTL_DECLARE_CLASS(TStatusBar, TCustomControl)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TStatusPanels* Panels() const { return FPanels.get(); }
    void SetPanels(TStatusPanels* v);
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const std::string& v);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool v) { FSizeGrip = v; }
    TRect PanelRect(int index);
    void Paint() override;

private:
    // Created in the constructor and never replaced; SetPanels copies into it.
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false, FSizeGrip = true;
    std::string FSimpleText;

public:
    // Events (docs/conventions.md).
    const TDrawPanelEvent& OnDrawPanel() const { return FOnDrawPanel; }
    void SetOnDrawPanel(const TDrawPanelEvent& handler) { FOnDrawPanel = handler; }

protected:
    // Paint calls this for each owner-draw panel, passing that panel's rectangle.
    TDrawPanelEvent FOnDrawPanel;
};

} // namespace vcl
