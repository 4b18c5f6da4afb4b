// The grid package's data grid and mapped combo box over the write-off grid's dataset: columns,
// the row window and the current record, editors, key options, disabled controls, bad input
// and the painted picture.
#include "DbTest.h"

#include "platform/db/wwDBComboBox.h"
#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/GuiEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

#include <memory>
#include <string>

using namespace db;
using namespace vcl;
using dbtest::AddRow;

namespace {

// Text drawing needs a GUI application (offscreen).
[[maybe_unused]] auto* const gGui = testing_support::AddGuiEnvironment<QGuiApplication>("test_db");

const char* const kForm = R"(object frmGrid: TForm
  object ds01: TDataSource
  end
  object cboMQ003G: TwwDBComboBox
    Style = csDropDownList
    MapList = True
    ReadOnly = True
    Items.Strings = (
      '销售发票'#9'61'
      '预开发票'#9'6A'
      '多角贸易结账单'#9'66'
      '其他应收单'#9'6B')
  end
  object gd07: TwwDBGrid
    Left = 0
    Top = 0
    Width = 600
    Height = 200
    DataSource = ds01
    FixedCols = 0
    ShowHorzScrollBar = True
    TitleColor = clBtnFace
    TitleAlignment = taLeftJustify
    TitleFont.Name = '宋体'
    TitleFont.Height = -13
    TitleLines = 1
    TitleButtons = False
    IniAttributes.Delimiter = ';;'
    KeyOptions = [dgAllowDelete, dgAllowInsert]
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
  end
end
)";

struct GridTest : ::testing::Test {
    GridTest() {
        ReadFormResource(Form, kForm, "frmGrid.dfm");
        Grid = static_cast<TwwDBGrid*>(Form->FindComponent("gd07"));
        Combo = static_cast<TwwDBComboBox*>(Form->FindComponent("cboMQ003G"));
        Source = static_cast<TDataSource*>(Form->FindComponent("ds01"));
        Ds = dbtest::JobDataSet(Form);
        Ds->ControlType()->Add("MQ003;CustomEdit;cboMQ003G;F");
        Grid->SetParent(Form);
        Source->SetDataSet(Ds);
    }
    ~GridTest() override { delete Form; }
    void Fill(int n) {
        Ds->DisableControls();
        for (int i = 1; i <= n; ++i)
            AddRow(Ds, i % 2 ? "Y" : "N", "61", ("No" + std::to_string(i)).c_str(), i, i * 10);
        Ds->First();
        Ds->EnableControls();
    }
    void Key(uint16_t k, TShiftState s = {}) { Grid->DoKeyDown(k, s); }
    void Char(char32_t c) { Grid->DoKeyPress(c); }
    // Clicks the middle of a cell (grid column and row).
    void Click(int col, int row) {
        TRect r = Grid->CellRect(col, row);
        Grid->MouseDown(TMouseButton::mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    int ColOf(const char* field) {
        for (int i = 0; i < Grid->ColumnCount(); ++i)
            if (Grid->Columns(i).Field->FieldName() == field) return Grid->ColOfColumn(i);
        return -1;
    }
    std::string Field(const char* name) { return Ds->FieldByName(name)->AsString(); }

    TForm* Form = new TForm(nullptr);
    TwwDBGrid* Grid = nullptr;
    TwwDBComboBox* Combo = nullptr;
    TDataSource* Source = nullptr;
    TwwClientDataSet* Ds = nullptr;
    testing_support::ScriptedDialogs Dialogs;
    TScriptedResponder* Responder = Dialogs.R;
};

TEST_F(GridTest, ResourceSetsThePropertiesAndColumnsComeFromTheVisibleFields) {
    EXPECT_EQ(Grid->DataSource(), Source);
    EXPECT_EQ(Grid->IniAttributes()->Delimiter(), ";;");
    EXPECT_EQ(Grid->TitleFont()->GetName(), "宋体");
    EXPECT_TRUE(Grid->ShowHorzScrollBar());
    EXPECT_TRUE(Grid->KeyOptions().Contains(TwwDBGridKeyOption::dgAllowInsert));
    EXPECT_EQ(Grid->FixedColCount(), 1); // the indicator
    EXPECT_EQ(Grid->TitleRowCount(), 1);

    Ds->FieldByName("TA001")->SetVisible(false);
    Ds->FieldByName("checked")->SetDisplayLabel("坏账");
    Ds->FieldByName("MA017")->SetDisplayWidth(50);
    ASSERT_EQ(Grid->ColumnCount(), 6);
    EXPECT_EQ(Grid->Columns(0).Field->DisplayLabel(), "坏账");
    EXPECT_EQ(Grid->Columns(0).Kind, TwwColumnKind::ckCheckBox);
    EXPECT_EQ(Grid->Columns(0).CheckedValue, "Y");
    EXPECT_EQ(Grid->Columns(0).UncheckedValue, "N");
    EXPECT_EQ(Grid->Columns(2).Kind, TwwColumnKind::ckCombo);
    EXPECT_EQ(Grid->Columns(2).Combo, Combo);
    EXPECT_EQ(Grid->Columns(3).Field->FieldName(), "TA002");
    // Widths are display widths in characters of the grid's font.
    Grid->Canvas()->Font()->Assign(Grid->Font());
    const int zero = Grid->Canvas()->TextWidth("0");
    EXPECT_EQ(Grid->ColWidths(Grid->ColOfColumn(1)), 50 * zero + 4);
    EXPECT_EQ(Grid->ColWidths(Grid->ColOfColumn(0)), 1 * zero + 4);

    // The line after a title sizes its column with the mouse.
    const TRect t = Grid->CellRect(Grid->ColOfColumn(1), 0);
    Grid->MouseDown(TMouseButton::mbLeft, {}, t.Right, t.Top + 3);
    Grid->MouseMove(TShiftState{TShiftStateItem::ssLeft}, t.Right - 100, t.Top + 3);
    Grid->MouseUp(TMouseButton::mbLeft, {}, t.Right - 100, t.Top + 3);
    Grid->MouseMove({}, t.Right - 150, t.Top + 3);
    EXPECT_EQ(Grid->ColWidths(Grid->ColOfColumn(1)), 50 * zero + 4 - 100);
    // The width stays with its field when the columns change.
    Ds->FieldByName("checked")->SetVisible(false);
    EXPECT_EQ(Grid->ColWidths(Grid->ColOfColumn(0)), 50 * zero + 4 - 100);
    Ds->FieldByName("checked")->SetVisible(true);

    // Without the indicator and titles the first data column is column 0, row 0.
    Grid->SetOptions(
        Grid->Options().Exclude(TwwDBGridOption::dgIndicator).Exclude(TwwDBGridOption::dgTitles));
    EXPECT_EQ(Grid->FixedColCount(), 0);
    EXPECT_EQ(Grid->TitleRowCount(), 0);
    EXPECT_EQ(Grid->ColOfColumn(0), 0);
}

TEST_F(GridTest, ControlTypesNamingMissingFieldsOrEditorsAreIgnored) {
    Ds->ControlType()->Clear();
    Ds->ControlType()->Add("nosuchfield;CheckBox;Y;N");
    Ds->ControlType()->Add("MQ003;CustomEdit;cboNoSuchCombo");
    Ds->ControlType()->Add("TA001;CustomEdit;gd07"); // names a control that is no combo
    Source->SetDataSet(nullptr);
    Source->SetDataSet(Ds);
    ASSERT_EQ(Grid->ColumnCount(), 7);
    for (int i = 0; i < Grid->ColumnCount(); ++i)
        EXPECT_EQ(Grid->Columns(i).Kind, TwwColumnKind::ckText) << i;
}

TEST_F(GridTest, TheCurrentRecordFollowsTheDatasetAndTheGridMovesIt) {
    Fill(100);
    const int rows = Grid->DataRowCount();
    ASSERT_GT(rows, 3);
    ASSERT_LT(rows, 20);
    EXPECT_EQ(Grid->ActiveRow(), 1);

    // The dataset moves: the window follows just enough to show the record.
    Ds->SetRecNo(50);
    EXPECT_EQ(Grid->ActiveRow(), rows); // the bottom row
    EXPECT_EQ(Grid->RecordOfRow(Grid->ActiveRow()), 49);
    EXPECT_EQ(Grid->Row(), Grid->ActiveRow());
    Ds->SetRecNo(45); // still in view: the window stays
    EXPECT_EQ(Grid->RecordOfRow(1), 50 - rows);
    Ds->SetRecNo(30);
    EXPECT_EQ(Grid->RecordOfRow(1), 29);
    Ds->SetRecNo(45);

    // The grid moves the dataset: keys, a click on another row, setting Row.
    Key(VK_DOWN);
    EXPECT_EQ(Ds->RecNo(), 46);
    Key(0x22); // Page Down
    EXPECT_EQ(Ds->RecNo(), 46 + rows);
    Key(0x24, TShiftState{TShiftStateItem::ssCtrl}); // Ctrl+Home
    EXPECT_EQ(Ds->RecNo(), 1);
    Click(ColOf("TA002"), 3);
    EXPECT_EQ(Ds->RecNo(), 3);
    EXPECT_EQ(Grid->SelectedField()->FieldName(), "TA002");
    Grid->SetRow(2);
    EXPECT_EQ(Ds->RecNo(), 2);
    Key(0x23, TShiftState{TShiftStateItem::ssCtrl}); // Ctrl+End
    EXPECT_EQ(Ds->RecNo(), 100);
    EXPECT_EQ(Grid->RecordOfRow(Grid->TitleRowCount() + rows - 1), 99);

    // Tab walks the columns and wraps to the next record.
    Key(0x24, TShiftState{TShiftStateItem::ssCtrl});
    Key(0x23); // End: the last column
    EXPECT_EQ(Grid->SelectedIndex(), Grid->ColumnCount() - 1);
    Key(VK_TAB);
    EXPECT_EQ(Ds->RecNo(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), 0);

    // A smaller grid shows fewer rows and keeps the current record in view.
    Ds->SetRecNo(rows);
    Grid->SetHeight(Grid->Height() / 2);
    EXPECT_LT(Grid->DataRowCount(), rows);
    EXPECT_EQ(Grid->RecordOfRow(Grid->ActiveRow()), rows - 1);
}

TEST_F(GridTest, CheckBoxCellsToggleBetweenTheirTwoValues) {
    Fill(3);
    int changes = 0;
    dbtest::TFieldHook hook;
    hook.Fn = [&](TField*) { ++changes; };
    Ds->FieldByName("checked")->SetOnChange(hook.Event());
    const int col = ColOf("checked");

    Click(col, 2); // moves to record 2 ("N") and ticks it
    EXPECT_EQ(Ds->RecNo(), 2);
    EXPECT_EQ(Field("checked"), "Y");
    Char(U' ');
    EXPECT_EQ(Field("checked"), "N");
    Click(col, 2);
    EXPECT_EQ(Field("checked"), "Y");
    EXPECT_EQ(changes, 3);
    Key(VK_DOWN); // posts
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    Ds->SetRecNo(2);
    EXPECT_EQ(Field("checked"), "Y");
    EXPECT_FALSE(Grid->EditorMode()); // check boxes have no text editor
    Key(VK_F2);
    EXPECT_FALSE(Grid->EditorMode());

    // Nothing toggles where nothing may be written.
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    };
    TField* f = Ds->FieldByName("checked");
    const Case cases[] = {
        {"read-only field", [&] { f->SetReadOnly(true); }, [&] { f->SetReadOnly(false); }},
        {"read-only grid", [&] { Grid->SetReadOnly(true); }, [&] { Grid->SetReadOnly(false); }},
        {"read-only dataset", [&] { Ds->SetReadOnly(true); }, [&] { Ds->SetReadOnly(false); }},
        {"no editing",
         [&] { Grid->SetOptions(Grid->Options().Exclude(TwwDBGridOption::dgEditing)); },
         [&] { Grid->SetOptions(Grid->Options().Include(TwwDBGridOption::dgEditing)); }},
    };
    for (const Case& c : cases) {
        c.set();
        Click(col, 2);
        Char(U' ');
        EXPECT_EQ(Field("checked"), "Y") << c.what;
        EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse) << c.what;
        c.undo();
    }
}

TEST_F(GridTest, MappedComboShowsNamesAndWritesCodes) {
    Fill(2);
    Ds->Edit();
    Ds->FieldByName("MQ003")->SetAsString("6A");
    Ds->Post();
    Ds->Next();
    Ds->Edit();
    Ds->FieldByName("MQ003")->SetAsString("ZZ"); // a code with no name
    Ds->Post();

    // The combo on its own: bound to the field, it shows the name of the code.
    Combo->SetDataSource(Source);
    Combo->SetDataField("MQ003");
    EXPECT_EQ(Combo->Text(), "ZZ");
    Ds->First();
    EXPECT_EQ(Combo->Text(), "预开发票");
    EXPECT_EQ(Combo->Value(), "6A");
    Combo->UserSelect(2); // read-only: refused
    EXPECT_EQ(Field("MQ003"), "6A");
    EXPECT_EQ(Combo->Text(), "预开发票");
    Combo->SetReadOnly(false);
    Combo->UserSelect(2);
    EXPECT_EQ(Field("MQ003"), "66");
    EXPECT_EQ(Combo->Text(), "多角贸易结账单");
    uint16_t del = VK_DELETE;
    Combo->KeyDown(del, {}); // clearing needs AllowClearKey
    EXPECT_EQ(Field("MQ003"), "66");
    Combo->SetAllowClearKey(true);
    Combo->KeyDown(del, {});
    EXPECT_TRUE(Ds->FieldByName("MQ003")->IsNull());
    EXPECT_EQ(Combo->Text(), "");
    Combo->UserSelect(2);
    Ds->Post();

    // In the grid: the editor shows the name and the field gets the code.
    const int col = ColOf("MQ003");
    Click(col, 1);
    EXPECT_EQ(Grid->InplaceCombo(), Combo);
    Key(VK_F2);
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), "多角贸易结账单");
    Grid->UserEditText("其他应收单");
    Char(U'\r');
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Field("MQ003"), "6B");
    // A read-only combo makes its column read-only.
    Combo->SetReadOnly(true);
    Key(VK_F2);
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(GridTest, TextEditorCommitsCancelsAndReportsBadInput) {
    Fill(2);
    const int reason = ColOf("MA017");
    Click(reason, 1);
    Key(VK_F2);
    ASSERT_TRUE(Grid->EditorMode());
    Grid->UserEditText("客户倒闭");
    EXPECT_EQ(Ds->State(), TDataSetState::dsEdit);
    Key(VK_DOWN); // leaving the record writes and posts
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    Ds->First();
    EXPECT_EQ(Field("MA017"), "客户倒闭");

    // A typed character opens the editor on it; Escape drops the text, again the record.
    Char(U'x');
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), "x");
    Char(27);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Field("MA017"), "客户倒闭");
    Char(27);
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);

    // Text into a number field: the field's error, the field unchanged, the editor still open
    // with the text; an empty text clears the number.
    Ds->FieldByName("TA0293031")->SetReadOnly(false);
    Click(ColOf("TA0293031"), 1);
    struct Case {
        const char* text;
        bool fails;
    };
    for (const Case c :
         {Case{"abc", true}, Case{"1,2,3", true}, Case{"12.5", false}, Case{"", false}}) {
        Responder->Errors.clear();
        Key(VK_F2);
        ASSERT_TRUE(Grid->EditorMode()) << c.text;
        Grid->UserEditText(c.text);
        Char(U'\r');
        EXPECT_EQ(Responder->Errors.size(), c.fails ? 1u : 0u) << c.text;
        EXPECT_EQ(Grid->EditorMode(), c.fails) << c.text;
        if (c.fails) {
            EXPECT_EQ(Grid->EditorText(), c.text);
            EXPECT_NE(Responder->Errors[0].find(c.text), std::string::npos) << Responder->Errors[0];
            EXPECT_DOUBLE_EQ(Ds->FieldByName("TA0293031")->AsFloat(), 1) << c.text;
            Char(27);
            Char(27);
        }
    }
    EXPECT_TRUE(Ds->FieldByName("TA0293031")->IsNull());
    // A bad text still in the editor stops the move to another record.
    Key(VK_F2);
    Grid->UserEditText("abc");
    Responder->Errors.clear();
    Key(VK_DOWN);
    EXPECT_EQ(Responder->Errors.size(), 1u);
    EXPECT_EQ(Ds->RecNo(), 1);

    // Text in an editor hidden by code still reaches the field when the record is left.
    Char(27);
    Char(27);
    Click(reason, 1);
    Key(VK_F2);
    Grid->UserEditText("hidden");
    Grid->HideEditor();
    Key(VK_DOWN);
    Ds->First();
    EXPECT_EQ(Field("MA017"), "hidden");

    // Read-only fields and a read-only grid never edit.
    Char(27);
    Char(27);
    Click(ColOf("TA002"), 1);
    Ds->FieldByName("TA002")->SetReadOnly(true);
    Key(VK_F2);
    EXPECT_FALSE(Grid->EditorMode());
    Click(reason, 1);
    Grid->SetReadOnly(true);
    Key(VK_F2);
    Char(U'a');
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
}

