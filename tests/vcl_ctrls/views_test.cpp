// The views of the control modules, in a QApplication offscreen: model state shown, input
// routed back through the model.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtViews.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Each test gets a fresh 400 by 300 form with the Qt views on; TearDown deletes it before turning
// the views off, and the ASSERT in SetUp stops the test when no QApplication exists.
struct ViewsTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
        qt::InstallQtViews();
        SetViewsEnabled(true);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        delete Form;
        SetViewsEnabled(false);
    }
    // Places a new control, owned and parented by the form, at the given top.
    template <class C> C* Make(int top) {
        auto* c = new C(Form);
        c->SetParent(Form);
        c->SetTop(top);
        return c;
    }
    // Null when the control's widget is not a W, so the tests assert the result.
    template <class W> W* Widget(TControl* c) { return qobject_cast<W*>(qt::WidgetOf(*c)); }
    // Shows the form as the active window, so that keys and the focus work on a real screen
    // (under xvfb) as offscreen.
    void ShowActive() {
        // Waits for the window to become active; a failure is reported but the test goes on.
        Form->Show();
        QWidget* window = qt::WidgetOf(*Form);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    TForm* Form = nullptr;
};

TEST_F(ViewsTest, MaskedEditTypesThroughTheModel) {
    auto* edit = Make<TMaskEdit>(0);
    // Each 9 takes a digit and the slashes are literals; empty positions show as the blank
    // character after the last semicolon.
    edit->SetEditMask("9999/99/99;1;_");
    auto* other = Make<TEdit>(30);
    Form->Show();
    auto* line = Widget<QLineEdit>(edit);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "____/__/__");
    // Focus is set on both sides so the model and the widget agree on the focused control.
    edit->SetFocus();
    line->setFocus();
    line->setCursorPosition(0);
    // The letter is refused and the slash stepped over: 2004 fills positions 0 to 3 and 05 fills 5
    // and 6, leaving position 8 as the first blank after "2004/05/".
    QTest::keyClicks(line, "2004x05");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->EditText(), "2004/05/__");
    EXPECT_EQ(line->text(), "2004/05/__");
    EXPECT_EQ(line->selectionStart(), 8); // the overwrite cursor on the next position
    (void)other;
}

TEST_F(ViewsTest, ComboAndRadioShowTheModelAndReportChoices) {
    auto* combo = Make<TComboBox>(0);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->Items()->SetCommaText("一,二,三");
    combo->SetItemIndex(1);
    auto* a = Make<TRadioButton>(30);
    auto* b = Make<TRadioButton>(50);
    a->SetChecked(true);
    Form->Show();
    auto* qc = Widget<QComboBox>(combo);
    ASSERT_TRUE(qc);
    // A drop-down list has no edit, so the Qt combo is not editable.
    EXPECT_FALSE(qc->isEditable());
    EXPECT_EQ(qc->count(), 3);
    EXPECT_EQ(qc->currentText(), "二");
    // Emitting activated, as the widget does on a user choice, sets the model's index.
    emit qc->activated(2);
    EXPECT_EQ(combo->ItemIndex(), 2);
    // An item added to the model appears in the widget.
    combo->Items()->Add("四");
    EXPECT_EQ(qc->count(), 4);

    auto* qb = Widget<QRadioButton>(b);
    ASSERT_TRUE(qb);
    EXPECT_TRUE(Widget<QRadioButton>(a)->isChecked());
    // A click on b's widget checks b in the model, which unchecks a both in the model and in a's
    // widget.
    qb->click();
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(Widget<QRadioButton>(a)->isChecked());
}

