/*
 * Checks how form resources are read into published classes, for the nesting TWidget, TfrmBase and
 * TfrmChild. Each class publishes the properties, fields, methods and events that resource text
 * may name. Resources are registered by class name, so one registry fills once per process and
 * serves both tests that need it. InitInheritedComponent reads the base class's resource and then
 * the derived one, whose inherited blocks change components already created. It sets fields, binds
 * events to named methods, resolves references and then calls Loaded. ReadFormResource reads one
 * text, and every failure surfaces as an EFormParseError that carries the resource name and line.
 */
#include "platform/vcl/Component.h"
#include "platform/vcl/FormParser.h"
#include "platform/vcl/FormReader.h"

#include "platform/rtl/ClassBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vcl;

namespace {

// The resource writes the tones by name; the EnumTypeInfo list gives the names in the same order
// as the enumerators.
enum class TTone { tnPlain, tnBold };

class TWidget : public TComponent {
    RTL_DECLARE_CLASS(TWidget, TComponent)
public:
    using TComponent::TComponent;
    int Left() const { return FLeft; }
    void SetLeft(int v) { FLeft = v; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    TTone Tone() const { return FTone; }
    void SetTone(TTone v) { FTone = v; }
    TStringList* Lines() const { return FLines.get(); }
    TWidget* Buddy() const { return FBuddy; }
    void SetBuddy(TWidget* w) { FBuddy = w; }
    // The reader calls this for each nested object; the test checks that btnOk and edCode both get
    // pnlMain, the object they sit in.
    void SetParentComponent(TComponent* parent) override { ParentComp = parent; }
    // The count lets the test check that a form read from two resources still sees exactly one
    // Loaded.
    void Loaded() override {
        TComponent::Loaded();
        ++LoadedCalls;
    }
    TNotifyEvent FOnClick;
    // Its signature differs from TNotifyEvent, so binding btnOkClick to OnKey must fail with "does
    // not fit event OnKey".
    rtl::TEvent<TObject*, int&> FOnKey;
    TComponent* ParentComp = nullptr;
    int LoadedCalls = 0;

private:
    int FLeft = 0;
    std::string FCaption;
    TTone FTone = TTone::tnPlain;
    // Lines is published with a getter only, so "Lines.Strings" fills this list in place rather
    // than replacing it.
    std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
    TWidget* FBuddy = nullptr;
};

// Only the names registered here are readable; any other name in a resource fails as an unknown
// property.
RTL_BEGIN_CLASS(TWidget, TComponent)
c.Int("Left", &TWidget::Left, &TWidget::SetLeft);
c.Str("Caption", &TWidget::Caption, &TWidget::SetCaption);
c.Enum("Tone", &TWidget::Tone, &TWidget::SetTone,
       rtl::EnumTypeInfo("TTone", {"tnPlain", "tnBold"}));
c.Obj("Lines", &TWidget::Lines);
// Buddy holds a component reference by name, looked up among the form's components; an unknown
// name fails as unresolved.
c.Obj("Buddy", &TWidget::Buddy, &TWidget::SetBuddy);
c.Event("OnClick", &TWidget::FOnClick);
c.Event("OnKey", &TWidget::FOnKey, "TKeyEvent");
RTL_END_CLASS

class TfrmBase : public TWidget {
    RTL_DECLARE_CLASS(TfrmBase, TWidget)
public:
    using TWidget::TWidget;
    // This matches TNotifyEvent, so "OnClick = btnOkClick" binds it to the form instance that owns
    // the component.
    void btnOkClick(TObject* sender) { Clicked.push_back(sender); }
    TWidget* btnOk = nullptr;
    TWidget* pnlMain = nullptr;
    std::vector<TObject*> Clicked;
};

RTL_BEGIN_CLASS(TfrmBase, TWidget)
c.Field("btnOk", &TfrmBase::btnOk);
c.Field("pnlMain", &TfrmBase::pnlMain);
c.Method<&TfrmBase::btnOkClick>("btnOkClick");
RTL_END_CLASS

class TfrmChild : public TfrmBase {
    RTL_DECLARE_CLASS(TfrmChild, TfrmBase)
public:
    using TfrmBase::TfrmBase;
    void edCodeClick(TObject* sender) { ChildClicked.push_back(sender); }
    TWidget* edCode = nullptr;
    std::vector<TObject*> ChildClicked;
};

RTL_BEGIN_CLASS(TfrmChild, TfrmBase)
c.Field("edCode", &TfrmChild::edCode);
c.Method<&TfrmChild::edCodeClick>("edCodeClick");
RTL_END_CLASS

const char* const BaseResource = R"(object frmBase: TfrmBase
  Left = 10
  Caption = '基础窗体'
  object pnlMain: TWidget
    Left = 0
    object btnOk: TWidget
      Left = 5
      Caption = '确定(&O)'
      Tone = tnBold
      OnClick = btnOkClick
      Buddy = pnlMain
    end
  end
end
)";

// The inherited blocks reuse components made by BaseResource, so only btnOk's Left changes. The
// 'b'#13#10'c' item joins quoted text with character codes, which gives the list text
// "a\r\nb\r\nc\r\n".
const char* const ChildResource = R"(inherited frmChild: TfrmChild
  Caption = '坏账冲销'
  inherited pnlMain: TWidget
    inherited btnOk: TWidget
      Left = 77
    end
    object edCode: TWidget
      Lines.Strings = (
        'a'
        'b'#13#10'c')
      OnClick = edCodeClick
      Buddy = btnOk
    end
  end
end
)";

// Published fields no resource fills: one whose resource lacks the component, one whose class
// has no resource at all.
class TfrmGap : public TfrmBase {
    // edCode is created by its resource, but edGone is not, and that must fail the load.
    RTL_DECLARE_CLASS(TfrmGap, TfrmBase)
public:
    using TfrmBase::TfrmBase;
    TWidget* edCode = nullptr;
    TWidget* edGone = nullptr;
};

RTL_BEGIN_CLASS(TfrmGap, TfrmBase)
c.Field("edCode", &TfrmGap::edCode);
c.Field("edGone", &TfrmGap::edGone);
RTL_END_CLASS

class TfrmBare : public TfrmBase {
    // No resource is registered for this class, so edBare cannot be filled.
    RTL_DECLARE_CLASS(TfrmBare, TfrmBase)
public:
    using TfrmBase::TfrmBase;
    TWidget* edBare = nullptr;
};

RTL_BEGIN_CLASS(TfrmBare, TfrmBase)
c.Field("edBare", &TfrmBare::edBare);
RTL_END_CLASS

struct Resources {
    Resources() {
        RegisterFormResource("TfrmBase", "BaseForm.dfm", BaseResource);
        RegisterFormResource("TfrmChild", "ChildForm.dfm", ChildResource);
        RegisterFormResource("TfrmGap", "GapForm.dfm",
                             "\ninherited frmGap: TfrmGap\n  object edCode: TWidget\n  end\nend\n");
    }
};

} // namespace

