// The data grid's view: a widget that shows what the model paints, with the model's in-place
// editor laid over the current cell (a line edit, or a combo box for a mapped column). Keys
// and clicks go through the model; what the user types goes back as the editor's text.
#include "platform/db/qt/QtDBGridView.h"

#include "platform/db/wwDBComboBox.h"
#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtViews.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>

namespace db::qt {

using vcl::qt::FromQString;
using vcl::qt::ToQString;

namespace {

class TGridWidget : public QWidget {
public:
    explicit TGridWidget(TwwDBGrid& grid) : FGrid(grid) {
        // The editors exist before the view installs its input filter on the children, so
        // that their keys reach the model first.
        Edit = new QLineEdit(this);
        Edit->setFrame(false);
        Edit->hide();
        Combo = new QComboBox(this);
        Combo->hide();
    }
    QLineEdit* Edit;
    QComboBox* Combo;

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage* image = FGrid.PaintedImage();
        if (!image || image->isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, *image);
    }
    void wheelEvent(QWheelEvent* event) override {
        // Three records a notch, as the keys move them.
        uint16_t key = event->angleDelta().y() > 0 ? vcl::VK_UP : vcl::VK_DOWN;
        for (int i = 0; i < 3; ++i) {
            uint16_t k = key;
            FGrid.KeyDown(k, {});
        }
        event->accept();
    }

private:
    TwwDBGrid& FGrid;
};

class TwwDBGridView : public vcl::qt::TWidgetView {
public:
    explicit TwwDBGridView(vcl::TControl& control)
        : TWidgetView(control, new TGridWidget(static_cast<TwwDBGrid&>(control))) {
        Widget()->setProperty("vclClicks", true);
        Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
        auto* w = static_cast<TGridWidget*>(Widget());
        QObject::connect(w->Edit, &QLineEdit::textEdited, [this](const QString& text) {
            if (!FSyncing) Grid().UserEditText(FromQString(text));
        });
        QObject::connect(w->Combo, &QComboBox::activated, [this](int index) {
            if (FSyncing) return;
            Grid().UserEditText(
                FromQString(static_cast<TGridWidget*>(Widget())->Combo->itemText(index)));
            try {
                Grid().CloseEditor();
            } catch (const std::exception& e) {
                vcl::Interaction().ShowException(e);
            }
        });
    }

    void Update(vcl::TViewChange what) override {
        TWidgetView::Update(what);
        PlaceEditor();
    }

private:
    TwwDBGrid& Grid() const { return static_cast<TwwDBGrid&>(Control()); }

    void PlaceEditor() {
        auto* w = static_cast<TGridWidget*>(Widget());
        if (!w) return;
        TwwDBGrid& g = Grid();
        const vcl::TRect r = g.EditorMode() ? g.CellRect(g.Col(), g.Row()) : vcl::TRect{};
        const QRect rect(r.Left, r.Top, r.Width(), r.Height());
        TwwDBComboBox* combo = g.InplaceCombo();
        const bool editing = !r.IsEmpty();
        FSyncing = true;
        if (editing && combo) {
            w->Edit->hide();
            w->Combo->clear();
            for (int i = 0; i < combo->Items()->Count(); ++i)
                w->Combo->addItem(ToQString(combo->ItemName(i)));
            w->Combo->setCurrentIndex(combo->IndexOfName(g.EditorText()));
            w->Combo->setGeometry(rect);
            w->Combo->setFont(g.Font()->ToQFont());
            w->Combo->show();
            if (w->hasFocus()) w->Combo->setFocus();
        } else if (editing) {
            w->Combo->hide();
            const QString text = ToQString(g.EditorText());
            if (w->Edit->text() != text) w->Edit->setText(text);
            w->Edit->setGeometry(rect.adjusted(1, 1, -1, -1));
            w->Edit->setFont(g.Font()->ToQFont());
            if (!w->Edit->isVisible()) {
                w->Edit->show();
                w->Edit->end(false);
            }
            if (w->hasFocus()) w->Edit->setFocus();
        } else {
            const bool had = w->Edit->hasFocus() || w->Combo->hasFocus();
            w->Edit->hide();
            w->Combo->hide();
            if (had) w->setFocus();
        }
        FSyncing = false;
    }
};

} // namespace

void RegisterDBGridViews() {
    vcl::qt::RegisterView<TwwDBGrid, TwwDBGridView>();
    TwwDBGrid::HasOwnView = true;
}

namespace {
[[maybe_unused]] const bool gRegistered = [] {
    RegisterDBGridViews();
    return true;
}();
} // namespace

} // namespace db::qt
