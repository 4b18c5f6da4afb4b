/*
 * Tests the radio group, splitter, bevel and image controls. Each test builds the control in code
 * or from a form resource and checks layout, event order or painted pixels. The radio group tests
 * follow buttons that are created per item and the click events that both the user and code cause.
 * The splitter test feeds mouse events and reads back the resized neighbour. Bevel and image are
 * checked through PaintImage and DestRect.
 */
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// The mask drops the alpha byte, leaving 0xRRGGBB for comparison with plain colour constants.
uint32_t Px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

struct Log : TObject {
    std::vector<std::string> Events;
    // Logs the group's ItemIndex at click time, so the sender must be a TRadioGroup.
    void Click(TObject* s) {
        Events.push_back("click " + std::to_string(static_cast<TRadioGroup*>(s)->ItemIndex()));
    }
    void KeyPress(TObject*, char32_t& k) { Events.push_back("key " + std::string(1, char(k))); }
    void Moved(TObject*) { Events.push_back("moved"); }
};

TEST(RadioGroup, ButtonsPerItemLaidOutByColumn) {
    TForm form(nullptr);
    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    group->SetBounds(0, 0, 210, 100);
    group->SetColumns(2);
    group->Items()->SetCommaText("a,b,c");
    ASSERT_EQ(group->ButtonCount(), 3);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(group->Font());
    const int th = measure.Canvas()->TextHeight("Wg");
    // Three items in two columns give two rows. The height left under the caption line is split
    // between the rows, and half of any remainder goes to the top offset.
    const int rowHeight = (100 - th - 5) / 2;
    const int top = th + 1 + ((100 - th - 5) % 2) / 2;
    EXPECT_EQ(group->Buttons(0)->Left(), 8);
    EXPECT_EQ(group->Buttons(1)->Top(), top + rowHeight);
    EXPECT_EQ(group->Buttons(2)->Left(), 8 + 100);
    EXPECT_EQ(group->Buttons(2)->Top(), top);
    EXPECT_EQ(group->Buttons(2)->Width(), 100);
    EXPECT_EQ(group->Buttons(1)->Caption(), "b");
    // A column count of 40 is clamped to 16.
    group->SetColumns(40);
    EXPECT_EQ(group->Columns(), 16);

    Log log;
    group->SetOnClick(rtl::MethodOf<&Log::Click>(&log));
    group->SetOnKeyPress(rtl::MethodOf<&Log::KeyPress>(&log));
    // Both a user click on a button and SetItemIndex select the item and fire OnClick. An index
    // past the end (7) lands on the last item (2) and clicks again. A key press on a button
    // reaches the group's OnKeyPress.
    group->Buttons(2)->ButtonClicked();
    EXPECT_EQ(group->ItemIndex(), 2);
    group->SetItemIndex(0); // code checks the button, which clicks, as in the VCL
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_FALSE(group->Buttons(2)->Checked());
    group->SetItemIndex(7);
    EXPECT_EQ(group->ItemIndex(), 2);
    char32_t k = U'x';
    group->Buttons(0)->KeyPress(k);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"click 2", "click 0", "click 2", "key x"}));

    // Deleting the selected last item rebuilds the buttons and moves ItemIndex to the new last
    // item. Disabling the group disables its buttons.
    group->Items()->Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->Enabled());
}

TEST(RadioGroup, ResourceItemIndexWithoutClick) {
    TForm form(nullptr);
    // ItemIndex comes before Items in the text, yet the right button still ends up checked once
    // reading finishes.
    ReadFormResource(&form, R"(object F: TForm
  object G: TRadioGroup
    ItemIndex = 1
    Items.Strings = (
      '日'
      '月')
  end
end
)",
                     "F.dfm");
    auto* g = static_cast<TRadioGroup*>(form.FindComponent("G"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ItemIndex(), 1);
    ASSERT_EQ(g->ButtonCount(), 2);
    EXPECT_TRUE(g->Buttons(1)->Checked());
}