TEST_F(GridTest, InsertingAndDeletingFollowTheKeyOptions) {
    Fill(2);
    Key(0x23, TShiftState{TShiftStateItem::ssCtrl});
    Key(VK_DOWN); // past the last record: appends
    EXPECT_EQ(Ds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Ds->RecNo(), 3);
    EXPECT_EQ(Grid->RecordOfRow(Grid->ActiveRow()), 2);
    Key(VK_DOWN); // an untouched new record: nothing more
    EXPECT_EQ(Ds->DisplayRecordCount(), 3);
    Key(VK_UP); // leaving it drops it
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Ds->RecordCount(), 2);

    Key(0x2D); // Insert
    EXPECT_EQ(Ds->State(), TDataSetState::dsInsert);
    Char(27);
    EXPECT_EQ(Ds->RecordCount(), 2);

    // A click on another row leaves an untouched new record for the record clicked.
    Ds->First();
    Key(0x2D); // inserted before record 1: the rows below move down
    EXPECT_EQ(Grid->RowCount(), 1 + 3);
    Click(ColOf("TA002"), 3); // shows record 2
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Ds->RecNo(), 2);
    EXPECT_EQ(Field("TA002"), "No2");
    EXPECT_EQ(Grid->RowCount(), 1 + 2);

    Key(VK_DELETE, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(Ds->RecordCount(), 1);
    EXPECT_EQ(Responder->Dialogs.size(), 1u); // confirmed

    // Leaving the grid drops an untouched new record, keeps a touched one (dgCancelOnExit).
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    Form->Show();
    for (bool touched : {false, true}) {
        Grid->SetFocus();
        Key(0x2D);
        if (touched) Ds->FieldByName("TA002")->SetAsString("new");
        other->SetFocus();
        EXPECT_EQ(Ds->State() == TDataSetState::dsInsert, touched) << touched;
    }
    Ds->Cancel();

    Grid->SetKeyOptions({});
    Key(0x23, TShiftState{TShiftStateItem::ssCtrl});
    Key(VK_DOWN);
    Key(0x2D);
    Key(VK_DELETE, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Ds->RecordCount(), 1);
}

