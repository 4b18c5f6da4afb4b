/*
 * Tests the code converter, which turns interface, database and form texts between simplified and
 * traditional Chinese according to the code pages of a test installation. Each test builds an
 * installation with chosen interface, database and system pages, and ConverterEnv also points the
 * library path at the language library. It then creates a TCodeConverter owned by a form or a bare
 * component and checks what comes out. The checks cover variants, form controls on a shallow or a
 * deep pass, fonts, library loading failures and message dialogs. With pages of 936 both modes are
 * 0 and everything passes through. An interface page of 950 gives mode 2, in which conversion runs
 * from simplified to traditional.
 */
#include "services/CodeConverter.h"
#include "services/TranslatorU.h"

#include "tests/services/Installation.h"

#include "components/SelectPnl.h"

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TreeView.h"

#include "platform/db/DBCtrls.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using testing_support::EnvGuard;
using testing_support::TempDir;

namespace {

// Only the two code pages are set; the other options keep whatever TDemoOptions starts with.
demo::TDemoOptions Pages(const std::string& ui, const std::string& db) {
    demo::TDemoOptions o;
    o.UICodePage = ui;
    o.DBCodePage = db;
    return o;
}

// An installation with the given code pages and the language library on the library path.
struct ConverterEnv {
    // acp defaults to "936", so the system code page is simplified unless a test passes another;
    // only the traditional-system and no-blanks tests pass "950".
    ConverterEnv(const std::string& ui, const std::string& db, const std::string& acp = "936")
        : Inst(Pages(ui, db), acp) {}
    TestInstallation Inst;
    // Members are built in declaration order, so the library path is set after the installation
    // exists and is restored before the installation is destroyed.
    EnvGuard LibPath{"ORVANE_LIBRARY_PATH", KTLANGUAGE_DIR};
};

using Scripted = testing_support::ScriptedDialogs;

// A form with one of each kind of text the converter touches.
struct SampleForm {
    // Every control is created with Form as owner; the destructor frees only Form.
    SampleForm() {
        Form = vcl::Create<vcl::TForm>(nullptr);
        Form->SetCaption("坏账冲销");
        Form->SetHint("客户说明");
        Label = vcl::Create<vcl::TLabel>(Form);
        Label->SetCaption("业务员");
        Label->SetHint("部门");
        Edit = vcl::Create<vcl::TEdit>(Form);
        Edit->SetText("客户");
        Combo = vcl::Create<vcl::TComboBox>(Form);
        Combo->Items()->SetText("币别\r\n金额\r\n说明");
        // Item 1 is selected so a test can check that converting the item texts keeps the
        // selection (see the ItemIndex check after conversion).
        Combo->SetItemIndex(1);
        Memo = vcl::Create<vcl::TMemo>(Form);
        Memo->Lines()->SetText("应收\r\n冲销");
        List = vcl::Create<vcl::TListView>(Form);
        List->Columns()->Add()->SetCaption("方案名称");
        vcl::TListItem* item = List->Items()->Add();
        item->SetCaption("审核");
        item->SubItems()->Add("查询");
        Status = vcl::Create<vcl::TStatusBar>(Form);
        Status->Panels()->Add()->SetText("处理完毕");
        Grid = vcl::Create<vcl::TStringGrid>(Form);
        // A grid cell is converted only by a deep ConvertForm, so this text shows the difference
        // between the two passes.
        Grid->SetCells(1, 1, "核销");
        Panel = vcl::Create<components::TSelectPanel>(Form);
        Panel->SetCaption("部门编号");
        Panel->ListBox->AddRow({"D01", "财务部"});
    }
    ~SampleForm() { Form->Free(); }
    vcl::TForm* Form;
    vcl::TLabel* Label;
    vcl::TEdit* Edit;
    vcl::TComboBox* Combo;
    vcl::TMemo* Memo;
    vcl::TListView* List;
    vcl::TStatusBar* Status;
    vcl::TStringGrid* Grid;
    components::TSelectPanel* Panel;
};

// Both pages 936 give modes 0, and the library path names an empty folder, so any attempt to load
// the language library would fail construction; passing the constructor shows none is made.
TEST(CodeConverter, WithoutConversionModesEverythingPassesAndNoLibraryIsLoaded) {
    TestInstallation inst(Pages("936", "936"));
    TempDir empty;
    EnvGuard nowhere("ORVANE_LIBRARY_PATH", empty.Path()); // a load would fail
    SampleForm f;
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    EXPECT_EQ(cv->UIConvertMode(), 0);
    EXPECT_EQ(cv->DBConvertMode(), 0);
    EXPECT_EQ(cv->Translator(), nullptr);
    EXPECT_EQ(cv->SystemCodePage(), "936");
    const ole::Variant arr = ole::VarArrayOf({"客户", 12});
    for (const ole::Variant& v :
         {ole::Variant("客户"), arr, ole::Variant(), ole::Variant::Null()}) {
        EXPECT_EQ(cv->ToUIText(v), v);
        EXPECT_EQ(cv->FromUIText(v), v);
        EXPECT_EQ(cv->ToDBText(v), v);
        EXPECT_EQ(cv->FromDBText(v), v);
        EXPECT_EQ(cv->ConvertText(2, v), v);
    }
    // With no translator loaded, GbToBig5 returns its argument unchanged.
    EXPECT_EQ(cv->GbToBig5("客户"), "客户");
    // The charset is read before conversion to show that ConvertForm in mode 0 leaves fonts alone,
    // even on a deep pass.
    const int charset = f.Label->Font()->GetCharset();
    cv->ConvertForm(f.Form, true);
    EXPECT_EQ(f.Label->Caption(), "业务员");
    EXPECT_EQ(f.Label->Font()->GetCharset(), charset);
    EXPECT_EQ(f.Combo->Items()->Get(0), "币别");
}

// Interface 950 with the default system page 936: a shallow pass converts captions, hints, item
// lists, list view texts and status panels, while the form caption, entered text and grid cells
// stay as they are.
TEST(CodeConverter, TheTraditionalInterfaceConvertsTheFormsTextsAndFonts) {
    ConverterEnv env("950", "950");
    SampleForm f;
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    ASSERT_EQ(cv->UIConvertMode(), 2);
    ASSERT_NE(cv->Translator(), nullptr);
    cv->ConvertForm(f.Form, false);
    EXPECT_EQ(f.Form->Caption(), "坏账冲销") << "the caption waits for a traditional system";
    EXPECT_EQ(f.Form->Hint(), "客戶說明");
    EXPECT_EQ(f.Label->Caption(), "業務員");
    EXPECT_EQ(f.Label->Hint(), "部門");
    EXPECT_EQ(f.Label->Font()->GetName(), "SimSun");
    // Fonts are switched to SimSun with charset 136, the same values FontsByMode expects for mode
    // 2.
    EXPECT_EQ(f.Label->Font()->GetCharset(), 136);
    EXPECT_EQ(f.Edit->Text(), "客户") << "entered texts are data, not captions";
    // The list's Text puts a line break after every item, so three items read back with a trailing
    // CRLF; the selection stays on item 1.
    EXPECT_EQ(f.Combo->Items()->Text(), "幣別\r\n金額\r\n說明\r\n");
    EXPECT_EQ(f.Combo->ItemIndex(), 1);
    EXPECT_EQ(f.Memo->Lines()->Text(), "應收\r\n沖銷\r\n");
    EXPECT_EQ(f.List->Columns()->Items(0)->Caption(), "方案名稱");
    EXPECT_EQ(f.List->Items()->Item(0)->Caption(), "審核");
    EXPECT_EQ(f.List->Items()->Item(0)->SubItems()->Get(0), "查詢");
    EXPECT_EQ(f.Status->Panels()->Items(0)->Text(), "處理完畢");
    // The selection panel: its caption, words, hints and the rows of its list.
    EXPECT_EQ(f.Panel->Caption(), "部門編號");
    // These words and hints belong to the selection panel itself and are never set by SampleForm,
    // so the converter reaches the panel's built-in strings as well as its caption.
    EXPECT_EQ(f.Panel->HintWord(), "區間選擇");
    EXPECT_EQ(f.Panel->chkChoice->Caption(), "區間選擇");
    EXPECT_EQ(f.Panel->BeginWords()->Get(0), "起");
    EXPECT_EQ(f.Panel->lblBegin->Caption(), "起");
    EXPECT_EQ(f.Panel->ChildHints()->Get(1), "區間選擇-起始信息");
    EXPECT_EQ(f.Panel->edBegin->Hint(), "區間選擇-起始信息");
    EXPECT_EQ(f.Panel->ListBox->Items()->Item(0)->SubItems()->Get(0), "財務部");
    // The second column's caption "Data2" has no Chinese in it and comes back unchanged.
    EXPECT_EQ(f.Panel->ListBox->Columns()->Items(1)->Caption(), "Data2");
    EXPECT_EQ(f.Grid->Cells(1, 1), "核销") << "grid cells only when deep";
    // The same form converted again with deep set; texts already traditional stay as they are and
    // the grid cell is now converted.
    cv->ConvertForm(f.Form, true);
    EXPECT_EQ(f.Grid->Cells(1, 1), "核銷");
}

// A shallow pass leaves every text of the align grid alone; a deep pass converts its cells, cell,
// column and row hints, cell item lists and column fonts.
TEST(CodeConverter, TheStringAlignGridConvertsWhatItKeepsOnlyWhenDeep) {
    ConverterEnv env("950", "950");
    SampleForm f;
    auto* g = vcl::Create<vcl::TStringAlignGrid>(f.Form);
    g->SetCells(1, 1, "金额");
    g->SetHintCell(1, 1, "说明");
    g->SetHintCol(2, "币别");
    g->SetHintRow(3, "应收");
    g->CellItems(1, 2)->SetText("销售发票\r\n预开发票");
    // Arial is set so the check after the deep pass shows the column font replaced by SimSun with
    // charset 136.
    g->ColFont(1)->SetName("Arial");
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    cv->ConvertForm(f.Form, false);
    EXPECT_EQ(g->Cells(1, 1), "金额");
    EXPECT_EQ(g->HintCell(1, 1), "说明");
    cv->ConvertForm(f.Form, true);
    EXPECT_EQ(g->Cells(1, 1), "金額");
    EXPECT_EQ(g->HintCell(1, 1), "說明");
    EXPECT_EQ(g->HintCol(2), "幣別");
    EXPECT_EQ(g->HintRow(3), "應收");
    EXPECT_EQ(g->CellItems(1, 2)->Text(), "銷售發票\r\n預開發票\r\n");
    EXPECT_EQ(g->ColFont(1)->GetName(), "SimSun");
    EXPECT_EQ(g->ColFont(1)->GetCharset(), 136);
}

// Tree node texts change only on a deep pass, while tab texts and navigator hints change on a
// shallow one and the tab index stays 2.
TEST(CodeConverter, TreeNodesWhenDeepTabTextsAndNavigatorHints) {
    ConverterEnv env("950", "950");
    SampleForm f;
    auto* tree = vcl::Create<vcl::TTreeView>(f.Form);
    vcl::TTreeNode* root = tree->Items()->AddChild(nullptr, "应收");
    tree->Items()->AddChild(tree->Items()->AddChild(root, "审核"), "冲销");
    auto* tabs = vcl::Create<vcl::TTabSet>(f.Form);
    tabs->Tabs()->SetText("客户\r\n部门\r\n币别");
    tabs->SetTabIndex(2);
    auto* nav = vcl::Create<db::TDBNavigator>(f.Form);
    // The empty second line leaves nbPrior with its own hint "Prior record"; nbNext takes the
    // third line.
    nav->Hints()->SetText("说明\r\n\r\n查询");
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    cv->ConvertForm(f.Form, false);
    EXPECT_EQ(tree->Items()->Item(2)->Text(), "冲销") << "node texts only when deep";
    EXPECT_EQ(tabs->Tabs()->Text(), "客戶\r\n部門\r\n幣別\r\n");
    EXPECT_EQ(tabs->TabIndex(), 2);
    EXPECT_EQ(nav->ButtonHint(db::TNavigateBtn::nbFirst), "說明");
    EXPECT_EQ(nav->ButtonHint(db::TNavigateBtn::nbPrior), "Prior record");
    EXPECT_EQ(nav->ButtonHint(db::TNavigateBtn::nbNext), "查詢");
    cv->ConvertForm(f.Form, true);
    std::string texts;
    // Nodes are read in item order (root, its child, then the grandchild) and joined with "/" so
    // one comparison checks all three.
    for (int i = 0; i < tree->Items()->Count(); ++i)
        texts += tree->Items()->Item(i)->Text() + "/";
    EXPECT_EQ(texts, "應收/審核/沖銷/");
}

// With the system page also 950, the form caption is converted on a shallow pass, unlike
// TheTraditionalInterfaceConvertsTheFormsTextsAndFonts.
TEST(CodeConverter, OnATraditionalSystemTheFormCaptionIsConvertedToo) {
    ConverterEnv env("950", "950", "950");
    SampleForm f;
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    EXPECT_EQ(cv->SystemCodePage(), "950");
    cv->ConvertForm(f.Form, false);
    EXPECT_EQ(f.Form->Caption(), "壞賬沖銷");
}

// SetFontForMode is static and needs no installation: it always sets SimSun, with charset 136 for
// modes 2 and 3 and 134 for modes 0, 1 and 4.
TEST(CodeConverter, FontsByMode) {
    const struct {
        uint8_t Mode;
        int Charset;
    } cases[] = {{0, 134}, {1, 134}, {2, 136}, {3, 136}, {4, 134}};
    for (const auto& c : cases) {
        vcl::TFont font;
        font.SetName("Arial");
        TCodeConverter::SetFontForMode(&font, c.Mode);
        EXPECT_EQ(font.GetName(), "SimSun");
        EXPECT_EQ(font.GetCharset(), c.Charset) << int(c.Mode);
    }
}

// Interface 950 with database 936 gives database mode 2: ToDBText and FromUIText turn traditional
// into simplified, and FromDBText turns simplified into traditional.
TEST(CodeConverter, DatabaseTextsBothWaysAndArrays) {
    ConverterEnv env("950", "936"); // Big5 interface, GB2312 database
    vcl::TComponent owner(nullptr);
    auto* cv = vcl::Create<TCodeConverter>(&owner);
    ASSERT_EQ(cv->DBConvertMode(), 2);
    EXPECT_EQ(cv->ToDBText("客戶部門"), ole::Variant("客户部门"));
    EXPECT_EQ(cv->FromDBText("客户部门"), ole::Variant("客戶部門"));
    EXPECT_EQ(cv->FromUIText("業務員"), ole::Variant("业务员"));

    // ConvertText goes into inner arrays, returns numbers as their text and builds a new array, so
    // nested itself is unchanged.
    const ole::Variant nested = ole::VarArrayOf({"客户", ole::VarArrayOf({"部门", "币别"}), 12});
    const ole::Variant out = cv->ConvertText(2, nested);
    EXPECT_EQ(out[0], ole::Variant("客戶"));
    EXPECT_EQ(out[1][0], ole::Variant("部門"));
    EXPECT_EQ(out[1][1], ole::Variant("幣別"));
    EXPECT_EQ(out[2], ole::Variant("12")) << "a number comes back as its text";
    EXPECT_EQ(nested[0], ole::Variant("客户")) << "the argument is left alone";

    // Bounds {0, 1, 1, 2} give two dimensions, rows 0..1 and columns 1..2; each element is
    // converted in place, 3.5 becomes "3.5" and the unset element (0, 2) stays empty instead of
    // becoming text.
    ole::Variant grid = ole::VarArrayCreate({0, 1, 1, 2});
    grid.At({0, 1}) = "金额";
    grid.At({1, 2}) = 3.5;
    const ole::Variant g = cv->ConvertText(2, grid);
    EXPECT_EQ(g.At({0, 1}), ole::Variant("金額"));
    EXPECT_EQ(g.At({1, 2}), ole::Variant("3.5"));
    EXPECT_TRUE(g.At({0, 2}).IsEmpty());

    // An array of three dimensions comes back with its text unconverted, and so does any text
    // under mode 7.
    ole::Variant cube = ole::VarArrayCreate({0, 0, 0, 0, 0, 0});
    cube.At({0, 0, 0}) = "金额";
    EXPECT_EQ(cv->ConvertText(2, cube).At({0, 0, 0}), ole::Variant("金额"));
    EXPECT_EQ(cv->ConvertText(7, "金额"), ole::Variant("金额"));
}

TEST(CodeConverter, ARefusedTextPassesUnchangedOnTheWayBackOnly) {
    ConverterEnv env("950", "936");
    vcl::TComponent owner(nullptr);
    auto* cv = vcl::Create<TCodeConverter>(&owner);
    // The 0xFF byte makes the translator refuse the text.
    const ole::Variant bad("abc\xFF");
    EXPECT_EQ(cv->ToDBText(bad), bad);
    EXPECT_EQ(cv->FromUIText(bad), bad);
    // ToDBText and FromUIText return the refused text as it is, while ToUIText raises
    // rtl::Exception.
    EXPECT_THROW(cv->ToUIText(bad), rtl::Exception);
}

// Interface 950 makes the constructor load the library, so construction fails in both blocks with
// an rtl::Exception whose text tells the two failures apart.
TEST(CodeConverter, TheLanguageLibraryMustLoadWithBothEntries) {
    TestInstallation inst(Pages("950", "950"));
    vcl::TComponent owner(nullptr);
    {
        TempDir empty;
        EnvGuard nowhere("ORVANE_LIBRARY_PATH", empty.Path());
        try {
            vcl::Create<TCodeConverter>(&owner);
            FAIL() << "created";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), "Load Library Ktlanguage.so Error!");
        }
    }
    {
        // KTLANGUAGE_HALF_DIR holds a library that loads but lacks one of the two entries the
        // converter looks up.
        EnvGuard half("ORVANE_LIBRARY_PATH", KTLANGUAGE_HALF_DIR);
        try {
            vcl::Create<TCodeConverter>(&owner);
            FAIL() << "created";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), "Get Library Procedure Address Error!");
        }
    }
    // After both failed constructions the owner holds no components, so a converter that throws
    // leaves nothing registered with it.
    EXPECT_EQ(owner.ComponentCount(), 0);
}

