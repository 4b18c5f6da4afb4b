// The views of the grid package's controls. The data grid's view: a widget that shows what the
// model paints, with the model's in-place editor laid over the current cell (a line edit, or a
// combo box for a mapped column). Keys and clicks go through the model; what the user types goes
// back as the editor's text.
#include "platform/db/qt/QtDBGridView.h"

#include "platform/db/wwDBComboBox.h"
#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtViews.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace db::qt {

using vcl::qt::FromQString;
using vcl::qt::ToQString;

namespace {

// Draws the image the grid model has painted. Its editors and bars are children created hidden,
// and FGrid must outlive the widget.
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
        HorzBar = new QScrollBar(Qt::Horizontal, this);
        HorzBar->setFocusPolicy(Qt::NoFocus);
        HorzBar->hide();
        VertBar = new QScrollBar(Qt::Vertical, this);
        VertBar->setFocusPolicy(Qt::NoFocus);
        VertBar->hide();
    }
    QLineEdit* Edit;
    QComboBox* Combo;
    QScrollBar* HorzBar;
    QScrollBar* VertBar;

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage* image = FGrid.PaintedImage();
        // Nothing is drawn until the model has painted an image.
        if (!image || image->isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, *image);
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint d = event->angleDelta();
        if (d.x() != 0 || event->modifiers() & Qt::ShiftModifier) {
            // Sideways (or with Shift): a column a notch.
            const int step = (d.x() != 0 ? d.x() : d.y()) > 0 ? -1 : 1;
            FGrid.SetLeftCol(FGrid.LeftCol() + step);
        } else {
            // Three records a notch, as the keys move them.
            uint16_t key = d.y() > 0 ? vcl::VK_UP : vcl::VK_DOWN;
            for (int i = 0; i < 3; ++i) {
                // KeyDown takes the key by reference and may change it, so each call gets a fresh
                // copy.
                uint16_t k = key;
                FGrid.KeyDown(k, {});
            }
        }
        event->accept();
    }

private:
    TwwDBGrid& FGrid;
};

class TwwDBGridView : public vcl::qt::TWidgetView {
public:
    // The widget is created with the model as its grid. FSyncing is raised while the view itself
    // sets the children's values, so their signals do not echo back into the model.
    explicit TwwDBGridView(vcl::TControl& control)
        : TWidgetView(control, new TGridWidget(static_cast<TwwDBGrid&>(control))) {
        Widget()->setProperty("vclClicks", true);
        Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
        auto* w = static_cast<TGridWidget*>(Widget());
        QObject::connect(w->Edit, &QLineEdit::textEdited, [this](const QString& text) {
            // textEdited fires only for the user's typing, not for setText in PlaceEditor.
            if (!FSyncing) Grid().UserEditText(FromQString(text));
        });
        QObject::connect(w->HorzBar, &QScrollBar::valueChanged, [this](int value) {
            if (!FSyncing) Grid().SetLeftCol(value);
        });
        QObject::connect(w->VertBar, &QScrollBar::valueChanged, [this](int value) {
            if (FSyncing) return;
            // An error from moving the data set is shown to the user instead of leaving the signal
            // handler.
            try {
                Grid().MoveToRecord(value);
            } catch (const std::exception& e) {
                vcl::Interaction().ShowException(e);
            }
        });
        QObject::connect(w->Combo, &QComboBox::activated, [this](int index) {
            if (FSyncing) return;
            // A choice sends the item's text as if typed, then closes the editor so the value is
            // taken at once.
            Grid().UserEditText(
                FromQString(static_cast<TGridWidget*>(Widget())->Combo->itemText(index)));
            try {
                Grid().CloseEditor();
            } catch (const std::exception& e) {
                vcl::Interaction().ShowException(e);
            }
        });
    }

    // Every change of the model also repositions the editor and both bars.
    void Update(vcl::TViewChange what) override {
        TWidgetView::Update(what);
        PlaceEditor();
        PlaceScrollBar();
    }

private:
    TwwDBGrid& Grid() const { return static_cast<TwwDBGrid&>(Control()); }

