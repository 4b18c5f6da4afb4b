/*
 * Status bar panels and their painting. Each TStatusPanel holds its text, width, alignment, bevel
 * and style; its setters skip unchanged values and report the rest through Changed. The owning
 * collection's Update invalidates the bar. Paint lays the panels out with PanelRect and draws each
 * bevel, then either the text or a call to OnDrawPanel for owner-draw panels. With SimplePanel
 * set, the panels are ignored and SimpleText is drawn over the whole bar.
 */
#include "platform/vcl/StatusBar.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {
// Built once on first use, with the names in the same order as TStatusPanelBevel's values.
const rtl::TTypeInfo* BevelTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"});
    return t;
}
// Built the same way, with the names in the order of TStatusPanelStyle's values.
const rtl::TTypeInfo* PanelStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TStatusPanelStyle", {"psText", "psOwnerDraw"});
    return t;
}
} // namespace

RTL_BEGIN_ABSTRACT_CLASS(TStatusPanel, TCollectionItem)
c.Str("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
c.Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
c.Enum("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, AlignmentTypeInfo());
c.Enum("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, BevelTypeInfo());
c.Enum("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, PanelStyleTypeInfo());
RTL_END_CLASS

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::Assign(const TPersistent* source) {
    // Any TStatusPanel or descendant is copied field by field and reported once. Other sources go
    // to the base Assign.
    if (source && source->InheritsFrom(TStatusPanel::StaticClassInfo())) {
        const auto* o = static_cast<const TStatusPanel*>(source);
        FText = o->FText;
        FWidth = o->FWidth;
        FAlignment = o->FAlignment;
        FBevel = o->FBevel;
        FStyle = o->FStyle;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TStatusPanel::SetText(const std::string& v) {
    // Unchanged values return early here and in the setters below, so setting the same value
    // causes no repaint.
    if (v == FText) return;
    FText = v;
    Changed(false);
}
void TStatusPanel::SetWidth(int v) {
    if (v == FWidth) return;
    // Negative widths are stored as 0. Of the setters, only the width change passes true to
    // Changed.
    FWidth = std::max(0, v);
    Changed(true);
}
void TStatusPanel::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel v) {
    if (v == FBevel) return;
    FBevel = v;
    Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed(false);
}

RTL_BEGIN_ABSTRACT_CLASS(TStatusPanels, TCollection)
RTL_END_CLASS

TStatusPanels::TStatusPanels(TStatusBar* owner)
    : TOwnedCollection<TStatusPanel>(owner), FStatusBar(owner) {
    // Uses the same name the bar registers the collection under.
    PropName = "Panels";
}

void TStatusPanels::Update(TCollectionItem*) {
    // Any item change repaints the whole bar; with no bar this does nothing.
    if (FStatusBar) FStatusBar->Invalidate();
}

RTL_BEGIN_CLASS(TStatusBar, TCustomControl)
c.Obj("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
c.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel);
c.Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
c.Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip);
// The handler type is named for streaming.
c.Event("OnDrawPanel", &TStatusBar::FOnDrawPanel, "TDrawPanelEvent");
RTL_END_CLASS

TStatusBar::TStatusBar(TComponent* owner)
    : TCustomControl(owner), FPanels(std::make_unique<TStatusPanels>(this)) {
    SetBounds(0, 0, 150, 19);
    // By default the bar docks to the bottom of its parent.
    SetAlign(TAlign::alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetPanels(TStatusPanels* v) {
    // The bar keeps its own collection and copies the items into it; a null source is ignored.
    if (v) FPanels->Assign(v);
}

void TStatusBar::SetSimplePanel(bool v) {
    if (v == FSimplePanel) return;
    FSimplePanel = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& v) {
    if (v == FSimpleText) return;
    FSimpleText = v;
    Invalidate();
}

TRect TStatusBar::PanelRect(int index) {
    // In simple mode only index 0 has a rectangle, which is the whole bar below its top two
    // pixels.
    if (FSimplePanel) return index == 0 ? TRect{0, 2, Width(), Height()} : TRect{};
    // Out-of-range indexes get an empty rectangle.
    if (index < 0 || index >= FPanels->Count()) return {};
    int x = 0;
    // Each earlier panel adds its width plus a 2-pixel gap. Widths 50, 80 and 60 on a 300-wide bar
    // give x from 0 to 50, from 52 to 132 and, for the last panel, from 134 to 300.
    for (int i = 0; i < index; ++i)
        x += FPanels->Items(i)->Width() + 2;
    int right = index == FPanels->Count() - 1 ? Width() : x + FPanels->Items(index)->Width();
    // If the last panel starts past the bar's right edge, max keeps the rectangle at zero width
    // instead of inverting it.
    return {x, 2, std::max(x, right), Height()};
}

void TStatusBar::Paint() {
    TCanvas* canvas = Canvas();
    // Clears with the current brush, which the text lambda leaves solid.
    canvas->FillRect({0, 0, Width(), Height()});
    auto text = [&](const std::string& s, TRect r, TAlignment a) {
        // Inside the bevel, with two pixels of room on either side of the text.
        InflateRect(r, -3, -1);
        // The clear brush lets the text sit on the background already painted. The brush is set
        // back to solid afterwards for the next FillRect.
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        unsigned align = a == TAlignment::taCenter         ? DT_CENTER
                         : a == TAlignment::taRightJustify ? DT_RIGHT
                                                           : DT_LEFT;
        DrawTextRect(*canvas, s, r, align | DT_VCENTER | DT_SINGLELINE);
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    };
    if (FSimplePanel) {
        text(FSimpleText, PanelRect(0), TAlignment::taLeftJustify);
        return;
    }
    for (int i = 0; i < FPanels->Count(); ++i) {
        TStatusPanel* p = FPanels->Items(i);
        TRect r = PanelRect(i);
        if (p->Bevel() != TStatusPanelBevel::pbNone) {
            bool lowered = p->Bevel() == TStatusPanelBevel::pbLowered;
            // The top and left edges are drawn first, then the bottom and right edges in the other
            // colour. A lowered bevel has its shadow at the top-left, and a raised one at the
            // bottom-right. Right - 1 and Bottom - 1 are used because the rectangle's right and
            // bottom edges lie outside it.
            canvas->Pen()->SetColor(lowered ? clBtnShadow : clBtnHighlight);
            canvas->MoveTo(r.Left, r.Bottom - 1);
            canvas->LineTo(r.Left, r.Top);
            canvas->LineTo(r.Right - 1, r.Top);
            canvas->Pen()->SetColor(lowered ? clBtnHighlight : clBtnShadow);
            canvas->LineTo(r.Right - 1, r.Bottom - 1);
            canvas->LineTo(r.Left, r.Bottom - 1);
        }
        // Owner-draw panels still get their bevel; only the text is left to the handler, which
        // receives the panel's full rectangle.
        if (p->Style() == TStatusPanelStyle::psOwnerDraw)
            FOnDrawPanel(this, p, r);
        else
            text(p->Text(), r, p->Alignment());
    }
}

} // namespace vcl
