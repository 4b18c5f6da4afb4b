/*
 * Tests TKtLangController, which reads an XML language package and writes its attributes as
 * property values onto a form and the components it owns. Elements are matched by name, and the
 * root element serves the form. Package writes a package file into a temporary folder and points a
 * controller at it by full path. Each test then activates the controller, applies it to a LangForm
 * and reads the properties back. Later tests cover exclusion, event order, closing mid-apply,
 * errors, very deep documents, tree nodes, index limits, activation held back while loading, the
 * helper functions, folders chosen from the installation's code page and message lookup.
 */
#include "services/LanguageController.h"

#include "tests/services/Installation.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Every package body is given an XML declaration with UTF-8 encoding before it is written.
std::string Lng(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// A form with the controls the packages below speak of.
struct LangForm {
    // The form and control names are what element names in the packages are matched against.
    LangForm() {
        Form = vcl::Create<vcl::TForm>(nullptr);
        Form->SetName("frmTest");
        Form->SetCaption("坏账冲销");
        Ok = Make<vcl::TButton>("btnOk");
        Ok->SetCaption("确定");
        Cancel = Make<vcl::TButton>("btnCancel");
        Cancel->SetCaption("取消");
        Combo = Make<vcl::TComboBox>("cboType");
        Combo->Items()->SetText("一\r\n二\r\n三");
        Combo->SetItemIndex(1);
        Label = Make<vcl::TLabel>("lblCustomer");
        List = Make<vcl::TListView>("lstScheme");
        List->Columns()->Add()->SetCaption("方案名称");
        List->Columns()->Add()->SetCaption("创建时间");
        List->Items()->Add()->SetCaption("方案一");
        Status = Make<vcl::TStatusBar>("sbMain");
        Status->Panels()->Add()->SetText("就绪");
        Memo = Make<vcl::TMemo>("mmNote");
        Memo->Lines()->SetText("第一行");
    }
    ~LangForm() { Form->Free(); }
    // Make creates the control with Form as owner and names it, so the controller can find it by
    // element name.
    template <class C> C* Make(const std::string& name) {
        C* c = vcl::Create<C>(Form);
        c->SetName(name);
        return c;
    }
    vcl::TForm* Form;
    vcl::TButton *Ok, *Cancel;
    vcl::TComboBox* Combo;
    vcl::TLabel* Label;
    vcl::TListView* List;
    vcl::TStatusBar* Status;
    vcl::TMemo* Memo;
};

// A controller over a package file written into a temporary folder (no installation: the
// package is found by its bare name in the working folder, so the tests give full paths).
struct Package {
    explicit Package(const std::string& xml) {
        WriteFile(File, Lng(xml));
        Ctl = vcl::Create<TKtLangController>(nullptr);
        // The name has no extension; PackageFileName adds ".Lng", as the first test checks against
        // File.
        Ctl->SetLangPackageName(Dir.Path() + "TfrmTest");
    }
    ~Package() { Ctl->Free(); }
    TempDir Dir;
    // The initialiser calls Dir.File, so Dir must stay declared above File.
    std::string File = Dir.File("TfrmTest.Lng");
    TKtLangController* Ctl;
};

// The btnOk element nested in a panel is still matched. Nonsense and a Visible of "perhaps" are
// skipped without stopping the rest of the attributes, and Panels.Items_7 points past the only
// panel.
TEST(LanguageController, AppliesTheRootAndEveryNamedElement) {
    Package p(R"(<frmTest Caption="Bad-debt write-off" Width="480">
  <btnOk Caption="OK" Hint="Submit"/>
  <panel><cboType Items_5="Six" Items_0="One"/></panel>
  <lblCustomer Font.Color="clRed" Font.Style=" [fsBold, fsItalic] " Cursor="crHandPoint"
               Nonsense="1" Visible="perhaps" Caption="Customer"/>
  <lstScheme Columns_1.Caption="Created" Items_0.Caption="Plan one"/>
  <sbMain Panels.Items_0.Text="Ready" Panels.Items_7.Text="nobody"/>
  <mmNote Lines_2="third"/>
  <btnOk Caption="second element"/>
</frmTest>)");
    LangForm f;
    ASSERT_EQ(p.Ctl->PackageFileName(), p.File);
    p.Ctl->SetActive(true);
    ASSERT_TRUE(p.Ctl->Active());
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(f.Form->Caption(), "Bad-debt write-off");
    EXPECT_EQ(f.Form->Width(), 480);
    EXPECT_EQ(f.Ok->Caption(), "OK") << "only the first element of a name applies";
    EXPECT_EQ(f.Ok->Hint(), "Submit");
    EXPECT_EQ(f.Cancel->Caption(), "取消");
    EXPECT_EQ(f.Combo->Items()->Text(), "One\r\n二\r\n三\r\n\r\n\r\nSix\r\n");
    EXPECT_EQ(f.Combo->ItemIndex(), 1);
    EXPECT_EQ(f.Label->Font()->GetColor(), vcl::clRed);
    EXPECT_EQ(f.Label->Font()->GetStyle(),
              vcl::TFontStyles({vcl::TFontStyle::fsBold, vcl::TFontStyle::fsItalic}));
    EXPECT_EQ(f.Label->Cursor(), vcl::crHandPoint);
    EXPECT_TRUE(f.Label->Visible()) << "an unfitting value is skipped";
    EXPECT_EQ(f.Label->Caption(), "Customer") << "the attributes after a bad one still apply";
    EXPECT_EQ(f.List->Columns()->Items(0)->Caption(), "方案名称");
    EXPECT_EQ(f.List->Columns()->Items(1)->Caption(), "Created");
    EXPECT_EQ(f.List->Items()->Item(0)->Caption(), "Plan one");
    EXPECT_EQ(f.Status->Panels()->Items(0)->Text(), "Ready");
    // An index past a collection's end is ignored and no panel is added, unlike a string list,
    // which grows to reach the line.
    EXPECT_EQ(f.Status->Panels()->Count(), 1);
    EXPECT_EQ(f.Memo->Lines()->Text(), "第一行\r\n\r\nthird\r\n");
}

TEST(LanguageController, ExcludedComponentsKeepTheirDesignButTheirOwnedOnesAreVisited) {
    Package p(R"(<frmTest><btnOk Caption="OK"/><btnCancel Caption="Cancel"/>
  <inner Caption="Inner"/></frmTest>)");
    LangForm f;
    // A component that owns another: the owned one is still served.
    auto* inner = vcl::Create<vcl::TButton>(f.Ok);
    inner->SetName("inner");
    // The name is matched ignoring case and surrounding blanks, so " BTNOK " excludes btnOk.
    p.Ctl->ExcludeControls()->Add(" BTNOK ");
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(f.Ok->Caption(), "确定");
    EXPECT_EQ(f.Cancel->Caption(), "Cancel");
    // inner is owned by the excluded button and still takes its caption.
    EXPECT_EQ(inner->Caption(), "Inner");
    // A change of the list takes effect at once.
    p.Ctl->ExcludeControls()->Clear();
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(f.Ok->Caption(), "OK");
}

// Activation raises open and opened, and deactivation close and closed. Each matched element is
// reported before and after it is applied, with the component's name and the element's name.
TEST(LanguageController, EventsAroundOpeningLoadingAndClosing) {
    struct Recorder : rtl::TObject {
        std::string Log;
        void Open(rtl::TObject*) { Log += "open;"; }
        void Opened(rtl::TObject*) { Log += "opened;"; }
        void Closing(rtl::TObject*) { Log += "close;"; }
        void Closed(rtl::TObject*) { Log += "closed;"; }
        void Before(vcl::TComponent* c, const xml::Node& n) {
            Log += "before " + c->Name() + "/" + n.NodeName() + ";";
        }
        void After(vcl::TComponent* c, const xml::Node&) { Log += "after " + c->Name() + ";"; }
    } r;
    Package p(R"(<frmTest><btnOk Caption="OK"/></frmTest>)");
    p.Ctl->SetBeforeOpen(rtl::MethodOf<&Recorder::Open>(&r));
    p.Ctl->SetAfterOpen(rtl::MethodOf<&Recorder::Opened>(&r));
    p.Ctl->SetBeforeClose(rtl::MethodOf<&Recorder::Closing>(&r));
    p.Ctl->SetAfterClose(rtl::MethodOf<&Recorder::Closed>(&r));
    p.Ctl->SetBeforeLoadComponent(rtl::MethodOf<&Recorder::Before>(&r));
    p.Ctl->SetAfterLoadComponent(rtl::MethodOf<&Recorder::After>(&r));
    LangForm f;
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    p.Ctl->SetActive(false);
    // The root serves the form, and so does the first element of the form's name: here the
    // root again.
    EXPECT_EQ(r.Log, "open;opened;before frmTest/frmTest;after frmTest;before frmTest/frmTest;"
                     "after frmTest;before btnOk/btnOk;after btnOk;close;closed;");
    // Another package name names another file: the controller closes.
    p.Ctl->SetActive(true);
    r.Log.clear();
    // A new package name names another file, so an active controller is deactivated and raises the
    // close events.
    p.Ctl->SetLangPackageName(p.Dir.Path() + "TfrmOther");
    EXPECT_FALSE(p.Ctl->Active());
    EXPECT_EQ(r.Log, "close;closed;");
}

// The handler renames the package after the first component, which closes the controller; ApplyTo
// still applies btnCancel, and the controller ends inactive.
TEST(LanguageController, ClosedWhileApplyingThePackageStillFinishes) {
    struct Closer : rtl::TObject {
        TKtLangController* Ctl = nullptr;
        void After(vcl::TComponent*, const xml::Node&) { Ctl->SetLangPackageName("TfrmOther"); }
    } closer;
    Package p(R"(<frmTest><btnOk Caption="OK"/><btnCancel Caption="Cancel"/></frmTest>)");
    closer.Ctl = p.Ctl;
    p.Ctl->SetAfterLoadComponent(rtl::MethodOf<&Closer::After>(&closer));
    LangForm f;
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    EXPECT_FALSE(p.Ctl->Active());
    EXPECT_EQ(f.Ok->Caption(), "OK");
    EXPECT_EQ(f.Cancel->Caption(), "Cancel");
}

TEST(LanguageController, Failures) {
    auto* ctl = vcl::Create<TKtLangController>(nullptr);
    // Each call tries to activate afresh and returns the error's text, or "no error" when
    // activation succeeds.
    auto message = [&] {
        try {
            ctl->SetActive(true);
        } catch (const LanguageControllerError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // No package name has been set yet.
    EXPECT_EQ(message(), "Cannot Find File !");
    TempDir dir;
    ctl->SetLangPackageName(dir.Path() + "TfrmMissing");
    EXPECT_NE(message().find("TfrmMissing.Lng"), std::string::npos) << message();
    WriteFile(dir.File("TfrmBroken.Lng"), "<frmTest><btnOk Caption='x'></frmTest>");
    ctl->SetLangPackageName(dir.Path() + "TfrmBroken");
    EXPECT_NE(message().find("line 1"), std::string::npos) << message();
    WriteFile(
        dir.File("TfrmBomb.Lng"),
        "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<a x=\"&g;\"/>");
    ctl->SetLangPackageName(dir.Path() + "TfrmBomb");
    EXPECT_NE(message(), "no error");
    EXPECT_FALSE(ctl->Active());
    LangForm f;
    try {
        // ApplyTo on an inactive controller raises LanguageControllerError instead of doing
        // nothing.
        ctl->ApplyTo(f.Form);
        FAIL() << "applied";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "No active LanguageController!");
    }
    ctl->Free();
}

TEST(LanguageController, DeepDocumentsApplyWithoutExhaustingTheStack) {
    std::string body;
    // btnOk sits 100,001 levels below the root, and applying the package must still reach it.
    for (int i = 0; i < 100000; ++i)
        body += "<n>";
    body += "<btnOk Caption=\"deep\"/>";
    for (int i = 0; i < 100000; ++i)
        body += "</n>";
    Package p("<frmTest>" + body + "</frmTest>");
    LangForm f;
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(f.Ok->Caption(), "deep");
}

TEST(LanguageController, TreeNodesByTheirPlaceInTheTree) {
    // Node 1 is the child of the first root; node 9 does not exist, so its text falls to the
    // tree view itself, which has none.
    Package p(R"(<frmTest><tvAccounts Items_1.Text="Write-off" Items_2.ImageIndex="4"
  Items_0.Expanded="True" Items_9.Text="nobody"/></frmTest>)");
    LangForm f;
    auto* tree = f.Make<vcl::TTreeView>("tvAccounts");
    vcl::TTreeNode* root = tree->Items()->AddChild(nullptr, "应收");
    tree->Items()->AddChild(root, "冲销");
    // Add(root, ...) adds a sibling of the root after its child, so the tree's order is root 0,
    // child 1, sibling 2.
    tree->Items()->Add(root, "应付");
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(tree->Items()->Item(1)->Text(), "Write-off");
    EXPECT_EQ(tree->Items()->Item(0)->Text(), "应收");
    EXPECT_EQ(tree->Items()->Item(2)->ImageIndex(), 4) << "other names are node properties";
    EXPECT_TRUE(root->Expanded());
    // Items_9 adds no node, so the tree keeps its three nodes.
    EXPECT_EQ(tree->Items()->Count(), 3);
    for (int i = 0; i < tree->Items()->Count(); ++i)
        EXPECT_NE(tree->Items()->Item(i)->Text(), "nobody");
}

TEST(LanguageController, AMistypedLineIndexDoesNotPadTheListWithMillionsOfLines) {
    Package p(R"(<frmTest><cboType Items_99999999="far" Items_1="Two"/>
  <mmNote Lines_65535="last" Lines_65536="past"/></frmTest>)");
    LangForm f;
    p.Ctl->SetActive(true);
    p.Ctl->ApplyTo(f.Form);
    EXPECT_EQ(f.Combo->Items()->Text(), "一\r\nTwo\r\n三\r\n");
    EXPECT_EQ(f.Memo->Lines()->Count(), 65536);
    EXPECT_EQ(f.Memo->Lines()->Get(65535), "last");
}

TEST(LanguageController, AnActiveValueFromAResourceWaitsForTheEndOfLoading) {
    Package p(R"(<frmTest/>)");
    // Between BeginLoading and EndLoading an active value is held back and applied only when
    // loading ends.
    p.Ctl->BeginLoading();
    p.Ctl->SetActive(true);
    EXPECT_FALSE(p.Ctl->Active());
    p.Ctl->EndLoading();
    EXPECT_TRUE(p.Ctl->Active());
}

TEST(LanguageController, SupportOperations) {
    // GetToken counts from 0, gives "" for an empty field between separators and for an index past
    // the last field.
    EXPECT_EQ(GetToken("a;b;;d", ';', 0), "a");
    EXPECT_EQ(GetToken("a;b;;d", ';', 2), "");
    EXPECT_EQ(GetToken("a;b;;d", ';', 3), "d");
    EXPECT_EQ(GetToken("a;b;;d", ';', 4), "");
    LangForm f;
    // SetPropertyPath follows the dotted path through object properties and returns false for an
    // unknown property or a value that does not fit its type.
    EXPECT_TRUE(SetPropertyPath(f.Label, "Font.Name", "Tahoma"));
    EXPECT_EQ(f.Label->Font()->GetName(), "Tahoma");
    EXPECT_FALSE(SetPropertyPath(f.Label, "Font.Nothing", "1"));
    EXPECT_FALSE(SetPropertyPath(f.Label, "Width", "wide"));
    // GetObjectProperty gives the object held by an object property and nullptr for a property
    // that is not an object.
    EXPECT_EQ(GetObjectProperty(f.Label, "Font"), f.Label->Font());
    EXPECT_EQ(GetObjectProperty(f.Label, "Caption"), nullptr);
    xml::Document doc = xml::Document::Create();
    ASSERT_TRUE(doc.LoadXML("<a Msg=\"text\"/>"));
    // AttributeText gives an attribute's value and "" for an element node.
    EXPECT_EQ(AttributeText(doc.DocumentElement().Attribute(0)), "text");
    EXPECT_EQ(AttributeText(doc.DocumentElement()), "");
}

// The UI code page picks the folder: 950 CHT, 936 CHS, 437 ENG; 1252 has none, and then the
// package file name is the bare name plus ".Lng".
TEST(LanguageController, FoldersFromTheProfile) {
    const struct {
        std::string UICodePage;
        TDesignType Type;
        std::string Folder; // below the installation, "" for none
    } cases[] = {
        {"950", TDesignType::dtClient, "MultiLanguage/CHT/"},
        {"936", TDesignType::dtClient, "MultiLanguage/CHS/"},
        {"437", TDesignType::dtServer, "MultiLanguage/ENG/"},
        {"1252", TDesignType::dtClient, ""},
    };
    for (const auto& c : cases) {
        demo::TDemoOptions o;
        o.UICodePage = c.UICodePage;
        TestInstallation inst(o);
        auto* ctl = vcl::Create<TKtLangController>(nullptr);
        ctl->SetDesignType(c.Type);
        ctl->SetLangPackageName("TfrmBaseGene");
        const std::string expected = c.Folder.empty() ? std::string() : inst.Layout.Root + c.Folder;
        EXPECT_EQ(LangFolder(c.Type), expected) << c.UICodePage;
        EXPECT_EQ(ctl->PackageFileName(), expected + "TfrmBaseGene.Lng") << c.UICodePage;
        ctl->Free();
    }
    // The folder must exist.
    demo::TDemoOptions o;
    o.UICodePage = "950";
    TestInstallation inst(o);
    // With the folder gone, LangFolder answers "" even though the code page still names CHT.
    std::filesystem::remove_all(inst.Layout.Root + "MultiLanguage/CHT");
    EXPECT_EQ(LangFolder(TDesignType::dtClient), "");
}

TEST(LanguageController, MessageTexts) {
    TestInstallation inst;
    const std::string folder = inst.Layout.Root + "MultiLanguage/CHS/";
    WriteFile(folder + "TfrmBaseBatch.Lng",
              Lng("<TfrmBaseBatch><sOver Msg=\"Done! \"/><sEmpty/></TfrmBaseBatch>"));
    // The file is cut off after "<a", so it cannot be parsed.
    WriteFile(folder + "TfrmBroken.Lng", "<a");
    const struct {
        std::string Class, Name, Expected;
    } cases[] = {
        {"TfrmBaseBatch", "sOver", "Done! "},     {"TfrmBaseBatch", "sEmpty", "default"},
        {"TfrmBaseBatch", "sMissing", "default"}, {"TfrmBaseBatch", "s[bad", "default"},
        {"TfrmNone", "sOver", "default"},         {"TfrmBroken", "sOver", "default"},
    };
    // LookupLangText returns the Msg attribute of the named element, trailing blank included. It
    // returns the default when that element has no Msg or does not exist, when the name is not a
    // valid element name, and when the file is missing or cannot be parsed.
    for (const auto& c : cases)
        EXPECT_EQ(LookupLangText(TDesignType::dtClient, c.Class, c.Name, "default"), c.Expected)
            << c.Class << "/" << c.Name;
}

} // namespace
