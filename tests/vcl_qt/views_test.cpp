/*
 * Drives the Qt views of the VCL model through real widgets: a form read from its resources must
 * place and name its widgets, and keys, clicks, drags, focus, closing, modal runs, list controls,
 * menu bars and popup menus must go through the model and come back to the widgets. It also
 * defines the TfrmViewBase handlers and the probe's destructor, which the tests watch through Log
 * and Freed. ViewsTest shows a fresh probe form and waits until it is active before each of its
 * tests; the other tests make and delete their own forms. A QApplication is registered at
 * namespace scope together with a callback that installs the Qt views.
 */
#include "platform/vcl/qt/QtViews.h"
#include "tests/vcl_qt/ViewForms.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include "tests/support/GuiEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace vcl;

namespace {

// The lambda installs the Qt views for the forms these tests create.
[[maybe_unused]] auto* const gGui =
    testing_support::AddGuiEnvironment<QApplication>("test_vcl_qt", [] { qt::InstallQtViews(); });

} // namespace

void TfrmViewBase::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    // Records F2 and sets key to 0 to mark it handled; other keys pass untouched.
    if (key == VK_F2) {
        Log += "F2;";
        key = 0;
    }
}

void TfrmViewBase::btnOkClick(TObject*) {
    Log += "ok;";
    // This modal result is what ends a ShowModal run with mrOk in the modal tests.
    SetModalResult(mrOk);
}

void TfrmViewBase::edCustomerExit(TObject*) {
    Log += "exit;";
    // Refocusing from its own exit handler keeps an empty edCustomer focused, which
    // AnExitHandlerThatKeepsTheFocusKeepsItOnScreen checks for both a tab and a click.
    if (edCustomer->Text().empty()) edCustomer->SetFocus(); // a required field
}

TfrmViewProbe::~TfrmViewProbe() {
    // Freed stays null unless a test points it at a flag, as the closing test does.
    if (Freed) *Freed = true;
}

