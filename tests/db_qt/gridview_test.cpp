// The data grid's view in a QApplication offscreen: the widget shows the model's picture,
// clicks and keys move the dataset, the line edit and the combo box lie over the current cell
// and what is typed there reaches the field. Renders go to $ORVANE_RENDER_DIR.
#include "platform/db/qt/QtDBGridView.h"
#include "platform/db/wwClient.h"
#include "platform/db/wwDBComboBox.h"
#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtViews.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "tests/support/GuiEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

#include <memory>
#include <optional>
#include <string>

using namespace db;
using namespace vcl;

namespace {

// The QApplication named test_db_qt is registered during static initialization, before any test
// makes widgets; the pointer itself is never used.
[[maybe_unused]] auto* const gGui = testing_support::AddGuiEnvironment<QApplication>("test_db_qt");

// Falls back to the system temp directory when ORVANE_RENDER_DIR is unset, and creates the
// directory so that save() can write there.
QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Each test gets a fresh form holding a hidden mapped combo box, an eight-record dataset and a
// grid over it, already shown, with the grid's Qt widget in Widget.
struct GridViewTest : ::testing::Test {
    void SetUp() override {
        vcl::qt::InstallQtViews();
        db::qt::RegisterDBGridViews();
        SetViewsEnabled(true);
        // After the views: installing them installs the Qt dialogs.
        Dialogs.emplace();
        Responder = Dialogs->R;
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 720, 300);
        Form->SetCaption("应收账款信息");
        // Named cboMQ003G so that the dataset's ControlType entry for MQ003 can name it as the
        // grid's custom editor; each item is a name, a tab, then a code.
        Combo = new TwwDBComboBox(Form);
        Combo->SetName("cboMQ003G");
        Combo->SetParent(Form);
        Combo->SetVisible(false);
        for (const char* line :
             {"销售发票\t61", "预开发票\t6A", "多角贸易结账单\t66", "其他应收单\t6B"})
            Combo->Items()->Add(line);
        Ds = new TwwClientDataSet(Form);
        auto& d = Ds->FieldDefs();
        d.Add("checked", TFieldType::ftString, 1);
        d.Add("MA017", TFieldType::ftString, 30);
        d.Add("MQ003", TFieldType::ftString, 10);
        d.Add("TA002", TFieldType::ftString, 16);
        d.Add("TA0293031", TFieldType::ftFloat);
        // Each ControlType line is field;kind;arguments: checked is drawn as a check box with the
        // values Y and N, and MQ003 edits through the combo named cboMQ003G.
        Ds->ControlType()->Add("checked;CheckBox;Y;N");
        Ds->ControlType()->Add("MQ003;CustomEdit;cboMQ003G");
        Ds->CreateDataSet();
        Ds->FieldByName("checked")->SetDisplayLabel("坏账");
        Ds->FieldByName("checked")->SetDisplayWidth(4);
        Ds->FieldByName("MA017")->SetDisplayLabel("坏账原因");
        Ds->FieldByName("MA017")->SetDisplayWidth(24);
        Ds->FieldByName("MQ003")->SetDisplayLabel("单据类型");
        Ds->FieldByName("MQ003")->SetDisplayWidth(14);
        Ds->FieldByName("TA002")->SetDisplayLabel("单号");
        Ds->FieldByName("TA0293031")->SetDisplayLabel("原币应收余额");
        static_cast<TFloatField*>(Ds->FieldByName("TA0293031"))->SetDisplayFormat("#,##0.00");
        const char* codes[] = {"61", "6A", "66", "6B", "ZZ"};
        for (int i = 0; i < 8; ++i) {
            Ds->Append();
            // i % 3 == 0 gives N, so records 1, 4 and 7 start out unchecked; the click test relies
            // on record 1 being N.
            Ds->FieldByName("checked")->SetAsString(i % 3 ? "Y" : "N");
            Ds->FieldByName("MA017")->SetAsString(" ");
            // The codes cycle by i % 5: record 1 gets 61, record 4 gets 6B and record 5 gets ZZ,
            // which matches no combo item.
            Ds->FieldByName("MQ003")->SetAsString(codes[i % 5]);
            Ds->FieldByName("TA002")->SetAsString("2026031500" + std::to_string(i + 1));
            Ds->FieldByName("TA0293031")->SetAsFloat(1234.5 * (i + 1));
            Ds->Post();
        }
        Ds->First();
        Source = new TDataSource(Form);
        Source->SetDataSet(Ds);
        Grid = new TwwDBGrid(Form);
        Grid->SetName("gd07");
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 700, 280);
        Grid->SetColor(int(uint32_t(clWindow)));
        Grid->SetDataSource(Source);
        Form->Show();
        Widget = vcl::qt::WidgetOf(*Grid);
        // Lets the shown form lay out and paint before a test grabs the widget or clicks it.
        QApplication::processEvents();
    }
    // The form is deleted while the views are still enabled, and the scripted dialogs go last, the
    // reverse of SetUp.
    void TearDown() override {
        delete Form;
        SetViewsEnabled(false);
        Dialogs.reset();
    }
    // Finds the column that shows the field and returns the middle of that column's cell in the
    // given grid row. An unknown field gives the null point (0,0).
    QPoint Middle(const char* field, int row) {
        for (int i = 0; i < Grid->ColumnCount(); ++i)
            if (Grid->Columns(i).Field->FieldName() == field) {
                // ColOfColumn turns the column index into the grid's column index before CellRect
                // is called.
                TRect r = Grid->CellRect(Grid->ColOfColumn(i), row);
                return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
            }
        return {};
    }
    // Both editors are looked up among the grid widget's children, so each returns the first such
    // child the view has made, or null before one exists.
    QLineEdit* Edit() const { return Widget->findChild<QLineEdit*>(); }
    QComboBox* ComboWidget() const { return Widget->findChild<QComboBox*>(); }

    // Optional so that it can be emplaced after the views have installed the Qt dialogs and reset
    // once the form is gone.
    std::optional<testing_support::ScriptedDialogs> Dialogs;
    TScriptedResponder* Responder = nullptr;
    TForm* Form = nullptr;
    TwwDBComboBox* Combo = nullptr;
    TwwClientDataSet* Ds = nullptr;
    TDataSource* Source = nullptr;
    TwwDBGrid* Grid = nullptr;
    QWidget* Widget = nullptr;
};

