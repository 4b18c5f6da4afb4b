// Form sizes, Align and Anchors as the model lays them out, without any window.
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vcl;

namespace {

struct Box {
    int Left, Top, Width, Height;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height << "}";
}
Box BoxOf(const TControl* c) {
    return {c->Left(), c->Top(), c->Width(), c->Height()};
}

TControl* Find(TComponent* root, const std::string& name) {
    return static_cast<TControl*>(root->FindComponent(name));
}

// Counts OnResize per sender. With Grow set, every resize widens that control, which takes
// room from the sender again: a layout that never settles.
struct ResizeLog : TObject {
    std::map<TObject*, int> Count;
    TControl* Grow = nullptr;
    void Resized(TObject* sender) {
        ++Count[sender];
        if (Grow) Grow->SetWidth(Grow->Width() + 1);
    }
    TNotifyEvent Handler() { return rtl::MethodOf<&ResizeLog::Resized>(this); }
};

struct LayoutTest : ::testing::Test {
    ~LayoutTest() override { delete Form; }
    void Read(const std::string& text) { ReadFormResource(Form, text, "Layout.dfm"); }
    TForm* Form = new TForm(nullptr);
};

// A working form: a tool bar and a status bar, a list on the left, buttons on the right and
// the grid in what is left; a panel of anchored controls sits inside the grid's area.
const char* const Workbench = R"(object Form1: TForm
  ClientWidth = 400
  ClientHeight = 300
  object pnlTop: TWinControl
    Align = alTop
    Height = 30
  end
  object pnlStatus: TWinControl
    Left = 5
    Top = 5
    Width = 10
    Align = alBottom
    Height = 20
  end
  object pnlLeft: TWinControl
    Align = alLeft
    Width = 50
  end
  object pnlRight: TWinControl
    Align = alRight
    Width = 60
  end
  object pnlTop2: TWinControl
    Top = 40
    Align = alTop
    Height = 10
  end
  object pnlClient: TWinControl
    Left = 50
    Top = 40
    Width = 290
    Height = 240
    Align = alClient
    object btnOk: TWinControl
      Left = 200
      Top = 200
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
    end
    object edName: TWinControl
      Left = 10
      Top = 10
      Width = 270
      Height = 21
      Anchors = [akLeft, akTop, akRight]
    end
    object lblMiddle: TWinControl
      Left = 125
      Top = 100
      Width = 40
      Height = 10
      Anchors = []
    end
  end
end
)";

} // namespace

// Width and Height are the outer size; the client size is what is left inside the frame.
TEST_F(LayoutTest, FormSizeIncludesTheFrameOfItsBorderStyle) {
    struct Case {
        const char* Props;
        int Width, Height, ClientWidth, ClientHeight;
    };
    const Case cases[] = {
        {"ClientWidth = 400\n ClientHeight = 300", 408, 327, 400, 300},
        {"Width = 400\n Height = 300", 400, 300, 392, 273},
        {"BorderStyle = bsDialog\n ClientWidth = 400\n ClientHeight = 300", 406, 325, 400, 300},
        {"BorderStyle = bsNone\n Width = 400\n Height = 300", 400, 300, 400, 300},
        {"BorderStyle = bsToolWindow\n Width = 100\n Height = 50", 100, 50, 94, 28},
        // A frame larger than the window leaves no client area, not a negative one.
        {"Width = 5\n Height = 5", 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Props);
        TForm* f = new TForm(nullptr);
        ReadFormResource(f, std::string("object F: TForm\n ") + c.Props + "\nend\n", "F.dfm");
        EXPECT_EQ(f->Width(), c.Width);
        EXPECT_EQ(f->Height(), c.Height);
        EXPECT_EQ(f->ClientWidth(), c.ClientWidth);
        EXPECT_EQ(f->ClientHeight(), c.ClientHeight);
        delete f;
    }
}

TEST_F(LayoutTest, AlignFillsTheSidesInTheVclOrderAndFollowsResizes) {
    Read(Workbench);
    // Laid out once loaded: tops by their Top, the bottom bar on the bottom edge at full width.
    EXPECT_EQ(BoxOf(Find(Form, "pnlTop")), (Box{0, 0, 400, 30}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlTop2")), (Box{0, 30, 400, 10}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlStatus")), (Box{0, 280, 400, 20}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlLeft")), (Box{0, 40, 50, 240}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlRight")), (Box{340, 40, 60, 240}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlClient")), (Box{50, 40, 290, 240}));

    ResizeLog log;
    Form->SetOnResize(log.Handler());
    Find(Form, "pnlClient")->SetOnResize(log.Handler());
    Form->SetClientSize(600, 400); // what a window resized by the user reports
    EXPECT_EQ(log.Count[Form], 1);
    EXPECT_EQ(log.Count[Find(Form, "pnlClient")], 1);
    EXPECT_EQ(BoxOf(Find(Form, "pnlStatus")), (Box{0, 380, 600, 20}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlRight")), (Box{540, 40, 60, 340}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlClient")), (Box{50, 40, 490, 340}));

    // Hiding an aligned control gives its room to the others; a new height moves its siblings.
    Find(Form, "pnlLeft")->SetVisible(false);
    EXPECT_EQ(BoxOf(Find(Form, "pnlClient")), (Box{0, 40, 540, 340}));
    Find(Form, "pnlTop")->SetHeight(50);
    EXPECT_EQ(BoxOf(Find(Form, "pnlTop2")), (Box{0, 50, 600, 10}));
    EXPECT_EQ(BoxOf(Find(Form, "pnlClient")), (Box{0, 60, 540, 320}));
    // An aligned control keeps its side whatever code sets.
    Find(Form, "pnlStatus")->SetBounds(7, 7, 7, 30);
    EXPECT_EQ(BoxOf(Find(Form, "pnlStatus")), (Box{0, 370, 600, 30}));
}

