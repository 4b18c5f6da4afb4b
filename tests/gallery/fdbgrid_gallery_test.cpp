// The receivables grid of the write-off job as a person sees it: 13 columns, 30 documents,
// the tick column and the amounts; rendered offscreen, and taken from a real window under a
// display.
#include "components/FDBGrid.h"

#include "platform/db/wwClient.h"
#include "platform/db/wwDBComboBox.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

using namespace vcl;
using namespace components;

namespace {

// Builds a path under the directory named by ORVANE_RENDER_DIR, or under the system temp directory
// when that is unset. It creates the directory first, so the image save that follows can write
// into it.
QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Repacks the pixel's red, green and blue with RGB and drops alpha, so the result compares
// directly with the TColor values the expectations are written in.
TColor At(const QImage& img, int x, int y) {
    QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Every component is created with Form as owner, and only Form is deleted in the destructor. The
// combo is hidden because the grid uses it only through the MQ003 control-type entry. The rows
// parameter sets how many generated documents the dataset holds.
struct ReceivablesForm {
    explicit ReceivablesForm(int rows = 30) {
        Form = Create<TForm>(nullptr);
        Form->SetBounds(40, 40, 760, 520);
        Form->SetCaption("应收账款信息");
        Combo = Create<db::TwwDBComboBox>(Form);
        // This name must match the third part of the MQ003 control-type entry below, which ties
        // the column to this combo.
        Combo->SetName("cboMQ003G");
        Combo->SetParent(Form);
        Combo->SetVisible(false);
        // Each item is a display text and a stored code separated by a tab; the codes are the same
        // four that the rows put into MQ003.
        for (const char* line :
             {"销售发票\t61", "预开发票\t6A", "多角贸易结账单\t66", "其他应收单\t6B"})
            Combo->Items()->Add(line);

        Data = Create<db::TwwClientDataSet>(Form);
        // size goes to the field definition and is 0 for float fields. width becomes the display
        // width and title the column caption.
        struct Def {
            const char* name;
            db::TFieldType type;
            int size, width;
            const char* title;
        } defs[] = {
            {"checked", db::TFieldType::ftString, 1, 1, "坏账"},
            {"MA017", db::TFieldType::ftString, 30, 50, "坏账原因"},
            {"MQ003", db::TFieldType::ftString, 10, 14, "单据类型"},
            {"TA001", db::TFieldType::ftString, 10, 10, "单别"},
            {"TA002", db::TFieldType::ftString, 16, 16, "单号"},
            {"TA003", db::TFieldType::ftString, 10, 10, "单据日期"},
            {"TA020", db::TFieldType::ftString, 10, 10, "预计收款日"},
            {"TA009", db::TFieldType::ftString, 6, 6, "币种"},
            {"TA010058", db::TFieldType::ftFloat, 0, 10, "汇率"},
            {"TA0293031", db::TFieldType::ftFloat, 0, 10, "原币应收余额"},
            {"TA0293031C1", db::TFieldType::ftFloat, 0, 10, "本币应收余额"},
            {"TA0293031C2", db::TFieldType::ftFloat, 0, 10, "本次原币坏账金额"},
            {"TA0293031C3", db::TFieldType::ftFloat, 0, 10, "本次本币坏账金额"},
        };
        // Field definitions and control-type entries have to exist before CreateDataSet;
        // FieldByName is only used after it.
        for (const Def& d : defs)
            Data->FieldDefs().Add(d.name, d.type, d.size);
        // The rows store Y or N in this one-character field, and the entry names those two values
        // for the check box.
        Data->ControlType()->Add("checked;CheckBox;Y;N");
        Data->ControlType()->Add("MQ003;CustomEdit;cboMQ003G");
        Data->CreateDataSet();
        for (const Def& d : defs) {
            db::TField* f = Data->FieldByName(d.name);
            f->SetDisplayLabel(d.title);
            f->SetDisplayWidth(d.width);
            // The rate field gets seven decimals and the other float fields get thousands
            // separators and two decimals, so a rate of 7.1234 shows as 7.1234000.
            if (d.type == db::TFieldType::ftFloat)
                static_cast<db::TFloatField*>(f)->SetDisplayFormat(
                    std::string(d.name) == "TA010058" ? "#0.0000000" : "#,##0.00");
        }
        const char* reasons[] = {
            "客户破产清算，无法收回", "账龄超过三年", "诉讼败诉", " ", "客户失联", "经协商核销"};
        const char* kinds[] = {"61", "6A", "66", "6B"};
        const char* types[] = {"6101", "6A01", "6602", "6B01"};
        // Row values cycle with i. For example, i = 3 is a USD row, because 3 % 5 == 3, with rate
        // 7.1234 and amount 1234.5 + 3 * 9876.25 + 0 = 30863.25. Its local balance is 30863.25 *
        // 7.1234.
        for (int i = 0; i < rows; ++i) {
            Data->Append();
            const bool usd = i % 5 == 3;
            const double rate = usd ? 7.1234 : 1.0;
            const double amount = 1234.5 + i * 9876.25 + (i % 3) * 0.3;
            char number[32], date[16], due[16];
            std::snprintf(number, sizeof number, "2024%02d%05d", 1 + i % 12, 101 + i);
            std::snprintf(date, sizeof date, "2024/%02d/%02d", 1 + i % 12, 1 + (i * 7) % 28);
            std::snprintf(due, sizeof due, "2024/%02d/%02d", 1 + (i + 2) % 12, 1 + (i * 5) % 28);
            // Rows with i % 4 == 2 (2, 6, 10, …) are left unticked. Reasons cycle through six
            // texts, and one of them is a single space.
            Data->FieldByName("checked")->SetAsString(i % 4 == 2 ? "N" : "Y");
            Data->FieldByName("MA017")->SetAsString(reasons[i % 6]);
            Data->FieldByName("MQ003")->SetAsString(kinds[i % 4]);
            Data->FieldByName("TA001")->SetAsString(types[i % 4]);
            Data->FieldByName("TA002")->SetAsString(number);
            Data->FieldByName("TA003")->SetAsString(date);
            Data->FieldByName("TA020")->SetAsString(due);
            Data->FieldByName("TA009")->SetAsString(usd ? "USD" : "RMB");
            Data->FieldByName("TA010058")->SetAsFloat(rate);
            Data->FieldByName("TA0293031")->SetAsFloat(amount);
            Data->FieldByName("TA0293031C1")->SetAsFloat(amount * rate);
            Data->FieldByName("TA0293031C2")->SetAsFloat(amount);
            Data->FieldByName("TA0293031C3")->SetAsFloat(amount * rate);
            Data->Post();
        }
        // Moves back to the first record, so the grid opens with record 1 current; the offscreen
        // test expects that row in light blue.
        Data->First();
        // Fields 3 through 12 (TA001 through the last amount) become read-only, while the tick,
        // reason and document type stay editable. The offscreen test checks the document number's
        // grey ink against this.
        for (int i = 3; i < 13; ++i)
            Data->Fields(i)->SetReadOnly(true);

        Source = Create<db::TDataSource>(Form);
        Source->SetDataSet(Data);
        Grid = Create<TFDBGrid>(Form);
        Grid->SetName("gd07");
        Grid->SetParent(Form);
        // The grid fills the form's client area; the ledger part of the offscreen test later
        // widens it.
        Grid->SetBounds(0, 0, Form->ClientWidth(), Form->ClientHeight());
        Grid->SetFixedCols(0);
        Grid->SetTitleColor(clBtnFace);
        Grid->TitleFont()->SetName("宋体");
        Grid->TitleFont()->SetHeight(-13);
        Grid->SetTitleButtons(false);
        Grid->SetShowHorzScrollBar(true);
        Grid->SetDataSource(Source);
        // The tick column as wide as its title, as the form's column settings make it.
        Grid->SetColumnWidth(0, 32);
    }
    ~ReceivablesForm() { delete Form; }
    TForm* Form;
    db::TwwDBComboBox* Combo;
    db::TwwClientDataSet* Data;
    db::TDataSource* Source;
    TFDBGrid* Grid;
};

TEST(FDBGridGallery, TheReceivablesGridRenderedOffscreen) {
    ReceivablesForm f;
    const QImage& img = f.Grid->PaintImage();
    ASSERT_TRUE(img.save(RenderPath("fdbgrid-receivables.png")));
    // The first record is the current one; the next ones alternate green and yellow.
    const TRect reason2 = f.Grid->CellRect(2, 2), reason3 = f.Grid->CellRect(2, 3);
    // Data rows after the current one alternate, with row 2 green and row 3 yellow. Each colour is
    // sampled 3 pixels inside the cell's right edge, clear of the text.
    EXPECT_EQ(At(img, reason2.Right - 3, reason2.Top + 2), RGB(206, 249, 231));
    EXPECT_EQ(At(img, reason3.Right - 3, reason3.Top + 2), RGB(251, 255, 236));
    const TRect first = f.Grid->CellRect(2, 1);
    EXPECT_EQ(At(img, first.Right - 3, first.Top + 2), RGB(183, 220, 242));
    // Read-only fields (the document number) in grey text, editable ones (the reason) black.
    auto ink = [&](const TRect& r, int below) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (qGray(img.pixel(x, y)) < below) ++n;
        return n;
    };
    const TRect number = f.Grid->CellRect(5, 2);
    // The number cell has no pixel darker than 80 but more than ten below 170, so its text is
    // grey. The editable reason cell has dark pixels.
    EXPECT_EQ(ink(number, 80), 0);
    EXPECT_GT(ink(number, 170), 10);
    EXPECT_GT(ink(reason2, 80), 10);

    // The same grid with the write-off amounts drawn ledger-style.
    TCurrencyStyle* style = f.Grid->CHNCurrencyFields();
    // Ledger drawing applies only to the two fields named here, separated by a semicolon, each
    // with 12 digit places.
    style->SetCurrencyNames("TA0293031C2;TA0293031C3");
    style->SetFixColWidth(false);
    style->SetDigitalNumber(12);
    style->SetEnabled(true);
    // Columns 11 and 12 get 12 * 11 = 132 pixels each, sized for the 12 digit places.
    f.Grid->SetColumnWidth(11, 12 * 11);
    f.Grid->SetColumnWidth(12, 12 * 11);
    // At 1500 pixels wide, every column, including the two widened ones, fits in the saved
    // picture.
    f.Grid->SetBounds(0, 0, 1500, 300); // all 13 columns
    ASSERT_TRUE(f.Grid->PaintImage().save(RenderPath("fdbgrid-receivables-ledger.png")));
}

TEST(FDBGridGallery, ScreenShotOfARealWindow) {
    // A window grab needs a real platform, so the test is skipped under the offscreen one.
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no display";
    ReceivablesForm f;
    f.Form->Show();
    QWidget* w = qt::WidgetOf(*f.Form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Waits past exposure so the first paint has finished before the screen is grabbed.
    QTest::qWait(200);
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(RenderPath("fdbgrid-screen.png")));
    // The grid on the screen shows the current record in light blue.
    QImage shot = w->grab().toImage();
    const TRect first = f.Grid->CellRect(2, 1);
    // CellRect is in grid coordinates, so the point is mapped into the form widget's coordinates
    // before the grab is sampled.
    const QPoint p = qt::WidgetOf(*f.Grid)->mapTo(w, QPoint(first.Right - 3, first.Top + 2));
    EXPECT_EQ(At(shot, p.x(), p.y()), RGB(183, 220, 242));
}

TEST(FDBGridGallery, AClickBelowTheRecordsInTheWindowAppends) {
    ReceivablesForm f(5);
    f.Form->Show();
    QWidget* grid = qt::WidgetOf(*f.Grid);
    ASSERT_NE(grid, nullptr);
    // Lets pending show and layout events run before CellRect is read and the click is sent.
    QApplication::processEvents();
    const TRect last = f.Grid->CellRect(5, 5);
    // Clicks 40 pixels below the fifth record's cell, inside the grid but under the last row. The
    // grid appends a record: six records, insert state, and column index 4 selected.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(last.Left + 10, last.Bottom + 40));
    EXPECT_EQ(f.Data->DisplayRecordCount(), 6);
    EXPECT_EQ(f.Data->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(f.Grid->SelectedIndex(), 4);
    QApplication::processEvents();
    EXPECT_TRUE(qt::WidgetOf(*f.Form)->grab().save(RenderPath("fdbgrid-appended.png")));
}

} // namespace