    // The bars along the bottom and right edges, where the grid keeps its cells clear: the
    // horizontal one scrolls the columns, the vertical one the records.
    void PlaceScrollBar() {
        auto* w = static_cast<TGridWidget*>(Widget());
        if (!w) return;
        TwwDBGrid& g = Grid();
        // A size of 0 from the model hides that bar.
        const int h = g.HorzScrollBarHeight(), v = g.VertScrollBarWidth();
        FSyncing = true;
        w->HorzBar->setVisible(h > 0);
        if (h > 0) {
            w->HorzBar->setGeometry(0, g.Height() - h, g.Width() - v, h);
            // The range runs from the first scrollable column to the last; max keeps it valid when
            // every column is fixed.
            w->HorzBar->setRange(g.FixedColCount(), std::max(g.FixedColCount(), g.ColCount() - 1));
            w->HorzBar->setPageStep(std::max(1, g.VisibleColCount()));
            w->HorzBar->setValue(g.LeftCol());
        }
        w->VertBar->setVisible(v > 0);
        if (v > 0) {
            TDataSet* ds = g.DataLink()->Active() ? g.DataSet() : nullptr;
            const int count = ds ? ds->DisplayRecordCount() : 0;
            w->VertBar->setGeometry(g.Width() - v, 0, v, g.Height() - h);
            w->VertBar->setRange(0, std::max(0, count - 1));
            w->VertBar->setPageStep(std::max(1, g.DataRowCount()));
            w->VertBar->setEnabled(count > 1);
            // RecNo counts from 1 and the bar from 0. The position is left alone while the data
            // set's controls are disabled.
            if (ds && !ds->ControlsDisabled()) w->VertBar->setValue(std::max(0, ds->RecNo() - 1));
        }
        FSyncing = false;
    }

    void PlaceEditor() {
        auto* w = static_cast<TGridWidget*>(Widget());
        if (!w) return;
        TwwDBGrid& g = Grid();
        // An empty rectangle outside editor mode selects the last branch, which hides both
        // editors.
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
            // IndexOfName answers -1 for text that matches no item, which leaves the combo without
            // a current item.
            w->Combo->setCurrentIndex(combo->IndexOfName(g.EditorText()));
            w->Combo->setGeometry(rect);
            w->Combo->setFont(g.Font()->ToQFont());
            w->Combo->show();
            if (w->hasFocus()) w->Combo->setFocus();
        } else if (editing) {
            w->Combo->hide();
            const QString text = ToQString(g.EditorText());
            // Text is set only when it differs, so that the cursor stays where the user left it.
            if (w->Edit->text() != text) w->Edit->setText(text);
            w->Edit->setGeometry(rect.adjusted(1, 1, -1, -1));
            w->Edit->setFont(g.Font()->ToQFont());
            // On first showing only, the cursor goes to the end of the text.
            if (!w->Edit->isVisible()) {
                w->Edit->show();
                w->Edit->end(false);
            }
            if (w->hasFocus()) w->Edit->setFocus();
        } else {
            const bool had = w->Edit->hasFocus() || w->Combo->hasFocus();
            w->Edit->hide();
            w->Combo->hide();
            // Focus returns to the grid widget when an editor had it, so keys keep reaching the
            // model.
            if (had) w->setFocus();
        }
        FSyncing = false;
    }
};

// The mapped combo box on a form: a list of the names; choosing one goes through the model.
class TwwDBComboBoxView : public vcl::qt::TWidgetView {
public:
    explicit TwwDBComboBoxView(vcl::TControl& control) : TWidgetView(control, new QComboBox) {
        QObject::connect(Combo(), &QComboBox::activated, Combo(), [this](int index) {
            if (FSyncing) return;
            Model().UserSelect(index);
            UpdateState();
        });
    }

protected:
    void UpdateText() override { UpdateState(); }
    // The list is rebuilt only when the names differ. The combo becomes editable only to show a
    // text that matches no item.
    void UpdateState() override {
        FSyncing = true;
        TwwDBComboBox& m = Model();
        bool same = Combo()->count() == m.Items()->Count();
        for (int i = 0; same && i < m.Items()->Count(); ++i)
            same = Combo()->itemText(i) == ToQString(m.ItemName(i));
        if (!same) {
            Combo()->clear();
            for (int i = 0; i < m.Items()->Count(); ++i)
                Combo()->addItem(ToQString(m.ItemName(i)));
        }
        Combo()->setMaxVisibleItems(m.DropDownCount());
        Combo()->setCurrentIndex(m.ItemIndex());
        // A code without a line shows as it is.
        if (m.ItemIndex() < 0 && !m.Text().empty()) {
            Combo()->setEditable(true);
            Combo()->setEditText(ToQString(m.Text()));
        } else {
            Combo()->setEditable(false);
        }
        // A read-only model disables the combo like a disabled one.
        Combo()->setEnabled(m.Enabled() && !m.ReadOnly());
        FSyncing = false;
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
    TwwDBComboBox& Model() const { return static_cast<TwwDBComboBox&>(Control()); }
};

} // namespace

void RegisterDBGridViews() {
    vcl::qt::RegisterView<TwwDBGrid, TwwDBGridView>();
    vcl::qt::RegisterView<TwwDBComboBox, TwwDBComboBoxView>();
    // Both views are registered and the grid's HasOwnView flag is set.
    TwwDBGrid::HasOwnView = true;
}

namespace {
// Runs the registration once, when the program is loaded.
[[maybe_unused]] const bool gRegistered = [] {
    RegisterDBGridViews();
    return true;
}();
} // namespace

} // namespace db::qt