namespace {

QWidget* W(TControl* c) {
    // Looks up the Qt widget that shows a model control.
    return qt::WidgetOf(*c);
}

struct ViewsTest : ::testing::Test {
    ViewsTest() {
        Form = Create<TfrmViewProbe>(nullptr);
        Form->Show();
        QWidget* window = W(Form);
        window->activateWindow();
        // Key clicks and focus checks in the tests need an active window; the EXPECT fails the
        // test if activation never comes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    ~ViewsTest() override { delete Form; }
    TfrmViewProbe* Form;
};

// Where the rendered pictures go, for a person to look at.
QString RenderPath(const char* name) {
    // ORVANE_RENDER_DIR overrides the temp directory; mkpath creates the directory if it is
    // missing.
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Counts pixels with qGray below 100 inside r, edges included: QRect's right() and bottom() are
// the last pixels inside, so a 10 × 14 rect covers 140 pixels.
int DarkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

TEST_F(ViewsTest, WidgetsStandWhereTheResourcesPutThemAndCaptionsAreDrawn) {
    QWidget* window = W(Form);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("坏账冲销 - 条件"));
    // The geometry is relative to the parent widget, pnlMain, not to the window.
    EXPECT_EQ(W(Form->edDate)->geometry(), QRect(120, 48, 120, 21));
    EXPECT_EQ(W(Form->edDate)->parentWidget(),
              W(static_cast<TControl*>(Form->FindComponent("pnlMain"))));
    // mapTo adds the offsets of each parent up to the window: 16 + 12 across and 112 + 28 down.
    EXPECT_EQ(W(Form->edNote)->mapTo(window, QPoint(0, 0)), QPoint(16 + 12, 112 + 28));
    EXPECT_EQ(static_cast<QLineEdit*>(W(Form->edCustomer))->text(), "C001");
    // Widgets carry their component's name, so scripts of the shell find them.
    EXPECT_EQ(window->findChild<QWidget*>("edCustomer"), W(Form->edCustomer));

    QImage shot = window->grab().toImage();
    shot.save(RenderPath("views-probe.png"));
    // The label's Chinese caption is drawn: dark strokes inside its bounds, none left of it.
    TLabel* label = Form->lblCustomer;
    QRect caption(label->Left(), label->Top(), label->Width(), label->Height());
    // More than 20 dark pixels in the label's bounds mean the glyphs were drawn; the strip at x
    // 2..11, y 20..33 must have none.
    EXPECT_GT(DarkPixels(shot, caption), 20);
    EXPECT_EQ(DarkPixels(shot, QRect(2, 20, 10, 14)), 0);
    // The check box caption sits right of its box.
    QRect check(Form->chkAll->Left() + 20, 84, 120, 17);
    EXPECT_GT(DarkPixels(shot, check), 20);
}

TEST_F(ViewsTest, TypingTabsAndKeysGoThroughTheModel) {
    Form->edCustomer->SetFocus();
    QApplication::processEvents();
    QWidget* customer = W(Form->edCustomer);
    EXPECT_TRUE(customer->hasFocus());

    // The edit starts with C001 from the resources, so one typed character gives C0012 in the
    // model.
    QTest::keyClicks(customer, "2");
    EXPECT_EQ(Form->edCustomer->Text(), "C0012");
    // Tab leaves edCustomer with text in it, so its exit handler logs and lets the focus move on.
    QTest::keyClick(customer, Qt::Key_Tab);
    EXPECT_EQ(Form->ActiveControl(), Form->edDate);
    EXPECT_TRUE(W(Form->edDate)->hasFocus());
    EXPECT_EQ(Form->Log, "exit;");

    QTest::keyClick(W(Form->edDate), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Form->ActiveControl(), Form->edCustomer);

    QTest::keyClick(customer, Qt::Key_F2); // the form's key preview takes it
    EXPECT_EQ(Form->Log, "exit;F2;");
    // Alt+A moves the focus to chkAll and toggles it; leaving edCustomer this way fires its exit
    // handler again, the second "exit;" in the final log.
    QTest::keyClick(customer, Qt::Key_A, Qt::AltModifier); // the check box's accelerator
    EXPECT_EQ(Form->ActiveControl(), Form->chkAll);
    EXPECT_TRUE(Form->chkAll->Checked());

    QTest::mouseClick(W(Form->btnOk), Qt::LeftButton);
    EXPECT_EQ(Form->Log, "exit;F2;exit;ok;");
}

TEST_F(ViewsTest, AMouseDragOnTheWidgetsDropsThroughTheModelAndIsNoClick) {
    struct Log : TObject {
        std::string Text;
        void Click(TObject*) { Text += "click;"; }
        void Over(TObject*, TObject*, int, int, TDragState, bool&) {}
        void Drop(TObject* sender, TObject* source, int x, int y) {
            Text += static_cast<TComponent*>(source)->Name() + ">" +
                    static_cast<TComponent*>(sender)->Name() + " " + std::to_string(x) + "," +
                    std::to_string(y) + ";";
        }
    } log;
    TLabel* label = Form->lblCustomer;
    label->SetOnClick(rtl::MethodOf<&Log::Click>(&log));
    QWidget* from = W(label);
    // Before automatic dragging is turned on, a press and release is an ordinary click.
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(log.Text, "click;");

    label->SetDragMode(TDragMode::dmAutomatic);
    Form->edNote->SetOnDragOver(rtl::MethodOf<&Log::Over>(&log));
    Form->edNote->SetOnDragDrop(rtl::MethodOf<&Log::Drop>(&log));
    QWidget* window = W(Form);
    // to is edNote's point (5, 6) in the label's own coordinates, since mouseMove and mouseRelease
    // take positions relative to from; the drop reports it back in edNote's coordinates as 5,6.
    const QPoint to =
        W(Form->edNote)->mapTo(window, QPoint(5, 6)) - from->mapTo(window, QPoint(0, 0));
    log.Text.clear();
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(from, to);
    QTest::mouseRelease(from, Qt::LeftButton, {}, to);
    EXPECT_EQ(log.Text, "lblCustomer>edNote 5,6;");
    EXPECT_FALSE(label->Dragging());

    // A drag released where it began drops nowhere and does not click.
    log.Text.clear();
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(2, 2));
    // With dmAutomatic still set the press starts a drag, so releasing at the start gives neither
    // a drop nor OnClick.
    EXPECT_EQ(log.Text, "");
}

TEST_F(ViewsTest, AnExitHandlerThatKeepsTheFocusKeepsItOnScreen) {
    Form->edCustomer->SetFocus();
    // An empty text makes the exit handler take the focus back.
    Form->edCustomer->SetText("");
    QApplication::processEvents();
    // The tab asks for a focus change the handler undoes; after the posted events have run, both
    // ActiveControl and the widget focus must still be on edCustomer.
    QTest::keyClick(W(Form->edCustomer), Qt::Key_Tab);
    EXPECT_EQ(Form->ActiveControl(), Form->edCustomer);
    QApplication::processEvents();
    EXPECT_TRUE(W(Form->edCustomer)->hasFocus());

    // A click into another edit is a focus request the same check refuses.
    QTest::mouseClick(W(Form->edDate), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Form->ActiveControl(), Form->edCustomer);
    EXPECT_TRUE(W(Form->edCustomer)->hasFocus());
}

TEST_F(ViewsTest, ModelChangesReachTheWidgets) {
    Form->edDate->SetText("2026/12/11");
    EXPECT_EQ(static_cast<QLineEdit*>(W(Form->edDate))->text(), "2026/12/11");
    Form->edDate->SetEnabled(false);
    EXPECT_FALSE(W(Form->edDate)->isEnabled());
    Form->chkAll->SetVisible(false);
    EXPECT_FALSE(W(Form->chkAll)->isVisible());
    Form->edDate->SetBounds(130, 50, 100, 23);
    EXPECT_EQ(W(Form->edDate)->geometry(), QRect(130, 50, 100, 23));
    // edNote follows the form's font, so height −16 shows as pixelSize 16.
    Form->Font()->SetHeight(-16);
    EXPECT_EQ(W(Form->edNote)->font().pixelSize(), 16);
}

TEST(Views, ClosingTheWindowFreesTheFormThroughTheModel) {
    bool freed = false;
    auto* form = Create<TfrmViewProbe>(nullptr);
    form->Freed = &freed;
    // caFree releases the form after the close; the release is posted, so the destructor's flag
    // stays false until events run.
    form->SetOnClose(rtl::MethodOf<&TfrmViewProbe::FormClose>(form));
    form->Show();
    W(form)->close();
    EXPECT_FALSE(freed); // the release is posted
    // Up to 10 rounds of event processing give the posted release time to run.
    for (int i = 0; i < 10 && !freed; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(freed);
}

TEST(Views, ModalRunEndsWithTheModalResult) {
    auto* form = Create<TfrmViewProbe>(nullptr);
    // ShowModal runs its own loop and returns only once a modal result is set, so the OK click is
    // queued on a timer before it; btnOkClick sets mrOk.
    QTimer::singleShot(50, [&] { QTest::mouseClick(W(form->btnOk), Qt::LeftButton); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(W(form)->isVisible());
    delete form;
}

// The window that was active before a modal run is active again after it, its focused control
// with the focus (a shell's form after a lookup window of the work center, also without a
// window manager that would do it).
TEST(Views, ModalRunGivesTheActivationBack) {
    auto* owner = Create<TfrmViewProbe>(nullptr);
    owner->Show();
    W(owner)->activateWindow();
    owner->edCustomer->SetFocus();
    for (int i = 0; i < 100 && QApplication::activeWindow() != W(owner); ++i)
        QTest::qWait(10); // the display server activates asynchronously
    ASSERT_EQ(QApplication::activeWindow(), W(owner));
    auto* modal = Create<TfrmViewProbe>(nullptr);
    QTimer::singleShot(50, [&] { QTest::mouseClick(W(modal->btnOk), Qt::LeftButton); });
    EXPECT_EQ(modal->ShowModal(), mrOk);
    if (QGuiApplication::platformName() != "offscreen") {
        // An X server without a window manager may refuse a request stamped before its last
        // focus change; the shell's scripts cover it there.
        delete modal;
        delete owner;
        GTEST_SKIP() << "activation on " << QGuiApplication::platformName().toStdString();
    }
    for (int i = 0; i < 100 && QApplication::activeWindow() != W(owner); ++i)
        QTest::qWait(10); // the display server activates asynchronously
    EXPECT_EQ(QApplication::activeWindow(), W(owner));
    QWidget* focus = QApplication::focusWidget();
    // The focus may be on edCustomer's widget or on a child inside it.
    EXPECT_TRUE(focus &&
                (focus == W(owner->edCustomer) || W(owner->edCustomer)->isAncestorOf(focus)));
    delete modal;
    delete owner;
}

} // namespace

namespace {

TEST(Views, ListControlsFollowTheModelBothWays) {
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* a = new TRadioButton(form);
    auto* b = new TRadioButton(form);
    // Both radio buttons have the form as parent, so checking one unchecks the other in either
    // direction.
    a->SetParent(form);
    b->SetParent(form);
    a->SetBounds(10, 10, 100, 17);
    b->SetBounds(10, 30, 100, 17);
    a->SetCaption("日");
    b->SetCaption("周");
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 60, 150, 21);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* s : {"人民币", "美元", "港币"})
        combo->Items()->Add(s);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 90, 200, 60);
    auto* list = new TListBox(form);
    list->SetParent(form);
    list->SetBounds(220, 10, 150, 100);
    list->Items()->Add("甲");
    list->Items()->Add("乙");
    form->Show();
    QApplication::processEvents();

    QTest::mouseClick(W(b), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(b->Checked());
    a->SetChecked(true);
    EXPECT_TRUE(static_cast<QAbstractButton*>(W(a))->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton*>(W(b))->isChecked());

    auto* qcombo = static_cast<QComboBox*>(W(combo));
    EXPECT_EQ(qcombo->count(), 3);
    combo->SetItemIndex(1);
    EXPECT_EQ(qcombo->currentText(), QString::fromUtf8("美元"));
    // Emitting activated directly does what a user's pick does without opening the popup; the
    // model takes index 2 and its text.
    qcombo->activated(2); // what the drop-down reports when the user picks an item
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "港币");

    memo->Lines()->Add("第一行");
    memo->Lines()->Add("第二行");
    // The memo's lines appear in the widget joined by a newline.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(W(memo))->toPlainText(),
              QString::fromUtf8("第一行\n第二行"));
    memo->SetFocus();
    QTest::keyClicks(W(memo), "x");
    // Typing x into the memo adds no line, so the count stays 2.
    EXPECT_EQ(memo->Lines()->Count(), 2);