// The single scripted rule answers mrNo; an empty message shows no dialog and returns 0.
TEST(CodeConverter, MessageDialogs) {
    ConverterEnv env("936", "936");
    Scripted s;
    s.R->Rules.push_back({"", vcl::mrNo});
    auto* form = vcl::Create<vcl::TForm>(nullptr);
    form->SetCaption("坏账冲销[演示公司]");
    form->SetWindowState(vcl::TWindowState::wsMinimized);
    auto* cv = vcl::Create<TCodeConverter>(form);
    EXPECT_EQ(cv->MessageDialog("", vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}), 0);
    EXPECT_TRUE(s.R->Dialogs.empty());
    EXPECT_EQ(cv->MessageDialog("删除吗？", vcl::TMsgDlgType::mtConfirmation,
                                {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}),
              vcl::mrNo);
    ASSERT_EQ(s.R->Dialogs.size(), 1u);
    // The dialog takes its caption from the owner form, and showing it brings the minimised form
    // back to normal.
    EXPECT_EQ(s.R->Dialogs[0].Caption, "坏账冲销[演示公司]");
    // With a simplified code page in use, six blanks are appended to the message text; the next
    // test shows none when neither page is simplified.
    EXPECT_EQ(s.R->Dialogs[0].Text, "删除吗？      ");
    EXPECT_EQ(s.R->Dialogs[0].Type, vcl::TMsgDlgType::mtConfirmation);
    EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsNormal);
    form->Free();
}