TEST_F(ViewsTest, MemoAndListView) {
    auto* memo = Make<TMemo>(0);
    memo->Lines()->SetText("one\r\ntwo");
    auto* list = Make<TListView>(100);
    list->SetViewStyle(TViewStyle::vsReport);
    list->SetCheckboxes(true);
    list->Columns()->Add()->SetCaption("Code");
    list->Columns()->Add()->SetCaption("Name");
    TListItem* item = list->Items()->Add();
    item->SetCaption("A1");
    item->SubItems()->Add("Alpha");
    Form->Show();

    auto* qm = Widget<QPlainTextEdit>(memo);
    ASSERT_TRUE(qm);
    // The widget shows the model's CRLF breaks as plain newlines, and text set in the widget comes
    // back with CRLF.
    EXPECT_EQ(qm->toPlainText(), "one\ntwo");
    qm->setPlainText("x\ny");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Text(), "x\r\ny");
    // Before a key reaches the model, the model learns where the caret is.
    QTextCursor cursor = qm->textCursor();
    cursor.setPosition(3);
    qm->setTextCursor(cursor);
    // Shift types nothing but is still a key, so it is enough to carry the caret to the model.
    QTest::keyClick(qm, Qt::Key_Shift);
    EXPECT_EQ(memo->CaretPos(), (TPoint{1, 1}));

    auto* tree = Widget<QTreeWidget>(list);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->columnCount(), 2);
    // Sub-item 0 goes to column 1, after the caption.
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "Alpha");
    // Checking in the widget sets the model item's Checked.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(item->Checked());
    item->SetSelected(true);
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(0, {}));
    // A press beside the items goes to the model, which drops the selection.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(5, tree->viewport()->height() - 3));
    EXPECT_FALSE(item->Selected());
    EXPECT_FALSE(tree->selectionModel()->isRowSelected(0, {}));
}

// Pixels of color within the rectangle of the widget's picture.
int CountIn(const QImage& image, const QRect& r, QRgb color) {
    int n = 0;
    // Bounds are inclusive, as QRect's bottom and right are; points outside the image are skipped
    // and alpha is ignored.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n +=
                image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

// Fills a bitmap of the list's image size with one colour and adds it with no mask.
void AddSquare(TImageList* list, TColor color) {
    TBitmap b;
    b.SetSize(list->Width(), list->Height());
    b.Canvas()->Brush()->SetColor(color);
    b.Canvas()->FillRect(Rect(0, 0, list->Width(), list->Height()));
    list->Add(&b, nullptr);
}

TEST_F(ViewsTest, ListViewShowsItemImagesSmallOrLargeAndFollowsTheLists) {
    auto* small = new TImageList(Form);
    auto* large = new TImageList(Form);
    // Only the large list is sized; the small one keeps its default, which the 16 by 16 count
    // below relies on.
    large->SetSize(24, 24);
    AddSquare(large, clBlue);
    auto* list = Make<TListView>(0);
    list->SetBounds(0, 0, 300, 200);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetCaption("Name");
    list->Columns()->Add()->SetCaption("Date");
    for (const char* c : {"with", "without"})
        list->Items()->Add()->SetCaption(c);
    // Only the first item has an image index; the second keeps its default.
    list->Items()->Item(0)->SetImageIndex(0);
    list->SetSmallImages(small);
    list->SetLargeImages(large);
    Form->Show();
    auto* tree = Widget<QTreeWidget>(list);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull()); // the small list is still empty

    AddSquare(small, clRed); // the list tells the view
    QRect row0 = tree->visualItemRect(tree->topLevelItem(0));
    QRect row1 = tree->visualItemRect(tree->topLevelItem(1));
    QImage shot = tree->viewport()->grab().toImage();
    // The whole red square is drawn in row 0 and none of it in row 1.
    EXPECT_EQ(CountIn(shot, row0, qRgb(255, 0, 0)), 16 * 16);
    EXPECT_EQ(CountIn(shot, row1, qRgb(255, 0, 0)), 0);

    // Icon style draws from the large list: the full 24 by 24 blue square, and no red anywhere.
    list->SetViewStyle(TViewStyle::vsIcon);
    row0 = tree->visualItemRect(tree->topLevelItem(0));
    shot = tree->viewport()->grab().toImage();
    EXPECT_EQ(CountIn(shot, row0, qRgb(0, 0, 255)), 24 * 24);
    EXPECT_EQ(CountIn(shot, shot.rect(), qRgb(255, 0, 0)), 0);

    // Freeing the large list clears the icons it supplied.
    large->Free();
    EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull());
}

} // namespace

