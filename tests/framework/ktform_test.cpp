// The base form: what its resource gives every window, the rules run at creation, the language
// packages of the class chain, the converter it forwards to, and creation failing cleanly.
#include "framework/KTForm.h"

#include "components/GSpdBtn.h"
#include "components/KtrEdit.h"
#include "services/AlertLog.h"
#include "services/TranslatorU.h"
#include "tests/services/Installation.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "suite/rvpkgex/KtBtnDBCombo.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vcl;
using testing_support::EnvGuard;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// An edit that publishes an input-method name, as the platform's edits did at design time.
class TImeEdit : public TEdit {
    RTL_DECLARE_CLASS(TImeEdit, TEdit)
public:
    using TEdit::TEdit;
    std::string ImeName() const { return FImeName; }
    void SetImeName(const std::string& s) { FImeName = s; }

private:
    std::string FImeName;
};

// A descendant of the base form. Populate lays out its components before creation runs (as
// a resource of its own would); Live counts the instances that exist.
class TfrmProbe : public TKTForm {
    RTL_DECLARE_CLASS(TfrmProbe, TKTForm)
public:
    // Live is raised before Populate runs, so a probe counts from the start of its construction;
    // the failure test expects every counted probe to be destroyed again, bringing Live back to 0.
    explicit TfrmProbe(TComponent* owner) : TKTForm(owner) {
        ++Live;
        // Populate is static and shared by every probe and by TfrmProbeChild, which takes this
        // constructor; an empty function leaves the probe with no components.
        if (Populate) Populate(*this);
    }
    ~TfrmProbe() override { --Live; }
    static inline int Live = 0;
    static inline std::function<void(TfrmProbe&)> Populate;
};

// A second level above TKTForm, so the class chain has three names whose packages apply in turn:
// TKTForm, TfrmProbe, TfrmProbeChild.
class TfrmProbeChild : public TfrmProbe {
    RTL_DECLARE_CLASS(TfrmProbeChild, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};

// A panel with three buttons of its own, standing for the selection panel.
class TProbePanel : public TPanel {
    RTL_DECLARE_CLASS(TProbePanel, TPanel)
public:
    // The buttons are owned by the panel, not the form; the glyph test reaches them through the
    // provider it registers for this class.
    explicit TProbePanel(TComponent* owner) : TPanel(owner) {
        for (auto*& b : Buttons)
            b = new TSpeedButton(this);
    }
    TSpeedButton* Buttons[3];
};

} // namespace

// Publishes ImeName through the getter and setter above; the creation test sets it in the layout
// and expects it empty once the form exists, for every code page.
RTL_BEGIN_CLASS(TImeEdit, TEdit)
c.Str("ImeName", &TImeEdit::ImeName, &TImeEdit::SetImeName);
RTL_END_CLASS

RTL_BEGIN_CLASS(TfrmProbe, TKTForm)
RTL_END_CLASS

RTL_BEGIN_CLASS(TfrmProbeChild, TfrmProbe)
RTL_END_CLASS

RTL_BEGIN_CLASS(TProbePanel, TPanel)
RTL_END_CLASS