// What a derived grid reads: rows only for the records in the window, fixed data columns that
// stay put, and an editor that always shows following the record.
TEST_F(GridTest, RowsFixedColumnsAndTheAlwaysShownEditor) {
    Fill(3);
    EXPECT_EQ(Grid->RowCount(), 1 + 3);
    EXPECT_GT(Grid->DataRowCount(), 3);
    EXPECT_EQ(Grid->RecordOfRow(3), 2);

    Grid->SetFixedCols(1);
    EXPECT_EQ(Grid->FixedColCount(), 2);
    Key(0x24); // Home: the first column that is not fixed
    EXPECT_EQ(Grid->SelectedField()->FieldName(), "MA017");
    Click(ColOf("checked"), 2); // fixed: the row moves, the column does not
    EXPECT_EQ(Ds->RecNo(), 2);
    EXPECT_EQ(Grid->SelectedField()->FieldName(), "MA017");

    Ds->First();
    Ds->Edit();
    Ds->FieldByName("MA017")->SetAsString("first");
    Ds->Post();
    Grid->SetOptions(Grid->Options().Include(TwwDBGridOption::dgAlwaysShowEditor));
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), "first");
    Key(VK_DOWN);
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), " ");
    Grid->UserEditText("typed");
    Char(27); // drops the text, the editor stays on the field
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), " ");
    Ds->First();
    EXPECT_EQ(Grid->EditorText(), "first");
}