    auto* qlist = static_cast<QListWidget*>(W(list));
    QRect second = qlist->visualItemRect(qlist->item(1));
    // Clicks the centre of the second row inside the viewport, which receives the list's mouse
    // input.
    QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list->ItemIndex(), 1);
    delete form;
}

} // namespace

// Tab onto a push button shows the focus mark on it; the form keeps its designed client area
// inside the frame (Width and Height in a form file are the outer size).
TEST_F(ViewsTest, TabShowsTheFocusMarkOnTheButtonReached) {
    // Text in edCustomer keeps its exit handler from refusing later focus changes.
    Form->edCustomer->SetText("C001");
    Form->btnOk->SetFocus();
    QApplication::processEvents();
    QWidget* cancel = W(Form->btnCancel);
    const QImage before = cancel->grab().toImage();
    QTest::keyClick(W(Form->btnOk), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(Form->ActiveControl(), Form->btnCancel);
    EXPECT_TRUE(cancel->hasFocus());
    const QImage after = cancel->grab().toImage();
    // The grabbed pixels differ once the button has focus, which shows the mark was drawn.
    EXPECT_NE(before, after);
    W(Form)->grab().save(RenderPath("focus-cancel.png"));
    before.save(RenderPath("focus-cancel-before.png"));
    after.save(RenderPath("focus-cancel-after.png"));
    EXPECT_EQ(W(Form)->size(), QSize(420, 260));
}

namespace {

TEST(Views, TheMenuBarSitsAboveTheClientAreaAndClicksThroughTheModel) {
    TForm form(nullptr);
    // Reading the form text creates the menu, its items and the panel as components of form, under
    // the names in the text.
    ReadFormResource(&form, R"(object F: TForm
  ClientWidth = 320
  ClientHeight = 160
  Caption = '菜单'
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object mnuView: TMenuItem
      Caption = '查看(&V)'
      object mnuBig: TMenuItem
        Caption = '大图标'
        RadioItem = True
        Checked = True
      end
      object mnuSmall: TMenuItem
        Caption = '小图标'
        RadioItem = True
        AutoCheck = True
        ShortCut = 16467
      end
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 30
    Align = alTop
  end
end
)",
                     "F.dfm");
    form.Show();
    QWidget* window = W(&form);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "查看(&V)");
    QMenu* view = bar->actions()[0]->menu();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->actions().size(), 2);
    // ShortCut = 16467 shows after a tab as Ctrl+S.
    EXPECT_EQ(view->actions()[1]->text(), "小图标\tCtrl+S");
    EXPECT_TRUE(view->actions()[0]->isChecked());

    // The children start below the bar; the window holds both.
    EXPECT_EQ(W(static_cast<TControl*>(form.FindComponent("Panel1")))->mapTo(window, QPoint(0, 0)),
              QPoint(0, TCustomForm::MenuBarHeight));
    EXPECT_EQ(window->height(), 160 + TCustomForm::MenuBarHeight);
    window->resize(400, 300 + TCustomForm::MenuBarHeight);
    QApplication::processEvents();
    // The bar takes MenuBarHeight at the top of the window, so the panel starts below it, and a
    // window of 300 + MenuBarHeight leaves a ClientHeight of 300.
    EXPECT_EQ(form.ClientHeight(), 300);

    // Choosing an item clicks it in the model; the bar shows the model's change.
    view->actions()[1]->trigger();
    auto* small = static_cast<TMenuItem*>(form.FindComponent("mnuSmall"));
    EXPECT_TRUE(small->Checked());
    view = bar->actions()[0]->menu();
    EXPECT_TRUE(view->actions()[1]->isChecked());
    EXPECT_FALSE(view->actions()[0]->isChecked());
    small->SetCaption("小图标(&S)");
    // A caption change keeps the shortcut text after the tab.
    EXPECT_EQ(bar->actions()[0]->menu()->actions()[1]->text(), "小图标(&S)\tCtrl+S");
    window->grab().save(RenderPath("menubar.png"));
}