TEST_F(LayoutTest, PanelsKeepAlignedChildrenOffTheirBorderAndBevels) {
    struct Case {
        const char* Props;
        Box Child;
    } cases[] = {
        {"", {1, 1, 98, 58}}, // the raised outer bevel, 1 pixel
        {"BevelOuter = bvNone", {0, 0, 100, 60}},
        {"BevelInner = bvLowered\n BevelWidth = 2", {4, 4, 92, 52}},
        {"BevelOuter = bvNone\n BorderWidth = 5", {5, 5, 90, 50}},
        {"BorderWidth = 40", {41, 30, 18, 0}}, // more than the panel holds: nothing negative
    };
    for (const Case& c : cases) {
        delete Form;
        Form = new TForm(nullptr);
        Read(std::string("object F: TForm\n ClientWidth = 200\n ClientHeight = 200\n"
                         " object P: TPanel\n  Width = 100\n  Height = 60\n  ") +
             c.Props + "\n  object C: TPanel\n   Align = alClient\n  end\n end\nend\n");
        EXPECT_EQ(BoxOf(Find(Form, "C")), c.Child) << c.Props;
    }
    // Changing the frame lays the children out again.
    auto* p = static_cast<TPanel*>(Find(Form, "P"));
    p->SetBorderWidth(0);
    p->SetBevelOuter(TBevelCut::bvNone);
    EXPECT_EQ(BoxOf(Find(Form, "C")), (Box{0, 0, 100, 60}));
}

TEST_F(LayoutTest, TheFirstShowingSizesEveryWindowOnceChildrenFirst) {
    Read(Workbench);
    struct Order : TObject {
        std::vector<std::string> Names;
        void Resized(TObject* s) { Names.push_back(static_cast<TComponent*>(s)->Name()); }
    } order;
    const TNotifyEvent handler = rtl::MethodOf<&Order::Resized>(&order);
    for (const char* name : {"pnlTop", "pnlClient"})
        Find(Form, name)->SetOnResize(handler);
    Form->SetOnResize(handler);
    Form->Show();
    EXPECT_EQ(order.Names, (std::vector<std::string>{"pnlTop", "pnlClient", "Form1"}));
    Form->Hide();
    Form->Show(); // only the first showing creates the windows
    EXPECT_EQ(order.Names.size(), 3u);
    for (TControl* c :
         {Find(Form, "pnlTop"), Find(Form, "pnlClient"), static_cast<TControl*>(Form)})
        c->SetOnResize({}); // the log goes before the form
}

TEST_F(LayoutTest, AnchorsKeepTheirDistancesThroughShrinkingAndGrowing) {
    Read(Workbench);
    // pnlClient is 290 x 240.
    const Box ok = BoxOf(Find(Form, "btnOk")), name = BoxOf(Find(Form, "edName"));
    const Box middle = BoxOf(Find(Form, "lblMiddle"));
    Form->SetClientSize(500, 400); // the client grows by 100 x 100
    EXPECT_EQ(BoxOf(Find(Form, "btnOk")), (Box{ok.Left + 100, ok.Top + 100, 75, 25}));
    EXPECT_EQ(BoxOf(Find(Form, "edName")), (Box{10, 10, name.Width + 100, 21}));
    EXPECT_EQ(BoxOf(Find(Form, "lblMiddle")), (Box{middle.Left + 50, middle.Top + 50, 40, 10}));
    // Smaller than the distances allow: no negative width, and the sizes come back.
    Form->SetClientSize(20, 20);
    EXPECT_EQ(Find(Form, "edName")->Width(), 0);
    Form->SetClientSize(400, 300);
    EXPECT_EQ(BoxOf(Find(Form, "btnOk")), ok);
    EXPECT_EQ(BoxOf(Find(Form, "edName")), name);
    EXPECT_EQ(BoxOf(Find(Form, "lblMiddle")), middle);
}

TEST_F(LayoutTest, AbsurdSizesAndLayoutsThatFightStayBoundedAndEnd) {
    Read(R"(object Form1: TForm
  Left = -99999999
  Width = 2147483647
  Height = -50
  object pnlA: TWinControl
    Align = alLeft
    Width = 99999
  end
  object pnlB: TWinControl
    Align = alRight
    Width = -7
  end
  object pnlC: TWinControl
    Align = alClient
  end
end
)");
    EXPECT_EQ(Form->Left(), -32768);
    EXPECT_EQ(Form->Width(), 32767);
    EXPECT_EQ(Form->Height(), 0);
    EXPECT_EQ(Form->ClientHeight(), 0);
    TControl *a = Find(Form, "pnlA"), *b = Find(Form, "pnlB"), *c = Find(Form, "pnlC");
    EXPECT_EQ(b->Width(), 0);
    EXPECT_GE(c->Width(), 0);
    EXPECT_EQ(c->Height(), 0);

    // The client area's handler widens its neighbour, which shrinks the client area again:
    // the layout gives up after a few passes instead of hanging.
    Form->SetClientSize(300, 200);
    a->SetWidth(100);
    ResizeLog log;
    log.Grow = b;
    c->SetOnResize(log.Handler());
    Form->SetClientSize(320, 210);
    EXPECT_GE(log.Count[c], 2);
    EXPECT_LE(log.Count[c], 8);
    EXPECT_EQ(c->Left() + c->Width(), b->Left()); // the last pass left them side by side
    EXPECT_LE(a->Left() + a->Width(), 32767);
}
