/*
 * Paints a TExtPageControl holding three tab sheets offscreen and checks its tabs by pixel. The
 * active and inactive fills take the system caption colours, and caption text is inked over the
 * fill. Hidden tabs drop out of the tab numbering, and an OnDrawTab handler replaces the built-in
 * drawing. The fixture sets the control to 360 x 200 and makes page 0 active before each test.
 */
#include "tests/components/Fixture.h"

#include "components/ExtPage.h"

#include "platform/vcl/Graphics.h"

#include <QImage>

#include <algorithm>

using namespace vcl;
using namespace components;

namespace {

// ColorToRGB keeps red in the low byte while QImage::pixel has it in bits 16 to 23, so the outer
// bytes are swapped for the comparison: 0x00112233 becomes 0x00332211.
uint32_t Rgb(TColor c) {
    uint32_t bgr = ColorToRGB(c);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

struct ExtPageTest : ComponentsTest {
    ExtPageTest() {
        Pages = new TExtPageControl(Form);
        Pages->SetParent(Form);
        Pages->SetBounds(0, 0, 360, 200);
        for (const char* caption : {"条件", "选项", "排程"}) {
            auto* sheet = new TTabSheet(Form);
            sheet->SetPageControl(Pages);
            sheet->SetCaption(caption);
        }
        Pages->SetActivePageIndex(0);
    }
    TExtPageControl* Pages;
};

TEST_F(ExtPageTest, TabsTakeTheCaptionColours) {
    EXPECT_TRUE(Pages->OwnerDraw());
    const QImage& img = Pages->PaintImage();
    TRect active = Pages->TabDrawRect(0), inactive = Pages->TabDrawRect(1);
    // Just inside the active tab's shrunk rectangle, and inside an inactive tab.
    EXPECT_EQ(img.pixel(active.Left + 4, active.Top + 4) & 0xFFFFFF, Rgb(clActiveCaption));
    EXPECT_EQ(img.pixel(inactive.Left + 2, inactive.Top + 2) & 0xFFFFFF, Rgb(clInactiveCaption));
    // The caption is drawn over the fill.
    int ink = 0;
    // Counts every pixel in the inactive tab that has the inactive caption text colour; more than
    // 5 means text was drawn, not just a plain fill.
    for (int y = inactive.Top; y < inactive.Bottom; ++y)
        for (int x = inactive.Left; x < inactive.Right; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == Rgb(clInactiveCaptionText)) ++ink;
    EXPECT_GT(ink, 5);
}

TEST_F(ExtPageTest, HiddenTabsAreSkippedAndOnDrawTabReplacesTheDrawing) {
    // With page 1 hidden only two tabs remain, and tab 1 now stands for page 2.
    Pages->Pages(1)->SetTabVisible(false);
    EXPECT_EQ(Pages->TabCount(), 2);
    EXPECT_EQ(Pages->PageForTab(1), Pages->Pages(2));

    struct Recorder : TObject {
        std::vector<int> Tabs;
        void Draw(TCustomTabControl*, int tab, const TRect&, bool) { Tabs.push_back(tab); }
    } recorder;
    Pages->SetOnDrawTab(rtl::MethodOf<&Recorder::Draw>(&recorder));
    const QImage& img = Pages->PaintImage();
    std::sort(recorder.Tabs.begin(), recorder.Tabs.end()); // the active tab is drawn last
    EXPECT_EQ(recorder.Tabs, (std::vector<int>{0, 1}));
    TRect active = Pages->TabDrawRect(0);
    // With OnDrawTab set, the built-in active fill is not painted at the point that showed it
    // before.
    EXPECT_NE(img.pixel(active.Left + 4, active.Top + 4) & 0xFFFFFF, Rgb(clActiveCaption));
}

} // namespace
