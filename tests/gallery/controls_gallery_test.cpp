// Every control class of the platform on one form, in the platform's desktop look: rendered
// for a person to look at (the project's visual reference) and checked where the look is
// behaviour (fonts, glyphs of the button kinds, header alignment, grid lines).
#include "components/KtrEdit.h"

#include "platform/db/DBCtrls.h"
#include "platform/db/wwClient.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Interaction.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TreeView.h"
#include "platform/vcl/qt/QtViews.h"
#include "tests/gallery/GalleryForms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace vcl;

namespace {

QString RenderPath(const char* name) {
    QString dir = qEnvironmentVariable("ORVANE_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// The form with what its resource cannot hold: list items, tree nodes, cells, panels, tool
// buttons.
struct ControlsForm {
    ControlsForm() {
        Form = Create<TfrmControls>(nullptr);
        Form->mmoNote->Lines()->Add("本批坏账冲销依据");
        Form->mmoNote->Lines()->Add("财务部 2026/12/01 审批");

        TListView* lv = Form->lvAmounts;
        lv->SetViewStyle(TViewStyle::vsReport);
        lv->SetGridLines(true);
        lv->SetRowSelect(true);
        struct {
            const char* caption;
            int width;
            TAlignment align;
        } columns[] = {{"单号", 90, TAlignment::taLeftJustify},
                       {"客户", 120, TAlignment::taLeftJustify},
                       {"金额", 100, TAlignment::taRightJustify},
                       {"币别", 50, TAlignment::taCenter}};
        for (const auto& c : columns) {
            TListColumn* col = lv->Columns()->Add();
            col->SetCaption(c.caption);
            col->SetWidth(c.width);
            col->SetAlignment(c.align);
        }
        const char* rows[][4] = {{"61-0001", "华东电子", "12,345.60", "RMB"},
                                 {"61-0002", "南方机械", "980.00", "RMB"},
                                 {"6A-0107", "北方贸易", "1,000,000.00", "USD"},
                                 {"6B-0033", "西部物流", "7.05", "RMB"}};
        for (const auto& r : rows) {
            TListItem* item = lv->Items()->Add();
            item->SetCaption(r[0]);
            for (int i = 1; i < 4; ++i)
                item->SubItems()->Add(r[i]);
        }
        lv->Items()->Item(1)->SetSelected(true);

        TTreeNodes* nodes = Form->tvAccounts->Items();
        TTreeNode* assets = nodes->Add(nullptr, "资产");
        TTreeNode* receivable = nodes->AddChild(assets, "应收账款");
        nodes->AddChild(receivable, "华东电子");
        nodes->AddChild(receivable, "南方机械");
        nodes->AddChild(assets, "坏账准备");
        nodes->Add(assets, "负债");
        Form->tvAccounts->FullExpand();
        receivable->SetSelected(true);

        for (TStringGrid* g : {static_cast<TStringGrid*>(Form->grdString),
                               static_cast<TStringGrid*>(Form->grdAlign)}) {
            g->SetColCount(4);
            g->SetRowCount(9);
            g->SetDefaultRowHeight(18);
            g->SetColWidths(0, 40);
            const char* titles[] = {"", "单号", "金额", "备注"};
            for (int c = 0; c < 4; ++c)
                g->SetCells(c, 0, titles[c]);
            for (int r = 1; r < 9; ++r) {
                g->SetCells(0, r, std::to_string(r));
                g->SetCells(1, r, "61-000" + std::to_string(r));
                g->SetCells(2, r, std::to_string(r * 1234) + ".50");
                g->SetCells(3, r, r % 2 ? "已审核" : "未审核");
            }
        }
        Form->grdAlign->SetAlignCol(2, TAlignment::taRightJustify);
        Form->grdAlign->SetAlignCol(3, TAlignment::taCenter);

        for (const char* caption : {"新增", "修改", "删除", "打印"}) {
            auto* b = Create<TToolButton>(Form);
            b->SetCaption(caption);
            b->SetParent(Form->tbTools);
        }

        struct {
            const char* text;
            int width;
            TAlignment align;
        } panels[] = {{"就绪", 120, TAlignment::taLeftJustify},
                      {"公司: 华东总部", 200, TAlignment::taLeftJustify},
                      {"合计: 1,013,333.15", 200, TAlignment::taRightJustify},
                      {"2026/12/13", 0, TAlignment::taCenter}};
        for (const auto& p : panels) {
            TStatusPanel* panel = Form->sbStatus->Panels()->Add();
            panel->SetText(p.text);
            panel->SetWidth(p.width);
            panel->SetAlignment(p.align);
        }
        // The data-aware edits over one record: the plain one, and the captioned one with
        // its lookup button.
        auto* data = Create<db::TClientDataSet>(Form);
        data->FieldDefs().Add("MA001", db::TFieldType::ftString, 10);
        data->FieldDefs().Add("MA002", db::TFieldType::ftString, 30);
        data->CreateDataSet();
        data->Append();
        data->FieldByName("MA001")->SetAsString("C0001");
        data->FieldByName("MA002")->SetAsString("华东电子有限公司");
        data->Post();
        auto* source = Create<db::TDataSource>(Form);
        source->SetDataSet(data);
        auto* name = Create<db::TDBEdit>(Form);
        name->SetParent(Form);
        name->SetBounds(8, 464, 160, 21);
        name->SetDataSource(source);
        name->SetDataField("MA002");
        auto* customer = Create<components::TKtBtnDBEdit>(Form);
        customer->SetParent(Form);
        customer->SetBounds(264, 464, 100, 21);
        customer->SetCaption("客户编号");
        customer->SetGlyphIndex(60);
        customer->SetDataSource(source);
        customer->SetDataField("MA001");
        Form->Show();
        Window = qt::WidgetOf(*Form);
        QApplication::processEvents();
    }
    ~ControlsForm() { delete Form; }
    TfrmControls* Form;
    QWidget* Window;
};

TEST(ControlsGallery, EveryControlInTheDesktopLook) {
    ControlsForm f;
    ASSERT_TRUE(f.Window->grab().save(RenderPath("controls.png")));
    // One look for every view, chosen by the platform.
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_EQ(qt::WidgetOf(*f.Form->edName)->style(), QApplication::style());

    // Each kind's button shows a picture of its kind, and the pictures differ.
    std::vector<QImage> glyphs;
    for (TBitBtn* b :
         {f.Form->btnOK, f.Form->btnCancel, f.Form->btnYes, f.Form->btnNo, f.Form->btnClose,
          f.Form->btnHelp, f.Form->btnAbort, f.Form->btnRetry, f.Form->btnIgnore, f.Form->btnAll}) {
        auto* button = static_cast<QAbstractButton*>(qt::WidgetOf(*b));
        SCOPED_TRACE(b->Name());
        ASSERT_FALSE(button->icon().isNull());
        glyphs.push_back(button->icon().pixmap(18, 18).toImage());
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            // OK and Yes share the tick, as they do on Windows.
            if (i == 0 && j == 2) continue;
            EXPECT_NE(glyphs[i], glyphs[j]) << i << " " << j;
        }
    }

    // A right-aligned amount column has a right-aligned header.
    auto* tree = static_cast<QTreeWidget*>(qt::WidgetOf(*f.Form->lvAmounts));
    // Lists and trees select in the system highlight colour, as the grids do.
    uint32_t bgr = ColorToRGB(clHighlight);
    QColor highlight(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    EXPECT_EQ(tree->palette().color(QPalette::Highlight), highlight);
    EXPECT_EQ(qt::WidgetOf(*f.Form->tvAccounts)->palette().color(QPalette::Highlight), highlight);
    EXPECT_TRUE(tree->headerItem()->textAlignment(2) & Qt::AlignRight);
    EXPECT_TRUE(tree->headerItem()->textAlignment(3) & Qt::AlignHCenter);
    EXPECT_TRUE(tree->headerItem()->textAlignment(1) & Qt::AlignLeft);
}

TEST(ControlsGallery, ListViewGridLinesFollowTheProperty) {
    ControlsForm f;
    f.Form->lvAmounts->Items()->Item(1)->SetSelected(false); // the highlight is no line
    QWidget* tree = static_cast<QTreeWidget*>(qt::WidgetOf(*f.Form->lvAmounts))->viewport();
    // Lines under each row, between the cells: count dark pixels down the first column's
    // right edge (the column is 90 wide).
    auto lines = [&] {
        QImage img = tree->grab().toImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(89, y)) < 200) ++dark;
        return dark;
    };
    EXPECT_GT(lines(), 40);
    f.Form->lvAmounts->SetGridLines(false);
    QApplication::processEvents();
    EXPECT_LT(lines(), 3);
}

TEST(ControlsGallery, ComboOpenHintAndMessageDialog) {
    ControlsForm f;
    auto* combo = static_cast<QComboBox*>(qt::WidgetOf(*f.Form->cboType));
    combo->showPopup();
    QApplication::processEvents();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // The open list drawn over the window: the window, then the list where it stands.
    QImage shot = f.Window->grab().toImage();
    {
        QPainter p(&shot);
        p.drawPixmap(f.Window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    EXPECT_TRUE(shot.save(RenderPath("controls-combo-open.png")));
    combo->hidePopup();

    QWidget* button = qt::WidgetOf(*f.Form->btnPlain);
    ASSERT_EQ(button->toolTip(), QString::fromUtf8("保存并关闭"));
    QToolTip::showText(button->mapToGlobal(QPoint(10, 30)), button->toolTip(), button);
    QApplication::processEvents();
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel")) tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->grab().save(RenderPath("controls-hint.png")));
    QToolTip::hideText();

    // A message dialog with Chinese captions, taken while it waits for its answer.
    TDialogRequest request;
    request.Caption = "确认";
    request.Text = "是否冲销选定的 4 笔应收账款?";
    request.Type = TMsgDlgType::mtConfirmation;
    request.Buttons = {{"Yes", "是(&Y)", mrYes}, {"No", "否(&N)", mrNo}};
    request.DefaultResult = mrYes;
    request.CancelResult = mrNo;
    bool taken = false;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        taken = box->grab().save(RenderPath("controls-message.png"));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8("否(&N)")) b->click();
    });
    EXPECT_EQ(Interaction().ShowDialog(request), mrNo);
    EXPECT_TRUE(taken);
}