TEST_F(ViewsTest, SpinEditArrowsAndKeysStepTheModel) {
    auto* spin = Make<TSpinEdit>(0);
    // Range 0 to 10, starting at 9.
    spin->SetMinValue(0);
    spin->SetMaxValue(10);
    spin->SetValue(9);
    auto* combo = Make<TComboBox>(40);
    // Records each key the combo's OnKeyPress sees and zeroes x, which keeps it out of the text.
    struct Typed : TObject {
        std::string Keys;
        void KeyPress(TObject*, char32_t& k) {
            Keys += char(k);
            if (k == U'x') k = 0;
        }
    } typed;
    Form->Show();
    auto* line = Widget<QLineEdit>(spin);
    ASSERT_TRUE(line);
    auto buttons = line->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The two buttons are told apart by arrow type, not by their order.
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
    // The arrow buttons never take focus.
    EXPECT_EQ(up->focusPolicy(), Qt::NoFocus);
    up->click();
    up->click(); // held at the maximum
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(line->text(), "10");
    down->click();
    EXPECT_EQ(line->text(), "9");
    // Typing goes through the model, which refuses letters.
    spin->SetFocus();
    line->setFocus();
    // Selecting all first makes 7 replace the whole text.
    line->selectAll();
    QTest::keyClicks(line, "7x");
    EXPECT_EQ(spin->Text(), "7");
    // Up steps from the typed 7 to 8.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), "8");

    // The editable combo's inner edit sends its keys through the model too.
    combo->SetOnKeyPress(rtl::MethodOf<&Typed::KeyPress>(&typed));
    auto* qc = Widget<QComboBox>(combo);
    ASSERT_TRUE(qc && qc->lineEdit());
    combo->SetFocus();
    qc->lineEdit()->setFocus();
    QTest::keyClicks(qc->lineEdit(), "axb");
    EXPECT_EQ(typed.Keys, "axb");
    // The handler saw all three keys, but the zeroed x never reached the text.
    EXPECT_EQ(combo->Text(), "ab");
}

// Arrows move the choice among the radio buttons of one page, checking the one reached, and
// never reach the page control; Ctrl+Tab on the focused page control turns its pages.
TEST_F(ViewsTest, ArrowsMoveAmongRadioButtonsAndCtrlTabTurnsPages) {
    auto* pages = Make<TPageControl>(0);
    pages->SetTabStop(true);
    TTabSheet* sheet[2];
    for (TTabSheet*& s : sheet) {
        s = new TTabSheet(Form);
        s->SetCaption("Page");
        s->SetPageControl(pages);
    }
    pages->SetActivePageIndex(0);
    TRadioButton* radio[3];
    for (int i = 0; i < 3; ++i) {
        radio[i] = new TRadioButton(Form);
        radio[i]->SetParent(sheet[0]);
        radio[i]->SetBounds(10, 10 + 25 * i, 120, 20);
        radio[i]->SetCaption("Choice");
    }
    radio[1]->SetEnabled(false); // skipped, as Windows skips it
    radio[0]->SetChecked(true);
    ShowActive();
    radio[0]->SetFocus();
    QCoreApplication::processEvents();

    struct Step {
        Qt::Key Key;
        int Checked;
    };
    // From 0, Right skips disabled 1 to reach 2; Right from 2 wraps to 0; Left from 0 wraps to 2;
    // Up and Down move the same way.
    const Step steps[] = {{Qt::Key_Right, 2},
                          {Qt::Key_Right, 0},
                          {Qt::Key_Left, 2},
                          {Qt::Key_Up, 0},
                          {Qt::Key_Down, 2}};
    for (const Step& s : steps) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // Each key goes to whichever widget holds focus, so focus must follow the checked button
        // for the next step to work.
        QTest::keyClick(focused, s.Key);
        QCoreApplication::processEvents();
        // Focus and check move together, exactly one button is checked, and the page never turns.
        EXPECT_EQ(Form->ActiveControl(), radio[s.Checked]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radio[i]->Checked(), i == s.Checked) << i;
        EXPECT_EQ(pages->ActivePageIndex(), 0);
    }

    pages->SetFocus();
    QCoreApplication::processEvents();
    // Ctrl+Tab turns to the next page and Ctrl+Shift+Tab back; Qt reports the latter as Backtab.
    QTest::keyClick(qt::WidgetOf(*pages), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    QTest::keyClick(qt::WidgetOf(*pages), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
}

// A window resized on screen reaches the model: the client size, OnResize and the layout.
TEST_F(ViewsTest, ResizingTheWindowLaysOutTheForm) {
    auto* top = Make<TPanel>(0);
    top->SetAlign(TAlign::alTop);
    top->SetHeight(30);
    top->SetCaption("alTop");
    auto* status = Make<TStatusBar>(0); // aligned to the bottom by default
    status->SetHeight(19);
    status->SetSimplePanel(true);
    status->SetSimpleText("alBottom");
    auto* memo = Make<TPanel>(40);
    memo->SetAlign(TAlign::alClient);
    memo->SetCaption("alClient");
    Form->SetClientSize(300, 200);
    auto* ok = new TButton(Form);
    ok->SetParent(memo);
    ok->SetCaption("akRight+akBottom");
    // In the 300 by 151 client panel this leaves 10 pixels right of the button and 11 below it,
    // the margins the anchors keep.
    ok->SetBounds(300 - 130, 150 - 35, 120, 25); // the client panel is 300 x 151
    ok->SetAnchors({TAnchorKind::akRight, TAnchorKind::akBottom});
    ShowActive();
    QWidget* window = qt::WidgetOf(*Form);
    EXPECT_EQ(window->size(), QSize(300, 200)); // Qt's size is the client area
    // The frame adds 8 to the 300 client width.
    EXPECT_EQ(Form->Width(), 308);
    // 151 is what is left between the top panel and the status bar.
    EXPECT_EQ(memo->Height(), 200 - 30 - 19);
    const QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR");
    // Renders are saved only when the directory variable is set.
    if (!dir.isEmpty()) window->grab().save(dir + "/layout-small.png");

    // A resize on the Qt side drives the model's client size and realigns the children.
    window->resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->ClientWidth(), 500);
    EXPECT_EQ(Form->ClientHeight(), 350);
    EXPECT_EQ(status->Top(), 350 - 19);
    EXPECT_EQ(status->Width(), 500);
    EXPECT_EQ(qt::WidgetOf(*status)->geometry(), QRect(0, 331, 500, 19));
    // The client panel now spans 350 - 30 - 19 = 301 rows.
    EXPECT_EQ(qt::WidgetOf(*memo)->geometry(), QRect(0, 30, 500, 301));
    // Anchored right and bottom, the button keeps its margins: x = 500 - 10 - 120 = 370, y = 301 -
    // 11 - 25 = 265.
    EXPECT_EQ(qt::WidgetOf(*ok)->geometry(), QRect(500 - 130, 301 - 11 - 25, 120, 25));
    if (!dir.isEmpty()) window->grab().save(dir + "/layout-large.png");
}