// A derived grid as the system's own grid builds on this one: row colours by record number
// through the colour hook, a reserved band at the bottom, its own check-box drawing.
class TStripedGrid : public TwwDBGrid {
public:
    using TwwDBGrid::SetReservedBottomHeight;
    using TwwDBGrid::TwwDBGrid;
    std::vector<int> Fixed;
    int Boxes = 0;

protected:
    void CalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font,
                        TBrush* brush) override {
        if (state == TGridDrawState{TGridDrawStateItem::gdFixed}) {
            Fixed.push_back(PaintRecNo());
            return;
        }
        brush->SetColor(PaintRecNo() % 2 ? clYellow : clLime);
        TwwDBGrid::CalcCellColors(field, state, highlight, font, brush);
    }
    void DrawCheckBoxCell(const TRect& rect, TField*, TCheckBoxState, TGridDrawState) override {
        ++Boxes;
        Canvas()->FillRect(rect);
    }
};

TEST_F(GridTest, DerivedGridsColourRowsReserveABandAndDrawTheirCheckBoxes) {
    Fill(4);
    auto* g = new TStripedGrid(Form);
    g->SetParent(Form);
    g->SetBounds(0, 0, 600, 200);
    g->SetDataSource(Source);
    g->SetFixedCols(1);
    g->SetColor(int(uint32_t(clWhite)));
    const int rows = g->DataRowCount();
    g->SetReservedBottomHeight(60);
    EXPECT_LT(g->DataRowCount(), rows);
    EXPECT_GE(g->DataRowCount(), 4);

    int calls = 0;
    dbtest::THook<TObject*, TField*, TGridDrawState, bool, TFont*, TBrush*> hook;
    hook.Fn = [&](TObject*, TField*, TGridDrawState, bool, TFont*, TBrush*) { ++calls; };
    g->SetOnCalcCellColors(hook.Event());
    const QImage& img = g->PaintImage();
    auto px = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    auto at = [&](int row) {
        const TRect r = g->CellRect(g->ColOfColumn(3), row); // TA001, not current
        return px(r.Right - 3, r.Top + 3);
    };
    EXPECT_EQ(at(1), 0xFFFF00u); // record 1: yellow
    EXPECT_EQ(at(2), 0x00FF00u); // record 2: lime
    EXPECT_EQ(at(3), 0xFFFF00u);
    EXPECT_EQ(g->Boxes, 4); // the fixed check-box column still draws its boxes
    EXPECT_EQ(g->Fixed, (std::vector<int>{1, 2, 3, 4})); // its cells have the fixed state
    EXPECT_GT(calls, 0); // the colour event runs for the coloured cells
}