namespace {

// An installation with the given code pages and the language library on the library path.
struct Env {
    // All code pages default to 936 and the library path to the full language library; the failure
    // test passes a 936 system code page under a 950 interface and swaps the library folder.
    explicit Env(const std::string& ui = "936", const std::string& db = "936",
                 const std::string& acp = "936", const std::string& libraries = KTLANGUAGE_DIR)
        : UI(ui), Inst(Options(ui, db), acp), LibPath("ORVANE_LIBRARY_PATH", libraries) {}
    static demo::TDemoOptions Options(const std::string& ui, const std::string& db) {
        demo::TDemoOptions o;
        o.UICodePage = ui;
        o.DBCodePage = db;
        return o;
    }
    // The language folder of the interface's code page.
    std::string Lang(const std::string& file) const {
        // 950 picks CHT and 437 ENG; any other code page, 936 included, falls to CHS, so a default
        // Env writes to MultiLanguage/CHS/.
        const char* code = UI == "950" ? "CHT" : UI == "437" ? "ENG" : "CHS";
        return Inst.Layout.Root + "MultiLanguage/" + code + "/" + file;
    }
    std::string UI;
    TestInstallation Inst;
    EnvGuard LibPath;
};

// Sets the layout of the probe forms for one test.
struct Layout {
    // Only one Layout may be alive at a time: the destructor clears Populate, which would empty an
    // outer Layout too, and probes built later in other tests start with no components.
    explicit Layout(std::function<void(TfrmProbe&)> fn) { TfrmProbe::Populate = std::move(fn); }
    ~Layout() { TfrmProbe::Populate = nullptr; }
};

// The name set after creation is what FindComponent and the language packages match on.
template <class C> C* Add(TComponent* owner, const std::string& name) {
    C* c = Create<C>(owner);
    c->SetName(name);
    return c;
}

// Created with no owner, so each test frees its forms itself with Free.
template <class F = TfrmProbe> F* MakeForm() {
    return Create<F>(nullptr);
}

TEST(KTForm, TheResourceGivesEveryWindowItsLook) {
    Env env;
    TfrmProbe* f = MakeForm();
    // A bare probe adds nothing of its own, so every value here comes from the base form's
    // resource.
    EXPECT_EQ(f->Width(), 400);
    EXPECT_EQ(f->Height(), 191);
    EXPECT_EQ(f->Color(), clBtnFace);
    EXPECT_EQ(f->Font()->GetName(), "宋体");
    EXPECT_EQ(f->Font()->GetHeight(), -13);
    EXPECT_EQ(f->Font()->GetColor(), clWindowText);
    EXPECT_EQ(f->Font()->GetCharset(), 1); // DEFAULT_CHARSET
    EXPECT_TRUE(f->Font()->GetStyle().Empty());
    EXPECT_TRUE(f->KeyPreview());
    EXPECT_EQ(f->Position(), TPosition::poScreenCenter);
    EXPECT_FALSE(f->Scaled());
    EXPECT_TRUE(f->ShowHint());
    // The converter and language controller are owned by the form, and the controller stays
    // inactive while no package has been applied.
    ASSERT_NE(f->KtConverter, nullptr);
    EXPECT_EQ(f->KtConverter->Owner(), f);
    EXPECT_EQ(f->KtConverter->DesignType(), TDesignType::dtClient);
    ASSERT_NE(f->LangController, nullptr);
    EXPECT_EQ(f->LangController->Owner(), f);
    EXPECT_FALSE(f->LangController->Active());
    EXPECT_FALSE(f->Converted());
    f->Free();
}

TEST(KTForm, CreationClearsInputMethodsAndGivesAnEnglishInterfaceItsFont) {
    Layout layout([](TfrmProbe& f) {
        Add<TImeEdit>(&f, "edIme")->SetImeName("微软拼音输入法");
        TLabel* l = Add<TLabel>(&f, "lblCustomer");
        l->Font()->SetName("宋体");
        l->Font()->SetCharset(1);
        Add<TButton>(&f, "btnOk")->Font()->SetName("宋体");
    });
    // Only the 437 interface changes the components' fonts, to Tahoma with charset 134; 936 and
    // 950 keep the font and charset the layout set, while the input-method name is emptied under
    // all three.
    const struct {
        std::string UI, Acp, FontName;
        int Charset;
    } cases[] = {
        {"437", "437", "Tahoma", 134},
        {"936", "936", "宋体", 1},
        {"950", "950", "宋体", 1},
    };
    for (const auto& c : cases) {
        // Env is rebuilt each pass before the form, so each form sees that pass's code pages; it
        // outlives the form, which is freed at the end of the pass.
        Env env(c.UI, c.UI, c.Acp);
        TfrmProbe* f = MakeForm();
        EXPECT_EQ(static_cast<TImeEdit*>(f->FindComponent("edIme"))->ImeName(), "") << c.UI;
        auto* label = static_cast<TLabel*>(f->FindComponent("lblCustomer"));
        EXPECT_EQ(label->Font()->GetName(), c.FontName) << c.UI;
        EXPECT_EQ(label->Font()->GetCharset(), c.Charset) << c.UI;
        EXPECT_EQ(static_cast<TButton*>(f->FindComponent("btnOk"))->Font()->GetName(), c.FontName)
            << c.UI;
        EXPECT_EQ(f->Font()->GetName(), "宋体") << "the form's own font stays: " << c.UI;
        f->Free();
    }
}

// A glyph of `images` 4 x 4 images: the transparent colour (lower left) with a dark dot.
std::unique_ptr<TBitmap> Glyph(int images) {
    // The whole bitmap is filled fuchsia, so the lower-left pixel and every pixel but the dots has
    // the transparent colour; Glyph(2) is 8 x 4 with dots at (1,1) and (5,1).
    auto b = std::make_unique<TBitmap>();
    b->SetSize(4 * images, 4);
    b->Canvas()->Brush()->SetColor(clFuchsia);
    b->Canvas()->FillRect(TRect{0, 0, 4 * images, 4});
    for (int i = 0; i < images; ++i)
        b->Canvas()->SetPixel(4 * i + 1, 1, RGB(40, 40, 40));
    return b;
}

template <class B> void GiveGlyph(B* button, int images) {
    button->SetGlyph(Glyph(images).get());
    button->SetNumGlyphs(images);
}

// True when glyph is the one-image glyph followed by its disabled rendering.
::testing::AssertionResult NormalThenDisabled(const TBitmap* glyph) {
    // Each comparison bitmap is built from a fresh Glyph(1), since CreateDisabledGlyph can change
    // its source's pixel format, as the glyph test shows.
    auto original = Glyph(1);
    auto disabled = CreateDisabledGlyph(Glyph(1).get());
    // A one-image glyph after creation must be two 4 x 4 images side by side: the original in
    // columns 0 to 3, its disabled rendering in columns 4 to 7.
    if (glyph->GetWidth() != 8 || glyph->GetHeight() != 4)
        return ::testing::AssertionFailure()
               << "size " << glyph->GetWidth() << " x " << glyph->GetHeight();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (glyph->Canvas()->Pixel(x, y) != original->Canvas()->Pixel(x, y) ||
                glyph->Canvas()->Pixel(x + 4, y) != disabled->Canvas()->Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

int LateSpeedButtonCalls = 0;

TEST(KTForm, SingleImageButtonsGetTheirDisabledImageAtCreation) {
    // The static initialiser makes the registrations happen once per process, so a repeated run of
    // this test does not register the providers a second time.
    static const bool registered = [] {
        RegisterGlyphButtons(TProbePanel::StaticClassInfo(),
                             [](TComponent& c) -> std::vector<TControl*> {
                                 auto& p = static_cast<TProbePanel&>(c);
                                 return {p.Buttons[0], p.Buttons[1], p.Buttons[2]};
                             });
        // Speed buttons have their provider already: this one is never asked.
        RegisterGlyphButtons(TSpeedButton::StaticClassInfo(),
                             [](TComponent&) -> std::vector<TControl*> {
                                 ++LateSpeedButtonCalls;
                                 return {};
                             });
        return true;
    }();
    (void)registered;
    // One-image buttons of each kind, including ones inside composite edits and inside the panel,
    // should get a disabled image; sbTwo and bbTwo already hold two images, and sbEmpty has none.
    Layout layout([](TfrmProbe& f) {
        GiveGlyph(Add<TSpeedButton>(&f, "sbOne"), 1);
        GiveGlyph(Add<TSpeedButton>(&f, "sbTwo"), 2);
        GiveGlyph(Add<components::TGSpeedButton>(&f, "gsbOne"), 1);
        GiveGlyph(Add<TBitBtn>(&f, "bbOne"), 1);
        GiveGlyph(Add<TBitBtn>(&f, "bbTwo"), 2);
        Add<TSpeedButton>(&f, "sbEmpty");
        GiveGlyph(Add<components::TKtBtnDBEdit>(&f, "edCustomer")->F2Button(), 1);
        GiveGlyph(Add<rvpkgex::TKtBtnDBCombo>(&f, "cboLookup")->Button(), 1);
        auto* panel = Add<TProbePanel>(&f, "spSelect");
        for (TSpeedButton* b : panel->Buttons)
            GiveGlyph(b, 1);
    });
    Env env;
    // Reset after the registration and before creation, so only this form's creation can raise the
    // count.
    LateSpeedButtonCalls = 0;
    TfrmProbe* f = MakeForm();
    auto find = [&](const char* name) { return f->FindComponent(name); };
    auto* sbOne = static_cast<TSpeedButton*>(find("sbOne"));
    EXPECT_EQ(sbOne->NumGlyphs(), 2);
    EXPECT_TRUE(NormalThenDisabled(sbOne->Glyph()));
    auto* gsb = static_cast<TSpeedButton*>(find("gsbOne"));
    EXPECT_EQ(gsb->NumGlyphs(), 2);
    EXPECT_TRUE(NormalThenDisabled(gsb->Glyph()));
    auto* bbOne = static_cast<TBitBtn*>(find("bbOne"));
    EXPECT_EQ(bbOne->NumGlyphs(), 2);
    EXPECT_TRUE(NormalThenDisabled(bbOne->Glyph()));
    auto* edit = static_cast<components::TKtBtnDBEdit*>(find("edCustomer"));
    EXPECT_EQ(edit->F2Button()->NumGlyphs(), 2);
    EXPECT_TRUE(NormalThenDisabled(edit->F2Button()->Glyph()));
    auto* combo = static_cast<rvpkgex::TKtBtnDBCombo*>(find("cboLookup"));
    EXPECT_EQ(combo->Button()->NumGlyphs(), 2);
    EXPECT_TRUE(NormalThenDisabled(combo->Button()->Glyph()));
    for (TSpeedButton* b : static_cast<TProbePanel*>(find("spSelect"))->Buttons) {
        EXPECT_EQ(b->NumGlyphs(), 2);
        EXPECT_TRUE(NormalThenDisabled(b->Glyph()));
    }
    EXPECT_EQ(LateSpeedButtonCalls, 0);
    // Two images already: left as they were, pixel for pixel.
    auto two = Glyph(2);
    for (const char* name : {"sbTwo", "bbTwo"}) {
        // The first letter picks the cast: sbTwo is a speed button, bbTwo a bit button.
        const TBitmap* g = name[0] == 's' ? static_cast<TSpeedButton*>(find(name))->Glyph()
                                          : static_cast<TBitBtn*>(find(name))->Glyph();
        ASSERT_EQ(g->GetWidth(), 8) << name;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(g->Canvas()->Pixel(x, y), two->Canvas()->Pixel(x, y)) << name;
    }
    // A button without an image keeps none.
    auto* empty = static_cast<TSpeedButton*>(find("sbEmpty"));
    EXPECT_TRUE(empty->Glyph()->Empty());
    // NumGlyphs stays at 1 when there is no image to pair.
    EXPECT_EQ(empty->NumGlyphs(), 1);
    f->Free();
}

// ---- Language packages ----------------------------------------------------------------------

std::string Lng(const std::string& body) {
    // Prepends the XML declaration; the damaged and deep packages below are written without it,
    // the deep one still applying.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// Design-time texts the packages override: these captions, and three combo items with the third
// selected.
void AddLanguageControls(TfrmProbe& f) {
    Add<TButton>(&f, "btnOk")->SetCaption("确定");
    Add<TButton>(&f, "btnCancel")->SetCaption("取消");
    TComboBox* combo = Add<TComboBox>(&f, "cboType");
    combo->Items()->SetText("一\r\n二\r\n三");
    combo->SetItemIndex(2);
    Add<TLabel>(&f, "lblCustomer")->SetCaption("客户");
}

template <class C> C* Get(TComponent* f, const char* name) {
    return static_cast<C*>(f->FindComponent(name));
}

TEST(KTForm, PackagesOfTheClassChainApplyOnEveryShowTheMostDerivedLast) {
    Layout layout(AddLanguageControls);
    Env env;
    // The base package sets the form's caption through its root's attribute, plus btnOk's caption
    // and hint, btnCancel's caption and the combo's item at index 5.
    WriteFile(env.Lang("TKTForm.Lng"),
              Lng(R"(<TKTForm Caption="Base form"><btnOk Caption="Base OK" Hint="base hint"/>
  <btnCancel Caption="Cancel"/><cboType Items_5="Six"/></TKTForm>)"));
    // No package for TfrmProbe: skipped.
    WriteFile(env.Lang("TfrmProbeChild.Lng"), Lng(R"(<x><btnOk Caption="Child OK"/>
  <lblCustomer Font.Color="clRed" Font.Style=" [fsBold] " Caption="Customer"/></x>)"));
    // The child's chain is TKTForm, TfrmProbe, TfrmProbeChild; packages are found by those class
    // names in the interface's language folder.
    auto* f = MakeForm<TfrmProbeChild>();
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "确定") << "nothing before the first show";
    f->Show();
    EXPECT_EQ(f->Caption(), "Base form");
    // Both packages set btnOk's caption and the child's, applied last, wins; the hint, set only by
    // the base, stays.
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "Child OK");
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Hint(), "base hint");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "Cancel");
    auto* combo = Get<TComboBox>(f, "cboType");
    // Items_5 on a three-item list pads indexes 3 and 4 with empty items and puts Six at 5; the
    // selected index 2 is untouched.
    EXPECT_EQ(combo->Items()->Text(), "一\r\n二\r\n三\r\n\r\n\r\nSix\r\n");
    EXPECT_EQ(combo->ItemIndex(), 2);
    auto* label = Get<TLabel>(f, "lblCustomer");
    EXPECT_EQ(label->Caption(), "Customer");
    EXPECT_EQ(label->Font()->GetColor(), clRed);
    // The style text is parsed despite the spaces around its brackets.
    EXPECT_EQ(label->Font()->GetStyle(), TFontStyles({TFontStyle::fsBold}));
    // Every show applies the packages again.
    f->Hide();
    // The change made while hidden is undone by the next Show.
    Get<TButton>(f, "btnOk")->SetCaption("changed");
    f->Show();
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "Child OK");
    f->Free();

    // The form's own packages only; without ancestors, only its class.
    f = MakeForm<TfrmProbeChild>();
    // Only TfrmProbeChild's package applies: btnOk gets the child caption but no base hint, and
    // btnCancel keeps its design caption.
    f->LoadOwnLanguage(f, true);
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "Child OK");
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Hint(), "");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "取消");
    f->Free();
    f = MakeForm<TfrmProbeChild>();
    f->LoadLanguage(f, false);
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "Child OK");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "取消");
    f->Free();
    // An excluded component keeps its design through every package of the chain.
    f = MakeForm<TfrmProbeChild>();
    // Exclusion by name through the controller holds against both packages that set btnOk;
    // btnCancel, not excluded, still changes.
    f->LangController->ExcludeControls()->Add("btnOk");
    f->ApplyLanguage(true);
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "确定");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "Cancel");
    f->Free();
}