TEST(Views, ARightClickOpensThePopupMenuAndChoosingClicksTheItem) {
    TForm form(nullptr);
    ReadFormResource(&form, R"(object F: TForm
  ClientWidth = 200
  ClientHeight = 100
  PopupMenu = Popup
  object Popup: TPopupMenu
    object mnuCopy: TMenuItem
      Caption = '复制'
    end
  end
end
)",
                     "F.dfm");
    struct Log : TObject {
        int Clicks = 0;
        void Click(TObject*) { ++Clicks; }
    } log;
    static_cast<TMenuItem*>(form.FindComponent("mnuCopy"))
        ->SetOnClick(rtl::MethodOf<&Log::Click>(&log));
    form.Show();
    QWidget* window = W(&form);
    bool opened = false;
    // The context menu event below runs the popup in its own loop, so a timer started first finds
    // the visible menu, moves to the first item and confirms it.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
                opened = true;
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
    });
    QTimer::singleShot(5000, [] { // a menu that never answered must not hang the run
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w)) w->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            window->mapToGlobal(QPoint(10, 10)));
    // sendEvent returns only after the popup has closed, so both checks below see what the timer
    // did.
    QApplication::sendEvent(window, &event);
    EXPECT_TRUE(opened);
    EXPECT_EQ(log.Clicks, 1);
}

} // namespace