TEST(FormReader, VisualInheritanceFieldsEventsAndReferences) {
    // A function-local static registers once even though two tests declare it, and whichever test
    // runs first fills the registry.
    static Resources registered;
    TfrmChild* f = Create<TfrmChild>(nullptr);
    ASSERT_TRUE(InitInheritedComponent(f));
    EXPECT_EQ(f->Name(), "frmChild");
    EXPECT_EQ(f->Caption(), "坏账冲销");
    // Left = 10 comes from the base resource, since the child resource never sets it.
    EXPECT_EQ(f->Left(), 10);
    ASSERT_NE(f->btnOk, nullptr);
    ASSERT_NE(f->edCode, nullptr);
    EXPECT_EQ(f->btnOk->Left(), 77); // the derived resource wins
    EXPECT_EQ(f->btnOk->Caption(), "确定(&O)");
    EXPECT_EQ(f->btnOk->Tone(), TTone::tnBold);
    EXPECT_EQ(f->btnOk->Buddy(), f->pnlMain);
    EXPECT_EQ(f->btnOk->ParentComp, f->pnlMain);
    EXPECT_EQ(f->edCode->ParentComp, f->pnlMain);
    EXPECT_EQ(f->edCode->Buddy(), f->btnOk); // a reference to an earlier component
    EXPECT_EQ(f->edCode->Lines()->Text(), "a\r\nb\r\nc\r\n");
    // The count is 3 (pnlMain, btnOk, edCode): every component is owned by the form, and nesting
    // goes through the parent only.
    EXPECT_EQ(f->ComponentCount(), 3);
    // Calling the event runs the bound method on f, so each form list records its sender once.
    f->btnOk->FOnClick(f->btnOk);
    f->edCode->FOnClick(f->edCode);
    EXPECT_EQ(f->Clicked.size(), 1u);
    EXPECT_EQ(f->ChildClicked.size(), 1u);
    // Loaded ran once for each component, after both resources.
    EXPECT_EQ(f->btnOk->LoadedCalls, 1);
    EXPECT_EQ(f->LoadedCalls, 1);
    EXPECT_FALSE(f->btnOk->IsLoading());
    f->Free();
}