TEST_F(GridTest, DisabledControlsFreezeTheGridUntilEnabled) {
    Fill(60);
    const QImage before = Grid->PaintImage().copy();
    const int rows = Grid->DataRowCount();
    Ds->DisableControls();
    Ds->SetRecNo(50);
    Ds->Delete();
    EXPECT_EQ(Grid->ActiveRow(), 1 + 0) << "window not moved while disabled";
    EXPECT_EQ(Grid->FirstRecord(), 0);
    EXPECT_TRUE(Grid->PaintImage() == before);
    Key(VK_DOWN);
    EXPECT_EQ(Ds->RecNo(), 50);
    Ds->EnableControls();
    EXPECT_EQ(Grid->RecordOfRow(Grid->ActiveRow()), 49);
    EXPECT_EQ(Grid->FirstRecord(), 50 - rows);
    EXPECT_FALSE(Grid->PaintImage() == before);
}

TEST_F(GridTest, EmptyAndClosedDatasets) {
    // Empty: titles only; keys, clicks and painting are harmless; typing appends a record.
    Grid->PaintImage();
    EXPECT_EQ(Grid->RecordOfRow(1), -1);
    EXPECT_EQ(Grid->ActiveRow(), -1);
    Key(VK_UP);
    Key(0x22);
    Key(VK_DELETE, TShiftState{TShiftStateItem::ssCtrl});
    Click(ColOf("checked"), 1);
    EXPECT_EQ(Ds->RecordCount(), 0);
    Grid->SetSelectedIndex(1);
    Char(U'a');
    EXPECT_EQ(Ds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Grid->EditorText(), "a");
    Char(27);
    Char(27);
    EXPECT_EQ(Ds->RecordCount(), 0);

    // Closed: no columns, nothing to do; opening again brings them back.
    Fill(3);
    Key(VK_F2);
    Ds->Close();
    EXPECT_EQ(Grid->ColumnCount(), 0);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Grid->SelectedField(), nullptr);
    Grid->PaintImage();
    Key(VK_DOWN);
    Char(U'a');
    Click(1, 1);
    Ds->CreateDataSet();
    EXPECT_EQ(Grid->ColumnCount(), 7);

    // No data source at all.
    Grid->SetDataSource(nullptr);
    Grid->PaintImage();
    Key(VK_DOWN);
    EXPECT_EQ(Grid->ColumnCount(), 0);
}