// The string grid (nine rows of 18 in a client that shows five) has a vertical bar and no
// horizontal one; the bar and the top row follow each other.
TEST(ControlsGallery, GridScrollBarFollowsTheTopRowBothWays) {
    ControlsForm f;
    TStringGrid* g = f.Form->grdString;
    QWidget* w = qt::WidgetOf(*g);
    auto* vert = w->findChild<QScrollBar*>("VertScrollBar");
    auto* horz = w->findChild<QScrollBar*>("HorzScrollBar");
    ASSERT_TRUE(vert && horz);
    EXPECT_TRUE(vert->isVisible());
    EXPECT_FALSE(horz->isVisible());
    EXPECT_EQ(vert->geometry(), QRect(g->Width() - 16, 0, 16, g->Height()));
    EXPECT_EQ(vert->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(vert->minimum(), 1);
    EXPECT_EQ(vert->maximum(), g->MaxTopRow());
    EXPECT_EQ(vert->pageStep(), g->VisibleRowCount());

    // The thumb scrolls the grid, the current cell staying where it is.
    vert->setValue(3);
    EXPECT_EQ(g->TopRow(), 3);
    EXPECT_EQ(g->Row(), 1);
    // Keys and the wheel move the thumb.
    g->SetFocus();
    QApplication::processEvents();
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(g->Row(), 8);
    EXPECT_EQ(vert->value(), g->TopRow());
    EXPECT_EQ(g->TopRow(), g->MaxTopRow());
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vert->value(), 1);
    QWheelEvent wheel(QPointF(30, 30), w->mapToGlobal(QPointF(30, 30)), {}, QPoint(0, -720),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_EQ(g->Row(), 7);
    EXPECT_EQ(vert->value(), g->TopRow());
    EXPECT_GT(g->TopRow(), 1);
    // A click on the bar pages down and leaves the focus with the grid.
    QTest::mouseClick(vert, Qt::LeftButton, {}, QPoint(8, vert->height() - 20));
    EXPECT_EQ(g->TopRow(), g->MaxTopRow());
    EXPECT_EQ(w->window()->focusWidget(), w);

    // Without room to spare the horizontal bar comes too, and the cells keep clear of both.
    g->SetColWidths(3, 300);
    QApplication::processEvents();
    EXPECT_TRUE(horz->isVisible());
    EXPECT_EQ(horz->geometry(), QRect(0, g->Height() - 16, g->Width() - 16, 16));
    EXPECT_EQ(vert->height(), g->Height() - 16);
    horz->setValue(horz->maximum());
    EXPECT_EQ(g->LeftCol(), g->MaxLeftCol());
    g->SetScrollBars(TScrollStyle::ssNone);
    QApplication::processEvents();
    EXPECT_FALSE(vert->isVisible() || horz->isVisible());
}

// The focus mark of a push or bit button is the dotted rectangle inside it, as on Windows.
TEST(ControlsGallery, ButtonFocusIsADottedRectangle) {
    ControlsForm f;
    // The mark is drawn in the active window only (a real display has a window manager).
    f.Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.Window));
    for (TWinControl* b :
         {static_cast<TWinControl*>(f.Form->btnPlain), static_cast<TWinControl*>(f.Form->btnOK)}) {
        SCOPED_TRACE(b->Name());
        b->SetFocus();
        QApplication::processEvents();
        QWidget* w = qt::WidgetOf(*b);
        ASSERT_TRUE(w->hasFocus());
        const QImage img = w->grab().toImage();
        img.save(RenderPath(("focus-" + b->Name() + ".png").c_str()));
        // Along the top of the mark, a few pixels in from the edge, dark and light alternate
        // pixel by pixel (an outline would be one dark run).
        int changes = 0;
        for (int y = 2; y <= 6; ++y) {
            int row = 0;
            for (int x = 8; x < img.width() - 8; ++x)
                row += (qGray(img.pixel(x, y)) < 128) != (qGray(img.pixel(x + 1, y)) < 128);
            changes = std::max(changes, row);
        }
        EXPECT_GT(changes, (img.width() - 16) * 3 / 4);
    }
    ASSERT_TRUE(f.Window->grab().save(RenderPath("controls-focus.png")));
}

