// The system's data grid painted offscreen and checked by its pixels: row colours, the empty
// rows below the records, check-box pictures, ledger amounts; and the click below the records.
#include "tests/components/Fixture.h"

#include "components/FDBGrid.h"

#include "platform/db/wwClient.h"
#include "platform/vcl/FormReader.h"

#include <QDir>
#include <QImage>

using namespace vcl;
using namespace components;

namespace {

constexpr TColor kPaleYellow = RGB(251, 255, 236), kPaleGreen = RGB(206, 249, 231),
                 kLightBlue = RGB(183, 220, 242);

QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

TColor At(const QImage& img, int x, int y) {
    QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

struct FDBGridTest : ComponentsTest {
    FDBGridTest() {
        Data = Create<db::TwwClientDataSet>(Form);
        Data->FieldDefs().Add("checked", db::TFieldType::ftString, 1);
        Data->FieldDefs().Add("MA017", db::TFieldType::ftString, 10);
        Data->FieldDefs().Add("AMT", db::TFieldType::ftFloat);
        Data->ControlType()->Add("checked;CheckBox;Y;N");
        Data->CreateDataSet();
        Data->FieldByName("AMT")->SetDisplayWidth(12);
        Data->FieldByName("checked")->SetDisplayWidth(4); // the picture fits
        static_cast<db::TFloatField*>(Data->FieldByName("AMT"))->SetDisplayFormat("#,##0.00");
        Source = Create<db::TDataSource>(Form);
        Source->SetDataSet(Data);
        Grid = Create<TFDBGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 360, 240);
        Grid->SetDataSource(Source);
    }
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) {
            Data->Append();
            Data->FieldByName("checked")->SetAsString(i % 2 ? "N" : "Y");
            Data->FieldByName("AMT")->SetAsFloat(1234.5 * (i + 1));
            Data->Post();
        }
    }
    // A point inside the cell of a column (0-based among the data columns) and grid row,
    // away from its text.
    TRect Cell(int column, int row) const { return Grid->CellRect(column + 1, row); }
    const QImage& Paint() { return Grid->PaintImage(); }

    db::TwwClientDataSet* Data;
    db::TDataSource* Source;
    TFDBGrid* Grid;
};

TEST_F(FDBGridTest, RecordsAlternateTheCurrentOneStandsOutAndEmptyRowsContinue) {
    AddRows(5);
    Data->SetRecNo(3);
    const QImage& img = Paint();
    img.save(RenderPath("fdbgrid-rows.png"));
    // Column 1 (MA017) is empty: the cells show their colour only.
    const TColor expected[] = {kPaleYellow, kPaleGreen, kLightBlue, kPaleGreen, kPaleYellow};
    for (int row = 1; row <= 5; ++row) {
        const TRect r = Cell(1, row);
        EXPECT_EQ(At(img, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), expected[row - 1])
            << "record " << row;
    }
    // Below record 5 (odd): green, yellow, green... each with a white top and left edge and
    // a shadowed bottom and right one; the indicator column in the title colour.
    const TRect last = Cell(1, 5);
    const int top = last.Bottom, height = Grid->DefaultRowHeight() + 1;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int y = top + k * height;
        EXPECT_EQ(At(img, (last.Left + last.Right) / 2, y + height / 2),
                  k % 2 ? kPaleYellow : kPaleGreen);
        EXPECT_EQ(At(img, (last.Left + last.Right) / 2, y), clWhite);
        EXPECT_EQ(At(img, (last.Left + last.Right) / 2, y + height - 1), ColorToRGB(clBtnShadow));
        EXPECT_EQ(At(img, last.Left, y + height / 2), clWhite);
        EXPECT_EQ(At(img, last.Right, y + height / 2), ColorToRGB(clBtnShadow));
        EXPECT_EQ(At(img, 4, y + height / 2), ColorToRGB(clBtnFace));
    }
    // The empty rows reach the bottom, the last one cut.
    EXPECT_NE(At(img, (last.Left + last.Right) / 2, Grid->ClientHeight() - 3), clWhite);

    // The same picture again (the alternation starts afresh with each paint), and none of it
    // without the empty rows.
    EXPECT_EQ(At(Paint(), (last.Left + last.Right) / 2, top + height / 2), kPaleGreen);
    Grid->SetGrawGridInBlank(false);
    EXPECT_EQ(At(Paint(), (last.Left + last.Right) / 2, top + height / 2),
              ColorToRGB(TColor(uint32_t(Grid->Color()))));
}