TEST(FormReader, ErrorsNameResourceLineAndName) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"object F: TfrmBase\n  object X: TNoSuch\n  end\nend\n", 2,
         "class TNoSuch not found (component X)"},
        {"object F: TfrmBase\n  Colour = 1\nend\n", 2, "unknown property 'Colour'"},
        {"object F: TfrmBase\n  Left = 'ten'\nend\n", 2, "invalid value for property 'Left'"},
        {"object F: TfrmBase\n  Tone = tnLoud\nend\n", 2, "invalid value for property 'Tone'"},
        {"object F: TfrmBase\n  OnClick = NoSuchMethod\nend\n", 2,
         "method 'NoSuchMethod' not found"},
        {"object F: TfrmBase\n  OnKey = btnOkClick\nend\n", 2, "does not fit event OnKey"},
        {"object F: TfrmBase\n  Buddy = Nobody\nend\n", 2, "unresolved reference to 'Nobody'"},
        {"object F: TfrmBase\n  object A: TWidget\n  end\n  object a: TWidget\n  end\nend\n", 4,
         "already exists"},
        {"object F: TfrmBase\n  inherited Q: TWidget\n  end\nend\n", 2,
         "ancestor for 'Q' not found"},
        {"object F: TWidget\n  object btnOk: TComponent\n  end\nend\n", 2,
         "field btnOk is a TWidget"},
        {"object F: TOther\nend\n", 1, "the resource is for TOther"},
        {"object F: TfrmBase\n  Left = \nend\n", 3, "expected"},
        {"object F: TfrmBase\n  object B: TWidget\n    Name = '1x'\n  end\nend\n", 3,
         "not a valid component name"},
    };
    for (const auto& c : cases) {
        TfrmBase* f = Create<TfrmBase>(nullptr);
        try {
            ReadFormResource(f, c.text, "Test.dfm");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EFormParseError& e) {
            EXPECT_EQ(e.ResourceName, "Test.dfm");
            EXPECT_EQ(e.Line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Test.dfm("), std::string::npos) << e.what();
        }
        // The loading state must be cleared even though the read threw.
        EXPECT_FALSE(f->IsLoading());
        f->Free();
    }
}

TEST(FormReader, APublishedFieldNoResourceFilledFailsTheLoadNamingIt) {
    static Resources registered;
    struct Case {
        std::function<TComponent*()> make;
        const char* resource;
        int line;
        const char* says;
    } cases[] = {
        {[] { return Create<TfrmGap>(nullptr); }, "GapForm.dfm", 2,
         "published field edGone (TWidget) of TfrmGap was not created: the resource has no "
         "component edGone"},
        {[] { return Create<TfrmBare>(nullptr); }, "TfrmBare", 0,
         "published field edBare (TWidget) of TfrmBare was not created: TfrmBare has no form "
         "resource"},
    };
    for (const auto& c : cases) {
        TComponent* f = c.make();
        try {
            InitInheritedComponent(f);
            ADD_FAILURE() << "no error for " << c.resource;
        } catch (const EFormParseError& e) {
            EXPECT_EQ(e.ResourceName, c.resource);
            EXPECT_EQ(e.Line, c.line);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        // The components read stay, but none is left loading.
        for (int i = 0; i < f->ComponentCount(); ++i)
            EXPECT_FALSE(f->Components(i)->IsLoading());
        EXPECT_FALSE(f->IsLoading());
        f->Free();
    }
}