TEST(ControlsGallery, SongFaceHasItsOwnDigitsOfOneWidth) {
    // The forms' "宋体" is a Song face with Latin letters and digits of its own, all digits
    // as wide, so amounts line up.
    TFont font;
    font.SetName("宋体");
    font.SetHeight(-12);
    QFontInfo info(font.ToQFont());
    EXPECT_TRUE(info.family().startsWith("AR PL UMing")) << info.family().toStdString();
    QFontMetrics fm(font.ToQFont());
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_EQ(fm.horizontalAdvance(QChar(d)), fm.horizontalAdvance(QChar('0'))) << d;
    EXPECT_TRUE(fm.inFont(QChar('7')));
    EXPECT_TRUE(fm.inFont(QChar(0x91D1))); // 金
    // Qt widgets asked for the Windows name by family get the same face.
    EXPECT_TRUE(QFontInfo(QFont(QString::fromUtf8("SimSun"))).family().startsWith("AR PL UMing"));
}

TEST(ControlsGallery, AFontThatDoesNotExistFallsBackQuickly) {
    TFont font;
    font.SetName("不存在的字体 Nowhere Sans");
    font.SetHeight(-12);
    QElapsedTimer timer;
    timer.start();
    QFontInfo info(font.ToQFont());
    QFontMetrics fm(font.ToQFont());
    EXPECT_LT(timer.elapsed(), 2000);
    // Some installed face stands in, and it draws Chinese.
    EXPECT_FALSE(info.family().isEmpty());
    EXPECT_GT(fm.horizontalAdvance(QString::fromUtf8("金额")), 0);
    EXPECT_TRUE(fm.inFont(QChar(0x91D1))); // 金
}

TEST(ControlsGallery, ScreenShotOfARealWindow) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no display";
    ControlsForm f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Window));
    QTest::qWait(200);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(RenderPath("controls-screen.png")));
}

} // namespace