TEST_F(FDBGridTest, RowColoursFollowTheSettingsAndTheColourEvent) {
    AddRows(2);
    Data->SetRecNo(2);
    Grid->GridColors()->SetOddRecColor(clAqua);
    Grid->GridColors()->SetFocusRecColor(clYellow);
    struct Handler : rtl::TObject {
        int Titles = 0, Cells = 0;
        void Calc(rtl::TObject*, db::TField* field, TGridDrawState state, bool, TFont*,
                  TBrush* brush) {
            if (state.Contains(TGridDrawStateItem::gdFixed) && field) ++Titles;
            ++Cells;
            if (field && field->FieldName() == "AMT") brush->SetColor(clFuchsia);
        }
    } handler;
    Grid->SetOnCalcCellColors(rtl::MethodOf<&Handler::Calc>(&handler));
    const QImage& img = Paint();
    const TRect r1 = Cell(1, 1), r2 = Cell(1, 2), amt = Cell(2, 1);
    EXPECT_EQ(At(img, r1.Left + 3, r1.Top + 3), clAqua);
    EXPECT_EQ(At(img, r2.Left + 3, r2.Top + 3), clYellow);
    EXPECT_EQ(At(img, amt.Left + 2, amt.Top + 2), clFuchsia); // the form's event comes last
    EXPECT_EQ(handler.Titles, 0);                             // titles are left alone
    EXPECT_GT(handler.Cells, 0);
}

TEST_F(FDBGridTest, CheckBoxCellsShowTheLibraryPictures) {
    AddRows(2); // "Y", then "N"
    Data->Append();
    Data->FieldByName("checked")->SetAsString("X"); // neither: grayed, shown ticked
    Data->Post();
    Data->First();
    const QImage& img = Paint();
    TBitmap checked, unchecked;
    checked.LoadFromResourceName("CHECKED");
    unchecked.LoadFromResourceName("UNCHECKED");
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        const TBitmap& pic = row == 2 ? unchecked : checked;
        const TRect r = Cell(0, row);
        const int x0 = r.Left + (r.Width() - pic.GetWidth()) / 2 + 2;
        const int y0 = r.Top + (r.Height() - pic.GetHeight()) / 2 + 1;
        const TColor transparent = pic.GetTransparentColor();
        const TColor back[] = {kLightBlue, kPaleGreen, kPaleYellow}; // 1 is the current one
        int same = 0, total = 0;
        for (int y = 0; y < pic.GetHeight(); ++y)
            for (int x = 0; x < pic.GetWidth(); ++x) {
                const TColor p = pic.Canvas()->Pixel(x, y);
                if (p == transparent) {
                    EXPECT_EQ(At(img, x0 + x, y0 + y), back[row - 1]); // left out
                    continue;
                }
                ++total;
                same += At(img, x0 + x, y0 + y) == p;
            }
        EXPECT_EQ(same, total);
    }
}

TEST_F(FDBGridTest, LedgerAmountsInCellsAndEmptyDigitGridsBelow) {
    AddRows(1);
    Data->Edit();
    Data->FieldByName("MA017")->SetAsString("abc");
    Data->Post();
    Data->Append(); // the current record is the new one: record 1 keeps its row colour
    TCurrencyStyle* style = Grid->CHNCurrencyFields();
    style->SetCurrencyNames("AMT;MA017");
    style->SetFixColWidth(false);
    style->SetEnabled(true);
    const QImage& img = Paint();
    img.save(RenderPath("fdbgrid-ledger.png"));
    const TRect r = Cell(2, 1);
    const int cw = (r.Width() - 9) / 10, rest = r.Width() - 9 - 10 * cw;
    auto line = [&](int i) { return r.Left + rest + i * (cw + 1) - 1; };
    auto inked = [&](int k, int top) {
        for (int x = line(k) + 2; x < line(k + 1) - 1; ++x)
            for (int y = top + 2; y < top + r.Height() - 2; ++y)
                if (qGray(img.pixel(x, y)) < 128) return true;
        return false;
    };
    for (int row : {1, 3}) { // the record, then the first empty row
        SCOPED_TRACE(row);
        const int top = row == 1 ? r.Top : Grid->CellRect(1, 2).Bottom + 2;
        const int y = top + r.Height() / 2;
        EXPECT_EQ(At(img, line(8), y), clRed);
        EXPECT_EQ(At(img, line(5), y), clGreen);
        EXPECT_EQ(At(img, line(2), y), clGreen);
        EXPECT_EQ(At(img, line(3), y), clSilver);
        // "1,234.50" as the field shows it is read as 1234.5: digits in columns 4 to 9.
        for (int k = 1; k < 9; ++k)
            EXPECT_EQ(inked(k, top), row == 1 && k >= 4) << "column " << k;
    }
    // A text that is no number is drawn as 0.00.
    const TRect text = Cell(1, 1);
    const int tcw = (text.Width() - 9) / 10, trest = text.Width() - 9 - 10 * tcw;
    for (int k = 1; k < 10; ++k) {
        bool ink = false;
        for (int x = text.Left + trest + k * (tcw + 1) + 1;
             x < text.Left + trest + (k + 1) * (tcw + 1) - 2; ++x)
            for (int y = text.Top + 2; y < text.Bottom - 2; ++y)
                ink = ink || qGray(img.pixel(x, y)) < 128;
        EXPECT_EQ(ink, k >= 7) << "column " << k;
    }
}