TEST_F(GridViewTest, ShowsTheModelAndEditsThroughIt) {
    ASSERT_TRUE(Widget);
    EXPECT_EQ(Widget->geometry(), QRect(8, 8, 700, 280));
    QWidget* window = vcl::qt::WidgetOf(*Form);
    window->grab().save(RenderPath("wwgrid.png"));
    const QImage shot = Widget->grab().toImage();
    // The right strip, ScrollBarSize wide, belongs to the Qt scroll bar and not to the model's
    // picture, so only the rest is compared.
    const QRect cells(0, 0, 700 - TwwDBGrid::ScrollBarSize, 280); // the vertical bar is on
    // Both images are converted to RGB32 so that a difference in pixel format alone cannot fail
    // the comparison.
    EXPECT_TRUE(shot.copy(cells).convertToFormat(QImage::Format_RGB32) ==
                Grid->PaintImage().copy(cells).convertToFormat(QImage::Format_RGB32));

    // A click moves the dataset; a click on a check box ticks it.
    QTest::mouseClick(Widget, Qt::LeftButton, {}, Middle("MA017", 3));
    EXPECT_EQ(Ds->RecNo(), 3);
    QTest::mouseClick(Widget, Qt::LeftButton, {}, Middle("checked", 1));
    EXPECT_EQ(Ds->RecNo(), 1);
    // Record 1 started as N, so a single click both moves to it and turns it to Y.
    EXPECT_EQ(Ds->FieldByName("checked")->AsString(), "Y");

    // F2 lays the line edit over the cell; typing there reaches the field on Enter.
    QTest::mouseClick(Widget, Qt::LeftButton, {}, Middle("MA017", 2));
    QTest::keyClick(Widget, Qt::Key_F2);
    // The editor is shown through the event loop, so pending events are processed before its
    // visibility is checked.
    QApplication::processEvents();
    ASSERT_TRUE(Edit()->isVisible());
    const TRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
    EXPECT_TRUE(
        Edit()->geometry().intersects(QRect(cell.Left, cell.Top, cell.Width(), cell.Height())));
    // selectAll makes the typed text replace the cell's single space rather than being added to
    // it.
    Edit()->selectAll();
    QTest::keyClicks(Edit(), "bankrupt");
    EXPECT_EQ(Grid->EditorText(), "bankrupt");
    window->grab().save(RenderPath("wwgrid-editing.png"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_FALSE(Edit()->isVisible());
    EXPECT_EQ(Ds->FieldByName("MA017")->AsString(), "bankrupt");
    // Down moves from record 2 to record 3, and since Return already posted the edit, the dataset
    // is back in browse.
    QTest::keyClick(Widget, Qt::Key_Down);
    EXPECT_EQ(Ds->RecNo(), 3);
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);

    // The mapped column edits in a combo box of names; choosing one writes its code.
    QTest::mouseClick(Widget, Qt::LeftButton, {}, Middle("MQ003", 1));
    QTest::keyClick(Widget, Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(ComboWidget()->isVisible());
    EXPECT_EQ(ComboWidget()->currentText(), QString("销售发票"));
    window->grab().save(RenderPath("wwgrid-combo.png"));
    // Index 3 is 其他应收单, whose code is 6B. activated is emitted by hand because setCurrentIndex
    // emits only currentIndexChanged.
    ComboWidget()->setCurrentIndex(3);
    emit ComboWidget()->activated(3);
    EXPECT_EQ(Ds->FieldByName("MQ003")->AsString(), "6B");
    EXPECT_FALSE(ComboWidget()->isVisible());
    // Nothing reached the scripted dialogs as an error during the grid edits.
    EXPECT_TRUE(Responder->Errors.empty());

    // The combo box on the form lists the names and shows the field's; a choice writes a code.
    Combo->SetDataSource(Source);
    Combo->SetDataField("MQ003");
    Combo->SetVisible(true);
    // Record 1 now holds 6B, written by the grid's combo, so the form's combo shows the fourth
    // name.
    Ds->First();
    auto* own = static_cast<QComboBox*>(vcl::qt::WidgetOf(*Combo));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->itemText(0), QString("销售发票"));
    EXPECT_EQ(own->currentText(), QString("其他应收单"));
    // Index 1 writes 6A and leaves the record in edit; Post stores it before the combo is hidden.
    emit own->activated(1);
    EXPECT_EQ(Ds->FieldByName("MQ003")->AsString(), "6A");
    Ds->Post();
    Combo->SetVisible(false);

    // The wheel moves three records a notch, sideways a column.
    Ds->First();
    // One wheel notch is a delta of 120, and a negative value scrolls down or to the right.
    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget, &e);
    };
    wheel(QPoint(0, -120));
    // From record 1, one notch down moves three records, to record 4.
    EXPECT_EQ(Ds->RecNo(), 4);
    wheel(QPoint(-120, 0));
    // One notch sideways puts the first scrollable column one past the fixed columns.
    EXPECT_EQ(Grid->LeftCol(), Grid->FixedColCount() + 1);

    // The horizontal bar lies below the rows and scrolls the columns.
    const int rows = Grid->DataRowCount();
    Grid->SetShowHorzScrollBar(true);
    QApplication::processEvents();
    QScrollBar* bar = nullptr;
    QScrollBar* vbar = nullptr;
    for (auto* b : Widget->findChildren<QScrollBar*>())
        (b->orientation() == Qt::Horizontal ? bar : vbar) = b;
    ASSERT_TRUE(bar && bar->isVisible());
    // Both bars are 16 wide. The horizontal one runs along the bottom of the 700 by 280 widget and
    // stops where the vertical bar begins.
    EXPECT_EQ(bar->geometry(), QRect(0, 280 - 16, 700 - 16, 16));
    EXPECT_LE(Grid->DataRowCount(), rows);
    EXPECT_LE(Grid->CellRect(1, Grid->TitleRowCount() + Grid->DataRowCount() - 1).Bottom, 280 - 16);
    // The horizontal bar's value is LeftCol, so setting it to FixedColCount scrolls back to the
    // first scrollable column.
    EXPECT_EQ(bar->value(), Grid->LeftCol());
    bar->setValue(Grid->FixedColCount());
    EXPECT_EQ(Grid->LeftCol(), Grid->FixedColCount());
    // The vertical bar, on by default, follows the records and moves them.
    ASSERT_TRUE(vbar && vbar->isVisible());
    EXPECT_EQ(vbar->geometry(), QRect(700 - 16, 0, 16, 280 - 16));
    // Eight records give the range 0 to 7, with the value RecNo minus 1, so a value of 6 moves to
    // record 7.
    EXPECT_EQ(vbar->maximum(), 7);
    EXPECT_EQ(vbar->value(), Ds->RecNo() - 1);
    vbar->setValue(6);
    EXPECT_EQ(Ds->RecNo(), 7);
    window->grab().save(RenderPath("wwgrid-scrollbar.png"));
}

} // namespace