// Entered with Tab, a masked edit shows its template with the cursor on the first position to
// fill; once left, nothing of the cursor or a selection stays drawn.
TEST_F(ViewsTest, MaskedEditShowsItsTemplateAndCursorOnlyWhileFocused) {
    auto* before = Make<TEdit>(0);
    before->SetTabStop(true);
    auto* edit = Make<TMaskEdit>(30);
    edit->SetTabStop(true);
    // The blank character here is a space, so the empty template shows spaces.
    edit->SetEditMask("!9999/99/99;1; ");
    auto* after = Make<TEdit>(60);
    after->SetTabStop(true);
    ShowActive();
    before->SetFocus();
    QCoreApplication::processEvents();
    auto* line = Widget<QLineEdit>(edit);
    ASSERT_TRUE(line);

    // Tab from the first edit moves focus in tab order to the masked edit.
    QTest::keyClick(qt::WidgetOf(*before), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form->ActiveControl(), edit);
    EXPECT_EQ(line->text(), "    /  /  ");
    EXPECT_EQ(line->selectionStart(), 0); // the overwrite cursor on the first digit
    // One selected character marks the overwrite position.
    EXPECT_EQ(line->selectedText().size(), 1);
    QTest::keyClicks(line, "2026");
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), "2026/  /  ");

    // The second burst goes on past the slash into the month and day fields.
    QTest::keyClicks(line, "1213");
    EXPECT_EQ(line->text(), "2026/12/13");
    QTest::keyClick(line, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->ActiveControl(), after);
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_FALSE(line->hasFocus());
}

// Enter and Escape typed in an edit press the form's default and cancel buttons.
TEST_F(ViewsTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
    auto* edit = Make<TEdit>(0);
    edit->SetTabStop(true);
    auto* ok = Make<TButton>(30);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = Make<TButton>(60);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ShowActive();
    edit->SetFocus();
    QCoreApplication::processEvents();
    // Return in the edit presses the default button, whose ModalResult is set on the form.
    QTest::keyClick(qt::WidgetOf(*edit), Qt::Key_Return);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    // Reset so the next check sees only the cancel button's result.
    Form->SetModalResult(mrNone);
    QTest::keyClick(qt::WidgetOf(*edit), Qt::Key_Escape);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
}
