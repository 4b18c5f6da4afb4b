// The view of the grids (draw grid, string grid and their kin): the picture the model paints,
// with the VCL's scroll bars along the right and bottom edges where the cells do not fit. A bar
// follows TopRow (LeftCol) and moves it; it never takes the focus, so the keys stay with the
// grid.
#include "platform/vcl/Grids.h"
#include "platform/vcl/qt/QtViews.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>

namespace vcl::qt {

namespace {

class TGridWidget : public QWidget {
public:
    explicit TGridWidget(TCustomGrid& grid) : FGrid(grid) {
        HorzBar = new QScrollBar(Qt::Horizontal, this);
        VertBar = new QScrollBar(Qt::Vertical, this);
        for (QScrollBar* bar : {HorzBar, VertBar}) {
            bar->setObjectName(bar == HorzBar ? QStringLiteral("HorzScrollBar")
                                              : QStringLiteral("VertScrollBar"));
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
        }
    }
    QScrollBar* HorzBar;
    QScrollBar* VertBar;

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage* image = FGrid.PaintedImage();
        if (!image || image->isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, *image);
    }
    // The focus frame of the current cell comes and goes with the focus.
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    TCustomGrid& FGrid;
};

class TGridView : public TWidgetView {
public:
    explicit TGridView(TControl& control)
        : TWidgetView(control, new TGridWidget(static_cast<TCustomGrid&>(control))) {
        Widget()->setProperty("vclClicks", true);
        Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
        auto* w = static_cast<TGridWidget*>(Widget());
        QObject::connect(w->HorzBar, &QScrollBar::valueChanged, w, [this](int value) {
            if (!FSyncing) Grid().SetLeftCol(value);
        });
        QObject::connect(w->VertBar, &QScrollBar::valueChanged, w, [this](int value) {
            if (!FSyncing) Grid().SetTopRow(value);
        });
    }

    void Update(TViewChange what) override {
        TWidgetView::Update(what);
        PlaceScrollBars();
    }

private:
    TCustomGrid& Grid() const { return static_cast<TCustomGrid&>(Control()); }

    // Each bar runs from the first scrolling column (row) to the one that brings the last into
    // view, a page being what the client shows.
    void PlaceScrollBars() {
        auto* w = static_cast<TGridWidget*>(Widget());
        if (!w) return;
        TCustomGrid& g = Grid();
        const int h = g.HorzScrollBarHeight(), v = g.VertScrollBarWidth();
        const bool old = FSyncing;
        FSyncing = true;
        w->HorzBar->setVisible(h > 0);
        if (h > 0) {
            w->HorzBar->setGeometry(0, g.Height() - h, g.Width() - v, h);
            w->HorzBar->setRange(g.FixedCols(), std::max(g.MaxLeftCol(), g.LeftCol()));
            w->HorzBar->setPageStep(g.VisibleColCount());
            w->HorzBar->setValue(g.LeftCol());
        }
        w->VertBar->setVisible(v > 0);
        if (v > 0) {
            w->VertBar->setGeometry(g.Width() - v, 0, v, g.Height() - h);
            w->VertBar->setRange(g.FixedRows(), std::max(g.MaxTopRow(), g.TopRow()));
            w->VertBar->setPageStep(g.VisibleRowCount());
            w->VertBar->setValue(g.TopRow());
        }
        FSyncing = old;
    }
};

[[maybe_unused]] const bool gRegistered = [] {
    RegisterView<TCustomGrid, TGridView>();
    TCustomGrid::HasOwnView = true;
    return true;
}();

} // namespace

} // namespace vcl::qt