TEST(KTForm, WithoutPackagesTheFormKeepsItsDesign) {
    Layout layout(AddLanguageControls);
    Env env;
    TfrmProbe* f = MakeForm();
    // A caption set at run time survives Show when no package exists, and the controller stays
    // inactive.
    f->SetCaption("坏账冲销");
    f->Show();
    EXPECT_EQ(f->Caption(), "坏账冲销");
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "确定");
    EXPECT_FALSE(f->LangController->Active());
    std::string text;
    // With no package the default comes back as given under a 936 interface.
    f->GetLangText("TfrmBaseBatch", "sOver", text, true, "处理完毕! ");
    EXPECT_EQ(text, "处理完毕! ");
    f->Free();
}

TEST(KTForm, MessageTextsFromThePackageOrTheDefaultInTheInterfaceCodePage) {
    // A name found in the package wins under either interface; a missing one gives the default,
    // converted for the 950 interface only when ConvertDefault is true.
    const struct {
        std::string UI, Name;
        bool ConvertDefault;
        std::string Expected;
    } cases[] = {
        {"936", "sOver", true, "Done! "},         {"936", "sMissing", true, "处理完毕! "},
        {"950", "sOver", true, "Done! "},         {"950", "sMissing", true, "處理完畢! "},
        {"950", "sMissing", false, "处理完毕! "},
    };
    for (const auto& c : cases) {
        Env env(c.UI, c.UI);
        // The package is rewritten each pass into that pass's language folder, CHS for 936 and CHT
        // for 950.
        WriteFile(env.Lang("TfrmBaseBatch.Lng"),
                  Lng("<TfrmBaseBatch><sOver Msg=\"Done! \"/></TfrmBaseBatch>"));
        TfrmProbe* f = MakeForm();
        // The stale start shows the output is overwritten in every case.
        std::string text = "stale";
        f->GetLangText("TfrmBaseBatch", c.Name, text, c.ConvertDefault, "处理完毕! ");
        EXPECT_EQ(text, c.Expected) << c.UI << " " << c.Name << " " << c.ConvertDefault;
        f->Free();
    }
}