// All three code pages 950: the message text is shown without added blanks.
TEST(CodeConverter, NoBlanksWhenNeitherCodePageIsSimplified) {
    ConverterEnv env("950", "950", "950");
    Scripted s;
    vcl::TComponent owner(nullptr);
    auto* cv = vcl::Create<TCodeConverter>(&owner);
    cv->MessageDialog("處理完畢", vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    ASSERT_EQ(s.R->Dialogs.size(), 1u);
    EXPECT_EQ(s.R->Dialogs[0].Text, "處理完畢");
}

// Registered once for the whole program: it only counts what it sees.
int MemoConversions = 0;

// The registered callback sees each component ConvertForm visits with its mode, so it checks the
// class and mode itself; the sample form has one memo, converted under mode 2.
TEST(CodeConverter, ClassesAddTheirOwnConversion) {
    ConverterEnv env("950", "950");
    SampleForm f;
    auto* cv = vcl::Create<TCodeConverter>(f.Form);
    RegisterClassTextConverter(vcl::TCustomMemo::StaticClassInfo(), false,
                               [](const TCodeConverter&, vcl::TComponent& c, uint8_t mode) {
                                   if (c.InheritsFrom(vcl::TCustomMemo::StaticClassInfo()) &&
                                       mode == 2)
                                       ++MemoConversions;
                               });
    // The counter is reset after registering, since the registration outlives this test.
    MemoConversions = 0;
    cv->ConvertForm(f.Form, false);
    EXPECT_EQ(MemoConversions, 1);
}

} // namespace