TEST(Splitter, DraggingResizesTheControlBeforeIt) {
    TForm form(nullptr);
    form.SetClientSize(400, 300); // a form's Width includes its frame
    auto* left = new TWinControl(&form);
    left->SetParent(&form);
    left->SetAlign(TAlign::alLeft);
    left->SetBounds(0, 0, 100, 300);
    auto* split = new TSplitter(&form);
    split->SetParent(&form);
    split->SetBounds(100, 0, 3, 300);
    // FindControl returns the left-aligned control the splitter sits against.
    EXPECT_EQ(split->FindControl(), left);
    Log log;
    split->SetOnMoved(rtl::MethodOf<&Log::Moved>(&log));
    split->MouseDown(TMouseButton::mbLeft, {}, 1, 10);
    // A move of 50 pixels from the press point widens the left control from 100 to 150 and moves
    // the splitter with it.
    split->MouseMove({}, 51, 10);
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(split->Left(), 150);
    // The coordinates follow the moved splitter; MinSize holds on both sides.
    split->MouseMove({}, -200, 10);
    EXPECT_EQ(left->Width(), 30);
    split->MouseMove({}, 900, 10);
    EXPECT_EQ(left->Width(), 400 - 3 - 30);
    // OnMoved fires once, on release, not on each move.
    split->MouseUp(TMouseButton::mbLeft, {}, 0, 0);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"moved"}));

    split->SetAlign(TAlign::alTop);
    // Once aligned to the top, the splitter has no top-aligned control before it, so FindControl
    // returns nullptr.
    EXPECT_EQ(split->FindControl(), nullptr);
}

TEST(Bevel, LinesInShadowAndHighlight) {
    TBevel bevel(nullptr);
    bevel.SetBounds(0, 0, 10, 10);
    const QImage& box = bevel.PaintImage();
    // The default lowered box draws its left edge in shadow grey and its right edge in white. A
    // raised bottom line draws white above grey, and the inside keeps the bevel's colour.
    EXPECT_EQ(Px(box, 0, 5), 0x808080u);
    EXPECT_EQ(Px(box, 9, 5), 0xFFFFFFu);
    bevel.SetStyle(TBevelStyle::bsRaised);
    bevel.SetShape(TBevelShape::bsBottomLine);
    bevel.SetColor(int(uint32_t(clBlack)));
    const QImage& line = bevel.PaintImage();
    EXPECT_EQ(Px(line, 5, 8), 0xFFFFFFu);
    EXPECT_EQ(Px(line, 5, 9), 0x808080u);
    EXPECT_EQ(Px(line, 5, 2), 0x000000u);
}

TEST(Image, PictureStretchedCentredOrProportional) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 50);
    image.Picture()->Bitmap()->SetSize(20, 10);
    image.Picture()->Bitmap()->Canvas()->Brush()->SetColor(clRed);
    image.Picture()->Bitmap()->Canvas()->FillRect({0, 0, 20, 10});
    // Without stretching the picture sits at its own size at the top-left. Centring puts the 20 ×
    // 10 picture at (40, 20) in the 100 × 50 box.
    EXPECT_EQ(image.DestRect(), (TRect{0, 0, 20, 10}));
    image.SetCenter(true);
    EXPECT_EQ(image.DestRect(), (TRect{40, 20, 60, 30}));
    image.SetStretch(true);
    image.SetProportional(true);
    // Proportional stretching keeps the 2:1 shape, so it fills 100 × 50 exactly. In a 100 × 100
    // box it becomes 100 × 50, centred from 25 to 75.
    EXPECT_EQ(image.DestRect(), (TRect{0, 0, 100, 50}));
    image.SetBounds(0, 0, 100, 100);
    EXPECT_EQ(image.DestRect(), (TRect{0, 25, 100, 75}));
    image.SetColor(int(uint32_t(clWhite)));
    const QImage& img = image.PaintImage();
    EXPECT_EQ(Px(img, 50, 50), 0xFF0000u);
    EXPECT_EQ(Px(img, 50, 10), 0xFFFFFFu);
    // AutoSize shrinks the control to the picture's width of 20.
    image.SetAutoSize(true);
    EXPECT_EQ(image.Width(), 20);
}

} // namespace