TEST(KTForm, TheFormsTextsAreConvertedOnce) {
    Layout layout(AddLanguageControls);
    Env env("950", "950");
    TfrmProbe* f = MakeForm();
    auto* label = Get<TLabel>(f, "lblCustomer");
    label->SetCaption("处理完毕");
    // Converted is false until the first call; the second call leaves the label as set, so text
    // assigned after the first conversion stays unconverted.
    EXPECT_FALSE(f->Converted());
    f->ConvertFormTexts();
    EXPECT_TRUE(f->Converted());
    EXPECT_EQ(label->Caption(), "處理完畢");
    label->SetCaption("处理完毕");
    f->ConvertFormTexts();
    EXPECT_EQ(label->Caption(), "处理完毕");
    f->Free();
}

TEST(KTForm, CodePagesModesAndDialogsComeFromTheConverter) {
    // SystemCodePage equals the Acp column in every row, and both modes come from the converter
    // for each pairing of interface and database code pages.
    const struct {
        std::string UI, DB, Acp, System;
        int UIMode, DBMode;
    } cases[] = {
        {"936", "936", "936", "936", 0, 0},
        {"950", "936", "936", "936", 2, 2},
        {"936", "950", "950", "950", 4, 1},
        {"437", "437", "437", "437", 0, 0},
    };
    for (const auto& c : cases) {
        Env env(c.UI, c.DB, c.Acp);
        TfrmProbe* f = MakeForm();
        EXPECT_EQ(f->SystemCodePage(), c.System) << c.UI << c.DB;
        EXPECT_EQ(f->UICodePage(), c.UI) << c.UI << c.DB;
        EXPECT_EQ(f->UIConvertMode(), c.UIMode) << c.UI << c.DB;
        EXPECT_EQ(f->DBConvertMode(), c.DBMode) << c.UI << c.DB;
        f->Free();
    }

    Env env;
    testing_support::ScriptedDialogs dialogs;
    TScriptedResponder* r = dialogs.R;
    // One scripted rule answers mrNo; the confirmation returns it.
    r->Rules.push_back({"", mrNo});
    TfrmProbe* f = MakeForm();
    f->SetCaption("坏账冲销[演示公司]");
    EXPECT_EQ(f->MessageDialog("删除吗？", TMsgDlgType::mtConfirmation,
                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              mrNo);
    // Empty text returns 0 and shows no dialog, so only the confirmation is recorded.
    EXPECT_EQ(f->MessageDialog("", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}), 0);
    ASSERT_EQ(r->Dialogs.size(), 1u);
    EXPECT_EQ(r->Dialogs[0].Caption, "坏账冲销[演示公司]");
    // The recorded text carries trailing spaces after the message, and the caption is the form's
    // own.
    EXPECT_EQ(r->Dialogs[0].Text, "删除吗？      ");
    EXPECT_EQ(r->Dialogs[0].Type, TMsgDlgType::mtConfirmation);
    f->Free();
}