TEST_F(FDBGridTest, AnEmptySetShowsEmptyRowsAndTakesItsFirstRecordByAClick) {
    const QImage& img = Paint();
    const TRect title = Cell(1, 0);
    EXPECT_EQ(At(img, (title.Left + title.Right) / 2, title.Bottom + 8), kPaleYellow);
    Grid->MouseDown(TMouseButton::mbLeft, {}, title.Left + 5, title.Bottom + 8);
    EXPECT_EQ(Data->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    // A closed set: no rows to paint, nothing to append to.
    Data->Cancel();
    Data->Close();
    const QImage& closed = Paint();
    EXPECT_EQ(At(closed, 40, 60), ColorToRGB(TColor(uint32_t(Grid->Color()))));
    Grid->MouseDown(TMouseButton::mbLeft, {}, 40, 60);
    EXPECT_FALSE(Data->Active());
}

TEST_F(FDBGridTest, AClickBelowTheRecordsAppendsOnce) {
    AddRows(2);
    Paint();
    const TRect below = Cell(1, 2);
    const int x = below.Left + 5, y = below.Bottom + 30;
    Grid->MouseDown(TMouseButton::mbLeft, {}, x, y);
    EXPECT_EQ(Data->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Data->DisplayRecordCount(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    // The untouched new record at the end: another click only picks the column.
    const TRect amt = Cell(2, 3);
    Grid->MouseDown(TMouseButton::mbLeft, {}, amt.Left + 5, amt.Bottom + 30);
    EXPECT_EQ(Data->DisplayRecordCount(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    // Once it holds something, a click below posts it and appends the next.
    Data->FieldByName("MA017")->SetAsString("x");
    Grid->MouseDown(TMouseButton::mbLeft, {}, x, amt.Bottom + 30);
    EXPECT_EQ(Data->DisplayRecordCount(), 4);
    EXPECT_EQ(Data->State(), db::TDataSetState::dsInsert);

    // Text typed into the new record's editor counts as touching it, and is kept.
    Grid->SetSelectedIndex(1);
    Grid->ShowEditor();
    ASSERT_TRUE(Grid->EditorMode());
    Grid->UserEditText("typed");
    Grid->MouseDown(TMouseButton::mbLeft, {}, x, Cell(1, 4).Bottom + 30);
    EXPECT_EQ(Data->DisplayRecordCount(), 5);
    Data->Cancel();
    Data->Last();
    EXPECT_EQ(Data->FieldByName("MA017")->AsString(), "typed");

    // An untouched insert elsewhere is dropped first.
    Data->Cancel();
    Data->SetRecNo(1);
    Data->Insert();
    Grid->MouseDown(TMouseButton::mbLeft, {}, x, Cell(1, 5).Bottom + 30);
    EXPECT_EQ(Data->DisplayRecordCount(), 5);
    EXPECT_EQ(Data->RecNo(), 5);
    EXPECT_TRUE(Data->FieldByName("checked")->AsString().empty());
}

TEST_F(FDBGridTest, ClicksThatDoNotAppend) {
    AddRows(2);
    Paint();
    const TRect last = Cell(1, 2);
    const auto rightEnd = Grid->CellRect(3, 0).Right;
    struct Case {
        const char* what;
        int x, y;
    } cases[] = {
        {"on a record", last.Left + 5, last.Top + 3},
        {"in the indicator column", 3, last.Bottom + 30},
        {"right of the columns", rightEnd + 5, last.Bottom + 30},
        {"on the last line of the client area", last.Left + 5, Grid->ClientHeight() - 1},
    };
    for (const Case& c : cases) {
        Grid->MouseDown(TMouseButton::mbLeft, {}, c.x, c.y);
        EXPECT_EQ(Data->DisplayRecordCount(), 2) << c.what;
        Data->Cancel();
    }
    // Nor when the text typed into the new record's editor is no amount: its error is shown
    // and the editor keeps the text.
    Data->Append();
    Grid->SetSelectedIndex(2);
    Grid->ShowEditor();
    Grid->UserEditText("abc");
    Grid->MouseDown(TMouseButton::mbLeft, {}, last.Left + 5, last.Bottom + 60);
    EXPECT_EQ(Data->DisplayRecordCount(), 3);
    EXPECT_EQ(Responder->Errors.size(), 1u);
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->EditorText(), "abc");
    Grid->CancelEditor();
    Data->Cancel();

    // Nor when the grid may not insert (as the job form sets it), or is read-only.
    Grid->SetKeyOptions({});
    Grid->MouseDown(TMouseButton::mbLeft, {}, last.Left + 5, last.Bottom + 30);
    Grid->SetKeyOptions({db::TwwDBGridKeyOption::dgAllowInsert});
    Grid->SetReadOnly(true);
    Grid->MouseDown(TMouseButton::mbLeft, {}, last.Left + 5, last.Bottom + 30);
    EXPECT_EQ(Data->DisplayRecordCount(), 2);
    EXPECT_EQ(Data->State(), db::TDataSetState::dsBrowse);
}

// The data grid keeps its own bars over the base grid's: vertical by default and shown as
// ScrollBars says, whether the cells fit or not, through the base class and by name alike.
TEST_F(FDBGridTest, TheDataGridKeepsItsOwnScrollBars) {
    TCustomGrid* base = Grid;
    EXPECT_EQ(base->ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_EQ(rtl::GetEnumProp(Grid, "ScrollBars"), "ssVertical");
    EXPECT_EQ(base->VertScrollBarWidth(), 16); // no rows at all
    EXPECT_EQ(base->HorzScrollBarHeight(), 0);
    base->SetScrollBars(TScrollStyle::ssHorizontal);
    EXPECT_TRUE(Grid->ShowHorzScrollBar());
    EXPECT_FALSE(Grid->ShowVertScrollBar());
    rtl::SetEnumProp(Grid, "ScrollBars", "ssNone");
    EXPECT_FALSE(Grid->ShowHorzScrollBar());
    EXPECT_EQ(base->GridWidth(), Grid->Width());
}

TEST_F(FDBGridTest, TheEmptyRowsKeepClearOfTheScrollBarBand) {
    AddRows(2);
    Grid->SetScrollBars(TScrollStyle::ssBoth);
    const QImage& img = Paint();
    const TRect last = Cell(1, 2);
    const int x = (last.Left + last.Right) / 2, band = Grid->Height() - 5;
    ASSERT_GT(Grid->HorzScrollBarHeight(), 5);
    EXPECT_NE(At(img, x, band), kPaleGreen);
    EXPECT_NE(At(img, x, band), kPaleYellow);
    EXPECT_NE(At(img, x, band - Grid->HorzScrollBarHeight()),
              ColorToRGB(TColor(uint32_t(Grid->Color()))));
    Grid->MouseDown(TMouseButton::mbLeft, {}, x, band);
    EXPECT_EQ(Data->State(), db::TDataSetState::dsBrowse);
}

TEST_F(FDBGridTest, ReadFromAFormResource) {
    ReadFormResource(Form, R"(object Form: TForm
  object gd07: TFDBGrid
    GrawGridInBlank = False
    GridColors.OddRecColor = clWhite
    CHNCurrencyFields._Enabled = True
    CHNCurrencyFields.CurrencyNames = 'TA0293031;TA0293031C1=3'
    CHNCurrencyFields.DigitalNumber = 14
    CHNCurrencyFields.CurrencyFont.Style = [fsBold]
  end
end
)",
                     "test");
    auto* grid = static_cast<TFDBGrid*>(Form->FindComponent("gd07"));
    ASSERT_NE(grid, nullptr);
    EXPECT_STREQ(grid->ClassName(), "TFDBGrid");
    EXPECT_FALSE(grid->GrawGridInBlank());
    EXPECT_EQ(grid->GridColors()->OddRecColor(), clWhite);
    EXPECT_EQ(grid->GridColors()->EvenRecColor(), kPaleGreen);
    EXPECT_TRUE(grid->CHNCurrencyFields()->Enabled());
    EXPECT_EQ(grid->CHNCurrencyFields()->DigitalNumber(), 14);
    // The font's own properties are read into it as they stand.
    EXPECT_TRUE(grid->CHNCurrencyFields()->CurrencyFont()->GetStyle().Contains(TFontStyle::fsBold));
    int d;
    EXPECT_TRUE(grid->CHNCurrencyFields()->FieldDecimals("TA0293031C1", d));
    EXPECT_EQ(d, 3);
}

} // namespace