TEST_F(GridTest, PaintingReadsOnlyTheVisibleRecords) {
    Fill(1000);
    int reads = 0;
    dbtest::THook<TField*, std::string&, bool> hook;
    hook.Fn = [&](TField* f, std::string& text, bool) {
        ++reads;
        text = f->AsString();
    };
    Ds->FieldByName("TA002")->SetOnGetText(hook.Event());
    Ds->SetRecNo(700);
    Grid->PaintImage();
    EXPECT_GT(reads, 0);
    EXPECT_LE(reads, Grid->DataRowCount());
}

// Pixels where they matter: the title row in the title colour, the lines between cells, the
// check box ticked and empty, and the highlighted current cell.
TEST_F(GridTest, PaintDrawsTitlesLinesCheckBoxesAndTheCurrentCell) {
    Fill(3);
    Grid->SetColor(int(uint32_t(clWhite)));
    Grid->SetTitleColor(int(uint32_t(clYellow)));
    Grid->SetOptions(Grid->Options().Include(TwwDBGridOption::dgAlwaysShowSelection));
    Ds->FieldByName("checked")->SetDisplayWidth(3);
    Click(ColOf("MA017"), 2); // record 2 current, in the reason column
    const QImage& img = Grid->PaintImage();
    auto px = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    auto rgb = [](TColor c) {
        return uint32_t(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    };

    const TRect title = Grid->CellRect(ColOf("TA001"), 0);
    EXPECT_EQ(px(title.Right - 3, title.Top + 2), rgb(clYellow));
    const TRect cell = Grid->CellRect(ColOf("TA002"), 1);
    EXPECT_EQ(px(cell.Right - 2, cell.Bottom - 2), rgb(clWhite));
    EXPECT_EQ(px(cell.Right, cell.Top + 3), rgb(clSilver));   // column line
    EXPECT_EQ(px(cell.Left + 3, cell.Bottom), rgb(clSilver)); // row line
    EXPECT_EQ(px(title.Left + 3, title.Bottom), 0u);          // black under the titles

    // Record 1 is ticked ("Y"), record 2 is not: a dark tick only in the first.
    auto ink = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
            for (int x = r.Left + (r.Width() - 13) / 2 + 2; x < r.Left + (r.Width() + 13) / 2 - 2;
                 ++x)
                n += px(x, y) == 0u;
        return n;
    };
    EXPECT_GT(ink(Grid->CellRect(ColOf("checked"), 1)), 8);
    EXPECT_EQ(ink(Grid->CellRect(ColOf("checked"), 2)), 0);

    const TRect current = Grid->CellRect(ColOf("MA017"), 2);
    EXPECT_NE(px(current.Right - 3, current.Top + 3), rgb(clWhite));

    // Below the last record the grid is its plain colour, without lines.
    const int below = Grid->CellRect(ColOf("TA002"), 3).Bottom + 5;
    EXPECT_EQ(px(cell.Right, below), rgb(clWhite));

    // Scrolled sideways, the columns still on screen keep their cells and lines.
    Grid->SetLeftCol(ColOf("TA002"));
    const QImage& moved = Grid->PaintImage();
    const TRect shifted = Grid->CellRect(ColOf("TA002"), 1);
    ASSERT_FALSE(shifted.IsEmpty());
    EXPECT_EQ(moved.pixel(shifted.Right, shifted.Top + 3) & 0xFFFFFFu, rgb(clSilver));
    EXPECT_EQ(moved.pixel(shifted.Left + 3, shifted.Bottom) & 0xFFFFFFu, rgb(clSilver));
}

} // namespace