// ---- Failures -------------------------------------------------------------------------------

TEST(KTForm, WithoutAWholeLanguageLibraryNoFormIsCreated) {
    TempDir empty;
    // An empty folder fails at loading the library; the half library loads but lacks a procedure,
    // and each failure has its own message.
    const struct {
        std::string Libraries, Message;
    } cases[] = {
        {empty.Path(), "Load Library " + TTranslator::LibraryFile() + " Error!"},
        {KTLANGUAGE_HALF_DIR, "Get Library Procedure Address Error!"},
    };
    Layout layout(AddLanguageControls);
    for (const auto& c : cases) {
        Env env("950", "950", "936", c.Libraries);
        // Counted before the attempt: a failed creation must leave the screen's form count as it
        // was and destroy the probe, so Live returns to 0.
        const int forms = Screen().FormCount();
        try {
            MakeForm();
            ADD_FAILURE() << "created with " << c.Libraries;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_EQ(TfrmProbe::Live, 0) << c.Message;
        EXPECT_EQ(Screen().FormCount(), forms) << c.Message;
    }
}

TEST(KTForm, ADamagedPackageIsLoggedAndTheOthersStillApply) {
    Layout layout(AddLanguageControls);
    Env env;
    // A malformed package with no XML declaration and an unclosed element; its parse failure is
    // logged under LangPackage with the file's path and line, and TfrmProbe's package still
    // applies.
    WriteFile(env.Lang("TKTForm.Lng"), "<TKTForm><btnOk Caption='x'></TKTForm>");
    WriteFile(env.Lang("TfrmProbe.Lng"), Lng("<a><btnCancel Caption=\"Cancel\"/></a>"));
    TfrmProbe* f = MakeForm();
    EXPECT_NO_THROW(f->Show());
    // btnOk keeps its design caption: nothing of the damaged package is applied.
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "确定");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "Cancel");
    const std::string log =
        testing_support::ReadFile(AlertLogFileName(AlertLogRoot(), "LangPackage", "D"));
    EXPECT_NE(log.find(env.Lang("TKTForm.Lng") + ": "), std::string::npos) << log;
    // The parser's reason, with the place it stopped.
    EXPECT_NE(log.find("line 1"), std::string::npos) << log;
    f->Free();
}

TEST(KTForm, APackageThatShowsTheFormIsAppliedOnceAndSafely) {
    Layout layout(AddLanguageControls);
    Env env;
    WriteFile(env.Lang("TKTForm.Lng"), Lng("<a><btnCancel Caption=\"Cancel\"/></a>"));
    // Applied to a hidden form, the root makes it visible: the show must not start another
    // pass under the running one.
    WriteFile(
        env.Lang("TfrmProbe.Lng"),
        Lng("<a Visible=\"True\"><btnOk Caption=\"OK\"/><lblCustomer Caption=\"Customer\"/></a>"));
    // The form is still hidden here; ApplyLanguage makes it visible through the root's Visible
    // attribute, and both packages must still apply in full.
    TfrmProbe* f = MakeForm();
    f->ApplyLanguage(true);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "OK");
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "Cancel");
    EXPECT_EQ(Get<TLabel>(f, "lblCustomer")->Caption(), "Customer");
    f->Free();
}

TEST(KTForm, HugeAndDeepPackagesApplyWithoutExhaustingTheStack) {
    Layout layout(AddLanguageControls);
    Env env;
    // 50 MB: many elements of no component's name, then the one that counts.
    std::string big = "<TKTForm>";
    // Each pad element is 108 characters, so about 485,000 of them fill the 52,428,800 bytes of
    // 50u << 20 before btnCancel's element.
    const std::string pad = "<pad Caption=\"" + std::string(90, 'x') + "\"/>\n";
    while (big.size() < (50u << 20))
        big += pad;
    big += "<btnCancel Caption=\"Cancel\"/></TKTForm>";
    WriteFile(env.Lang("TKTForm.Lng"), big);
    std::string deep;
    // btnOk sits under 100,000 nested n elements, yet its caption still applies.
    for (int i = 0; i < 100000; ++i)
        deep += "<n>";
    deep += "<btnOk Caption=\"deep\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</n>";
    WriteFile(env.Lang("TfrmProbe.Lng"), "<a>" + deep + "</a>");
    TfrmProbe* f = MakeForm();
    f->Show();
    EXPECT_EQ(Get<TButton>(f, "btnCancel")->Caption(), "Cancel");
    EXPECT_EQ(Get<TButton>(f, "btnOk")->Caption(), "deep");
    f->Free();
}

} // namespace
