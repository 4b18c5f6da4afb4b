// Views of the further control modules. Input goes back through the model: typed keys reach
// it through the common input filter; what a widget changes on its own (a choice in a list, a
// paste, a check box in a list view) is reported to the model, which then decides, and the
// widget shows what the model holds afterwards.
#include "platform/vcl/qt/QtCtrlsViews.h"

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"
#include "platform/vcl/qt/QtViews.h"

#include <functional>
#include <map>

#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vcl::qt {

namespace {

// ColorToRGB yields red in the low byte, green in the next and blue in the third, and the shifts
// take them out in that order. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ToQColor(int color) {
    uint32_t rgb = ColorToRGB(TColor(uint32_t(color)));
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Only the Base role changes, which is the background of text entry areas and item views; every
// other colour stays as the widget's current palette has it.
void SetBaseColor(QWidget* w, int color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    w->setPalette(pal);
}

// Sets FSyncing for the length of a scope, keeping an outer one.
class TSync {
public:
    // The flag's value is saved before it is set, and the destructor puts that value back. A TSync
    // inside another one (UpdateText called from UpdateState) therefore saves true and restores
    // true, and the outer scope stays guarded until it ends.
    explicit TSync(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
    ~TSync() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

// ---- Masked edit ---------------------------------------------------------------------------

class TMaskEditView;

// Installed after the common filter, so it runs first: the model learns where the cursor is
// before it gets the key, and the cursor it leaves is shown once the key is through.
class TCursorSync : public QObject {
public:
    // place is the view's routine that copies the model's selection onto the line edit; the filter
    // calls it through the queue, never directly.
    TCursorSync(TCustomMaskEdit& edit, std::function<void()> place)
        : FEdit(edit), FPlace(std::move(place)) {}
    // Every branch returns false, so each event still reaches the common filter and the widget
    // after this one has looked at it.
    bool eventFilter(QObject* object, QEvent* event) override {
        // Not a line edit any more while the widget is being destroyed.
        auto* line = qobject_cast<QLineEdit*>(object);
        if (!line) return false;
        // The queued call runs on a later turn of the event loop, so it overrides whatever
        // selection the focus change made.
        if (event->type() == QEvent::FocusIn) {
            // After Qt's own focus handling (which selects all on Tab): the model's cursor,
            // on the first position to fill.
            QMetaObject::invokeMethod(
                this, [this] { FPlace(); }, Qt::QueuedConnection);
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            line->deselect(); // no overwrite cursor left drawn in an edit without the focus
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        // With a selection, the model gets its start and length; otherwise it gets the cursor
        // position and length 0. For example, selecting "bc" in "abcd" sends start 1 and length 2.
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const int length = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
        FEdit.SetSelStart(start);
        FEdit.SetSelLength(length);
        // start and length are captured by value. Once the key has gone through the common filter
        // and the widget, the model's selection is compared with what it was told before the key.
        QMetaObject::invokeMethod(
            this,
            [this, start, length] {
                // Only a cursor the model moved is put back; Qt's own moves stay.
                if (FEdit.SelStart() != start || FEdit.SelLength() != length) FPlace();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    TCustomMaskEdit& FEdit;
    std::function<void()> FPlace;
};

class TMaskEditView : public TWidgetView {
public:
    // The filter is parented to the edit, so it is destroyed with the widget. Its callback
    // captures the view and calls PlaceCursor with FSyncing handled there.
    explicit TMaskEditView(TControl& c) : TWidgetView(c, new QLineEdit) {
        auto* edit = Edit();
        auto* sync = new TCursorSync(Model(), [this] { PlaceCursor(); });
        sync->setParent(edit);
        edit->installEventFilter(sync);
        // Pastes and edits Qt makes by itself arrive as a whole new edit text.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
            // The guard ignores edits made while the view itself writes the model's text into the
            // widget.
            if (FSyncing) return;
            // The model learns where Qt left the cursor before it takes the new text. UpdateText
            // then shows the text and cursor the model settled on, which may differ from what was
            // pasted or typed.
            Model().SetSelStart(Edit()->cursorPosition());
            Model().UserEditText(FromQString(text));
            UpdateText();
        });
    }

protected:
    void UpdateText() override {
        // The guard stays on through PlaceCursor as well, so the widget's own signals during the
        // rewrite go nowhere.
        TSync s(FSyncing);
        QString text = ToQString(Model().EditText());
        // setText is called only on a difference, while PlaceCursor runs in every case, so the
        // cursor follows the model even when the text is unchanged.
        if (Edit()->text() != text) Edit()->setText(text);
        PlaceCursor();
    }
    void UpdateState() override {
        Edit()->setReadOnly(Model().ReadOnly());
        // The widget's own limit is set high, so it never cuts input that the model would accept.
        Edit()->setMaxLength(32767); // the model holds the limit
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }
    TCustomMaskEdit& Model() const { return static_cast<TCustomMaskEdit&>(Control()); }
    // For example, a masked, focused edit with start 3, length 0 and MaxChars 8 selects (3,1).
    // Start 8 shows a plain cursor at 8. Without focus, a length of 2 becomes a cursor at start
    // with nothing selected.
    void PlaceCursor() {
        TSync s(FSyncing);
        int start = Model().SelStart(), length = Model().SelLength();
        // A masked edit overwrites: the cursor covers the character it replaces. Without the
        // focus there is neither cursor nor selection to show.
        if (!Model().Focused())
            length = 0;
        else if (Model().IsMasked() && length == 0 && start < Model().Mask().MaxChars())
            length = 1;
        if (length > 0)
            Edit()->setSelection(start, length);
        else
            Edit()->setCursorPosition(start);
    }
};

// ---- Memo ----------------------------------------------------------------------------------

QString ToPlain(const std::string& text) {
    // "\r\n" is replaced first, so each pair becomes a single break rather than two. For example,
    // "a\r\nb\rc" becomes "a\nb\nc".
    QString s = ToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

// Runs a function before a key reaches the common filter (installed after it).
class TBeforeKey : public QObject {
public:
    explicit TBeforeKey(std::function<void()> f) : FBefore(std::move(f)) {}
    // The filter only observes key presses: it calls the function and returns false, so the key
    // still goes on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) FBefore();
        return false;
    }

private:
    std::function<void()> FBefore;
};

class TMemoView : public TWidgetView {
public:
    explicit TMemoView(TControl& c) : TWidgetView(c, new QPlainTextEdit) {
        // The model counts a line break as two characters; Qt as one.
        auto* sync = new TBeforeKey([this] {
            QTextCursor cursor = Memo()->textCursor();
            const QString text = Memo()->toPlainText();
            // The model position is the Qt position plus the number of breaks before it. For
            // example, in "ab\ncd" Qt position 4 has one '\n' to its left, so it maps to 5, which
            // is the place after 'c' in "ab\r\ncd".
            auto model = [&](int pos) { return pos + int(text.left(pos).count(QChar('\n'))); };
            int start = model(cursor.selectionStart()), end = model(cursor.selectionEnd());
            Model().SetSelStart(start);
            Model().SetSelLength(end - start);
        });
        sync->setParent(Memo());
        Memo()->installEventFilter(sync);
        // The viewport gets the same filter as the editor, so a key press reaching either one
        // brings the model's selection up to date first.
        Memo()->viewport()->installEventFilter(sync);
        // textChanged also fires for setPlainText, and that case is what the FSyncing check
        // screens out.
        QObject::connect(Memo(), &QPlainTextEdit::textChanged, Memo(), [this] {
            if (FSyncing) return;
            QString plain = Memo()->toPlainText();
            // Qt's single '\n' breaks go back to the model's "\r\n" before the model takes the
            // whole text as input.
            plain.replace(QChar('\n'), QStringLiteral("\r\n"));
            Model().UserInput(FromQString(plain));
            // The widget is rewritten only when the model's text, normalised, differs from what it
            // shows, such as when the model refused or changed the input.
            if (Memo()->toPlainText() != ToPlain(Model().Text())) UpdateText();
        });
    }

protected:
    void UpdateText() override {
        TSync s(FSyncing);
        QString text = ToPlain(Model().Text());
        if (Memo()->toPlainText() != text) Memo()->setPlainText(text);
    }
    void UpdateState() override {
        Memo()->setReadOnly(Model().ReadOnly());
        Memo()->setLineWrapMode(Model().WordWrap() ? QPlainTextEdit::WidgetWidth
                                                   : QPlainTextEdit::NoWrap);
        // Each bar is either always on or always off, never shown only when needed. ssBoth turns
        // on both, and any other style turns on at most the one it names.
        TScrollStyle bars = Model().ScrollBars();
        bool h = bars == TScrollStyle::ssHorizontal || bars == TScrollStyle::ssBoth;
        bool v = bars == TScrollStyle::ssVertical || bars == TScrollStyle::ssBoth;
        Memo()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        Memo()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(Widget()); }
    TCustomMemo& Model() const { return static_cast<TCustomMemo&>(Control()); }
};

// ---- Radio button --------------------------------------------------------------------------

class TRadioButtonView : public TWidgetView {
public:
    explicit TRadioButtonView(TControl& c) : TWidgetView(c, new QRadioButton) {
        Button()->setAutoExclusive(false); // the model unchecks the others
        // With auto-exclusive off, a click on a checked radio button unchecks it in Qt.
        // UpdateState then puts back whatever Checked value the model holds after ButtonClicked.
        QObject::connect(Button(), &QRadioButton::clicked, Button(), [this] {
            if (FSyncing) return;
            static_cast<TRadioButton&>(Control()).ButtonClicked();
            UpdateState();
        });
    }

protected:
    void UpdateText() override {
        Button()->setText(ToQString(Control().Caption()));
        // setText would give the button a mnemonic from an '&' in the caption; clearing it leaves
        // the accelerator to the model.
        Button()->setShortcut(QKeySequence()); // the accelerator is the model's
    }
    void UpdateState() override {
        TSync s(FSyncing);
        auto& model = static_cast<TRadioButton&>(Control());
        Button()->setChecked(model.Checked());
        // Left-justified: the caption left of the button.
        Button()->setLayoutDirection(
            model.Alignment() == TAlignment::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    }

private:
    QRadioButton* Button() const { return static_cast<QRadioButton*>(Widget()); }
};

// ---- Combo box -----------------------------------------------------------------------------

class TComboWidget : public QComboBox {
public:
    // Only non-list styles get a line edit. The view's lineEdit() checks are null for list styles,
    // so text updates and typed input are skipped there.
    explicit TComboWidget(TCustomComboBox& model) : FModel(model) {
        setEditable(!model.IsListStyle());
    }
    void showPopup() override {
        // The model is told before the list opens, so its DroppedDown already reads true while the
        // popup is showing.
        FModel.SetDroppedDown(true);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // The model is told after the list has closed.
        FModel.SetDroppedDown(false);
    }

private:
    TCustomComboBox& FModel;
};

class TComboBoxView : public TWidgetView {
public:
    explicit TComboBoxView(TControl& c)
        : TWidgetView(c, new TComboWidget(static_cast<TCustomComboBox&>(c))) {
        // activated comes from a user's choice, not from setCurrentIndex. After UserSelect,
        // UpdateState shows the model's ItemIndex, which may not be the row that was picked.
        QObject::connect(Combo(), &QComboBox::activated, Combo(), [this](int index) {
            if (FSyncing) return;
            Model().UserSelect(index);
            UpdateState();
        });
        if (QLineEdit* edit = Combo()->lineEdit())
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
                if (FSyncing) return;
                // Typed text goes to the model as it changes; the edit is not rewritten here.
                Model().UserInput(FromQString(text));
            });
    }

protected:
    void UpdateText() override {
        TSync s(FSyncing);
        if (QLineEdit* edit = Combo()->lineEdit()) {
            QString text = ToQString(Model().Text());
            if (edit->text() != text) edit->setText(text);
        }
    }
    void UpdateState() override {
        TSync s(FSyncing);
        TStrings* items = Model().Items();
        // The list is refilled only when the count or some item's text differs. For example, items
        // {"a","b"} against a combo showing {"a","c"} differ at 1, so the combo is cleared and
        // refilled.
        bool same = Combo()->count() == items->Count();
        for (int i = 0; same && i < items->Count(); ++i)
            same = Combo()->itemText(i) == ToQString(items->Get(i));
        if (!same) {
            Combo()->clear();
            for (int i = 0; i < items->Count(); ++i)
                Combo()->addItem(ToQString(items->Get(i)));
        }
        Combo()->setMaxVisibleItems(Model().DropDownCount());
        // An ItemIndex of -1 leaves the combo with no current item.
        Combo()->setCurrentIndex(Model().ItemIndex());
        UpdateText(); // setting the index rewrites the edit
        // The popup is opened or closed through QComboBox's own functions. This bypasses
        // TComboWidget's overrides, so showing the model's state does not report back into
        // SetDroppedDown.
        if (Model().DroppedDown() != Combo()->view()->isVisible()) {
            if (Model().DroppedDown())
                Combo()->QComboBox::showPopup();
            else
                Combo()->QComboBox::hidePopup();
        }
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
    TCustomComboBox& Model() const { return static_cast<TCustomComboBox&>(Control()); }
};

// ---- Spin edit -----------------------------------------------------------------------------

// A line edit with the two arrow buttons inside its right edge, as the VCL's spin edit draws
// them. The arrows step the model; they never take the focus from the edit.
class TSpinWidget : public QLineEdit {
public:
    TSpinWidget() {
        // The buttons are children of the edit. NoFocus keeps the edit's focus while they are
        // clicked, and auto-repeat keeps stepping while an arrow is held down.
        for (QToolButton** b : {&FUp, &FDown}) {
            *b = new QToolButton(this);
            (*b)->setFocusPolicy(Qt::NoFocus);
            (*b)->setAutoRepeat(true);
            (*b)->setCursor(Qt::ArrowCursor);
        }
        FUp->setArrowType(Qt::UpArrow);
        FDown->setArrowType(Qt::DownArrow);
    }
    QToolButton* Up() const { return FUp; }
    QToolButton* Down() const { return FDown; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        // For example, at height 22, w = max(11, min(17, 18)) = 17 and h = 10. The up arrow sits
        // at (width-18, 1, 17, 10) and the down arrow at (width-18, 11, 17, 10). At height 12, w
        // is clamped up to 11.
        const int w = std::max(11, std::min(17, height() - 4));
        const int h = (height() - 2) / 2;
        FUp->setGeometry(width() - w - 1, 1, w, h);
        // The down button takes the remaining height, so with an odd height it gets the extra
        // pixel. For example, height 23 gives up 10 and down 11.
        FDown->setGeometry(width() - w - 1, 1 + h, w, height() - 2 - h);
        // The right text margin of w+1 keeps the text from running under the arrows.
        setTextMargins(0, 0, w + 1, 0);
    }

private:
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
};

class TSpinEditView : public TWidgetView {
public:
    explicit TSpinEditView(TControl& c) : TWidgetView(c, new TSpinWidget) {
        QObject::connect(Edit(), &QLineEdit::textEdited, Edit(), [this](const QString& text) {
            if (FSyncing) return;
            // The model takes the typed text, and the edit is rewritten only when the model holds
            // something else, such as after it refused a character.
            Model().UserInput(FromQString(text));
            if (FromQString(Edit()->text()) != Model().Text()) UpdateText();
        });
        QObject::connect(Edit()->Up(), &QToolButton::clicked, Edit(), [this] {
            // The arrows are not guarded by FSyncing. Each click steps the model, and the edit
            // then shows the model's new text.
            Model().UpClick();
            UpdateText();
        });
        QObject::connect(Edit()->Down(), &QToolButton::clicked, Edit(), [this] {
            Model().DownClick();
            UpdateText();
        });
    }

protected:
    void UpdateText() override {
        TSync s(FSyncing);
        QString text = ToQString(Model().Text());
        if (Edit()->text() != text) Edit()->setText(text);
    }
    void UpdateState() override {
        // The edit becomes read-only when the control is ReadOnly or its editor is disabled. With
        // only EditorEnabled off, the arrows stay enabled and can still step the value.
        Edit()->setReadOnly(Model().ReadOnly() || !Model().EditorEnabled());
        Edit()->setMaxLength(32767);
        Edit()->Up()->setEnabled(!Model().ReadOnly());
        Edit()->Down()->setEnabled(!Model().ReadOnly());
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    TSpinWidget* Edit() const { return static_cast<TSpinWidget*>(Widget()); }
    TSpinEdit& Model() const { return static_cast<TSpinEdit&>(Control()); }
};

// ---- List box ------------------------------------------------------------------------------

class TListBoxView : public TWidgetView {
public:
    explicit TListBoxView(TControl& c) : TWidgetView(c, new QListWidget) {
        // The model selects; the widget only shows.
        List()->setSelectionMode(QAbstractItemView::NoSelection);
        QObject::connect(List(), &QListWidget::itemPressed, List(), [this](QListWidgetItem* item) {
            if (FSyncing) return;
            // The modifiers held at the press go with the row, so the model can treat shift and
            // control clicks as it chooses.
            Model().UserSelect(List()->row(item), ShiftStateOf(QApplication::keyboardModifiers()));
            UpdateState();
        });
    }

protected:
    void UpdateState() override {
        TSync s(FSyncing);
        TStrings* items = Model().Items();
        // Items are remade only when the count differs. With the same count, the loop below
        // updates only the texts that changed.
        if (List()->count() != items->Count()) {
            List()->clear();
            for (int i = 0; i < items->Count(); ++i)
                List()->addItem(ToQString(items->Get(i)));
        }
        for (int i = 0; i < items->Count(); ++i) {
            QListWidgetItem* item = List()->item(i);
            if (item->text() != ToQString(items->Get(i))) item->setText(ToQString(items->Get(i)));
            QModelIndex index = List()->model()->index(i, 0);
            List()->selectionModel()->select(index, Model().Selected(i)
                                                        ? QItemSelectionModel::Select
                                                        : QItemSelectionModel::Deselect);
        }
        // The list scrolls to the model's ItemIndex; -1 leaves the scroll position as it is.
        if (Model().ItemIndex() >= 0) List()->scrollToItem(List()->item(Model().ItemIndex()));
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QListWidget* List() const { return static_cast<QListWidget*>(Widget()); }
    TCustomListBox& Model() const { return static_cast<TCustomListBox&>(Control()); }
};

// ---- List view -----------------------------------------------------------------------------

// Draws the lines between a report's cells when the list view asks for grid lines.
class TGridLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool Lines = false;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Each cell's right and bottom edges are drawn after normal painting, so neighbouring
        // cells share one line. save and restore keep the pen out of later painting.
        QStyledItemDelegate::paint(painter, option, index);
        if (!Lines) return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect& r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

class TListViewWidget : public QTreeWidget {
public:
    // The delegate is parented to the widget, so it lives as long as the widget and replaces the
    // default item delegate.
    explicit TListViewWidget(TCustomListView& model) : FModel(model) { setItemDelegate(Delegate); }
    bool Syncing = false;
    TGridLinesDelegate* Delegate = new TGridLinesDelegate(this);

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Qt handles the press first. Presses are reported only with the left button and outside a
        // sync, and a press on empty space reports -1.
        QTreeWidget::mousePressEvent(event);
        if (Syncing || event->button() != Qt::LeftButton) return;
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        FModel.UserClick(item ? indexOfTopLevelItem(item) : -1, ShiftStateOf(event->modifiers()));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Double clicks are reported without checking Syncing, and a double click on empty space
        // reports -1.
        QTreeWidget::mouseDoubleClickEvent(event);
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        FModel.UserDblClick(item ? indexOfTopLevelItem(item) : -1);
    }

private:
    TCustomListView& FModel;
};

Qt::Alignment AlignmentOf(TAlignment a) {
    // taRightJustify maps to right, taCenter to the horizontal centre, and any other value to
    // left; every result is also vertically centred.
    Qt::Alignment q = a == TAlignment::taRightJustify ? Qt::AlignRight
                      : a == TAlignment::taCenter     ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    return q | Qt::AlignVCenter;
}

class TListViewView : public TWidgetView {
public:
    explicit TListViewView(TControl& c)
        : TWidgetView(c, new TListViewWidget(static_cast<TCustomListView&>(c))) {
        // Every entry is a top-level item with no expand decorations, which is why the index of a
        // top-level item stands for the row.
        Tree()->setRootIsDecorated(false);
        Tree()->setSelectionMode(QAbstractItemView::NoSelection);
        Tree()->setEditTriggers(QAbstractItemView::NoEditTriggers); // the model starts edits
        QObject::connect(Tree()->header(), &QHeaderView::sectionClicked, Tree(), [this](int i) {
            if (!FSyncing) Model().UserColumnClick(i);
        });
        // itemChanged fires for both text and check-state changes, including the ones UpdateState
        // makes. Changed sorts these out.
        QObject::connect(Tree(), &QTreeWidget::itemChanged, Tree(),
                         [this](QTreeWidgetItem* item, int column) { Changed(item, column); });
    }

protected:
    void UpdateState() override {
        TSync s(FSyncing);
        // mousePressEvent reads this flag. It stays set while items are made to match the model
        // and is cleared before any editor opens.
        static_cast<TListViewWidget*>(Tree())->Syncing = true;
        TCustomListView& m = Model();
        const bool report = m.ViewStyle() == TViewStyle::vsReport;
        // A report shows max(1, number of columns) columns, so a report without columns still has
        // one blank-headed column; every other style shows one column.
        const int columns = report ? std::max(1, m.Columns()->Count()) : 1;
        Tree()->setColumnCount(columns);
        Tree()->setHeaderHidden(!report || !m.ShowColumnHeaders());
        QStringList labels;
        for (int i = 0; i < columns; ++i)
            labels << (i < m.Columns()->Count() ? ToQString(m.Column(i)->Caption()) : QString());
        Tree()->setHeaderLabels(labels);
        static_cast<TListViewWidget*>(Tree())->Delegate->Lines = report && m.GridLines();
        for (int i = 0; report && i < m.Columns()->Count(); ++i) {
            // A negative width leaves the column at the widget's own width.
            if (m.Column(i)->Width() >= 0) Tree()->setColumnWidth(i, m.Column(i)->Width());
            // A header stands over its column the way the column's cells do.
            Tree()->headerItem()->setTextAlignment(i, AlignmentOf(m.Column(i)->Alignment()));
        }
        // Icon style shows the large images, the other styles the small ones.
        TCustomImageList* images =
            AsImageList(m.ViewStyle() == TViewStyle::vsIcon ? m.LargeImages() : m.SmallImages());
        Tree()->setIconSize(images ? QSize(images->Width(), images->Height()) : QSize());
        TListItems* items = m.Items();
        // Surplus items are deleted from the end and missing ones are added blank, so that rows
        // match the items by index before each one is filled.
        while (Tree()->topLevelItemCount() > items->Count())
            delete Tree()->takeTopLevelItem(Tree()->topLevelItemCount() - 1);
        while (Tree()->topLevelItemCount() < items->Count())
            Tree()->addTopLevelItem(new QTreeWidgetItem);
        for (int i = 0; i < items->Count(); ++i) {
            TListItem* li = items->Item(i);
            QTreeWidgetItem* qi = Tree()->topLevelItem(i);
            qi->setText(0, ToQString(li->Caption()));
            const QImage picture = images ? images->Picture(li->ImageIndex()) : QImage();
            // An image list without a picture for the index gives a null image, and the row then
            // shows no icon.
            qi->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
            for (int col = 1; col < columns; ++col) {
                TStrings* sub = li->SubItems();
                // Column col shows SubItems[col-1]. For example, with 3 columns and one sub-item,
                // column 1 shows it and column 2 is empty.
                qi->setText(col, col - 1 < sub->Count() ? ToQString(sub->Get(col - 1)) : QString());
                if (col < m.Columns()->Count())
                    qi->setTextAlignment(col, AlignmentOf(m.Column(col)->Alignment()));
            }
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (m.Checkboxes()) flags |= Qt::ItemIsUserCheckable;
            // Edit triggers are off, so the editable flag matters only for the editItem call at
            // the end, on the item the model is editing.
            if (m.ItemEditing() == li) flags |= Qt::ItemIsEditable;
            qi->setFlags(flags);
            if (m.Checkboxes())
                qi->setCheckState(0, li->Checked() ? Qt::Checked : Qt::Unchecked);
            else
                qi->setData(0, Qt::CheckStateRole, QVariant());
            QModelIndex index = Tree()->model()->index(i, 0);
            // Rows extends the selection across every column of the row.
            Tree()->selectionModel()->select(
                index,
                (li->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                    QItemSelectionModel::Rows);
            // The focused item becomes current without changing the selection made just above.
            if (li->Focused())
                Tree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        static_cast<TListViewWidget*>(Tree())->Syncing = false;
        // The editor opens last, once every item carries its flags.
        if (TListItem* editing = m.ItemEditing())
            Tree()->editItem(Tree()->topLevelItem(editing->Index()), 0);
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }
    TCustomListView& Model() const { return static_cast<TCustomListView&>(Control()); }
    void Changed(QTreeWidgetItem* qi, int column) {
        // Only column 0 matters, because it carries both the caption and the check box. Items
        // outside the model's range are ignored.
        if (FSyncing || column != 0) return;
        int i = Tree()->indexOfTopLevelItem(qi);
        if (i < 0 || i >= Model().Items()->Count()) return;
        TListItem* li = Model().Items()->Item(i);
        if (Model().ItemEditing() == li) {
            // An item under edit reports its new text as the end of the caption edit, and the
            // model then decides what the caption becomes.
            Model().EndEditCaption(FromQString(qi->text(0)));
            UpdateState();
            return;
        }
        bool checked = qi->checkState(0) == Qt::Checked;
        // A toggle is sent only when the widget's check state differs from the model's, so a text
        // change or a repeated signal does not toggle it.
        if (Model().Checkboxes() && checked != li->Checked()) {
            Model().UserToggleCheck(i);
            UpdateState();
        }
    }
};

// ---- Tree view -----------------------------------------------------------------------------

// The widget's items are made again from the nodes after each change; clicks, the expand
// buttons and keys go to the model, which decides and is then shown.
class TTreeViewView : public TWidgetView {
public:
    explicit TTreeViewView(TControl& c) : TWidgetView(c, new QTreeWidget) {
        Tree()->setHeaderHidden(true);
        Tree()->setColumnCount(1);
        // Qt's single selection is shown, but UpdateState overwrites it with the model's selected
        // node after every event.
        Tree()->setSelectionMode(QAbstractItemView::SingleSelection);
        Tree()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QObject::connect(Tree(), &QTreeWidget::itemClicked, Tree(),
                         [this](QTreeWidgetItem* item, int) {
                             if (FSyncing) return;
                             // A node that has left the tree reaches the model as null.
                             Model().UserClick(LiveNodeOf(item));
                             UpdateState();
                         });
        // Expanding and collapsing both go to UserToggle. UpdateState then sets each item's
        // expansion from the model, so a refused change is undone on screen.
        auto toggled = [this](QTreeWidgetItem* item) {
            if (FSyncing) return;
            Model().UserToggle(LiveNodeOf(item));
            UpdateState();
        };
        QObject::connect(Tree(), &QTreeWidget::itemExpanded, Tree(), toggled);
        QObject::connect(Tree(), &QTreeWidget::itemCollapsed, Tree(), toggled);
    }

protected:
    void UpdateState() override {
        TSync s(FSyncing);
        TCustomTreeView& m = Model();
        // The root decoration appears only when both ShowRoot and ShowButtons are on.
        Tree()->setRootIsDecorated(m.ShowRoot() && m.ShowButtons());
        Tree()->setIndentation(m.Indent());
        // Items are kept while the shape of the tree stays: a signal of the widget may be
        // running for one of them.
        if (!SameShape()) Rebuild();
        QTreeWidgetItem* selected = nullptr;
        // Texts are refreshed on every item even when the shape is kept, and the item of the
        // selected node is remembered for later.
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
            TTreeNode* node = NodeOf(*it);
            (*it)->setText(0, ToQString(node->Text()));
            if (node->Selected()) selected = *it;
        }
        // Parents after children would collapse nothing; expand from the leaves upward.
        std::vector<QTreeWidgetItem*> items;
        // The items are collected in preorder; walking the list backwards visits children before
        // their parents.
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            items.push_back(*it);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            (*it)->setExpanded(NodeOf(*it)->Expanded());
        // Clearing first leaves at most one selected item, and none at all when no node is
        // selected.
        Tree()->clearSelection();
        if (selected) {
            Tree()->setCurrentItem(selected);
            selected->setSelected(true);
        }
    }
    void UpdateColor() override { SetBaseColor(Widget(), Control().Color()); }

private:
    QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }
    TCustomTreeView& Model() const { return static_cast<TCustomTreeView&>(Control()); }
    static TTreeNode* NodeOf(QTreeWidgetItem* item) {
        // The node pointer is stored under UserRole by Rebuild. A null item, such as the parent of
        // a top-level item, gives null, which matches a root node's Parent().
        return item ? static_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    }
    // The node of an item the user touched, when it is still in the tree: items are remade
    // only after an update of the nodes ends.
    TTreeNode* LiveNodeOf(QTreeWidgetItem* item) const {
        // This is a linear search through the model's traversal order, so the cost grows with the
        // number of nodes.
        TTreeNode* node = NodeOf(item);
        TTreeNodes* nodes = Model().Items();
        for (int i = 0; node && i < nodes->Count(); ++i)
            if (nodes->Item(i) == node) return node;
        return nullptr;
    }
    // Whether the items stand for the nodes in traversal order, each under its parent's item.
    bool SameShape() const {
        TTreeNodes* nodes = Model().Items();
        // For example, nodes A, A1, B match items A, A1 under A, and B. After B is deleted, the
        // walk reaches item B at i = 2 with count 2 and returns false.
        int i = 0;
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it, ++i) {
            if (i >= nodes->Count() || NodeOf(*it) != nodes->Item(i)) return false;
            if (NodeOf((*it)->parent()) != nodes->Item(i)->Parent()) return false;
        }
        // More nodes than items also means a different shape.
        return i == nodes->Count();
    }
    void Rebuild() {
        // clear deletes every item first. The nodes are then added depth first, each item before
        // its children, which is the order SameShape compares against.
        Tree()->clear();
        std::function<void(TTreeNode*, QTreeWidgetItem*)> add = [&](TTreeNode* node,
                                                                    QTreeWidgetItem* parent) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree());
            item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(node));
            for (int i = 0; i < node->Count(); ++i)
                add(node->Item(i), item);
        };
        // Roots are walked from the first node along its siblings.
        for (TTreeNode* n = Model().Items()->GetFirstNode(); n; n = n->getNextSibling())
            add(n, nullptr);
    }
};

// ---- Bit button ----------------------------------------------------------------------------

// The glyph's image for the state, its transparent colour left out.
QIcon GlyphIcon(const TButtonGlyph& glyph, bool enabled) {
    TSize size = glyph.ImageSize();
    // A glyph of zero width gives an empty icon.
    if (size.cx == 0) return {};
    TBitmap picture;
    picture.SetSize(size.cx, size.cy);
    TColor key = glyph.Glyph()->GetTransparentColor();
    picture.Canvas()->Brush()->SetColor(key);
    // The canvas is filled with the transparent colour first, so pixels the glyph leaves untouched
    // carry that colour.
    picture.Canvas()->FillRect({0, 0, size.cx, size.cy});
    glyph.DrawImage(*picture.Canvas(), {0, 0},
                    enabled ? TButtonState::bsUp : TButtonState::bsDisabled);
    QImage image = picture.Image().convertToFormat(QImage::Format_ARGB32);
    uint32_t rgb = ColorToRGB(key);
    // This uses the same byte order as ToQColor.
    QRgb transparent = qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF)) image.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(image));
}

// The standard picture of a bit button's kind, drawn once per kind: green ticks for the
// answers that go on, red crosses for those that stop, the classic colours of these buttons.
QIcon KindIcon(TBitBtnKind kind) {
    // bkCustom has no standard picture.
    if (kind == TBitBtnKind::bkCustom) return {};
    // Kept to the end of the process: icons must not outlive the application by destruction.
    static auto& cache = *new std::map<TBitBtnKind, QIcon>;
    // Each kind is drawn only once; later calls return the cached icon.
    if (auto it = cache.find(kind); it != cache.end()) return it->second;
    // The pixmap is 18 by 18 pixels, the size TBitBtnView uses for kind icons.
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0, 128, 0), red(192, 0, 0), blue(0, 0, 160), olive(128, 128, 0);
    // pen sets round caps and joins with a default width of 2.5 and no brush, so the shapes after
    // it are drawn as outlines.
    auto pen = [&](const QColor& c, qreal w = 2.5) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };
    // The tick is shifted by dx. bkAll draws two of them, at -2 and at +3.
    auto tick = [&](qreal dx) {
        pen(green);
        p.drawPolyline(QPolygonF{{2 + dx, 9}, {6 + dx, 14}, {15 + dx, 3}});
    };
    auto cross = [&](const QColor& c) {
        pen(c);
        p.drawLine(QPointF(4, 4), QPointF(14, 14));
        p.drawLine(QPointF(14, 4), QPointF(4, 14));
    };
    auto letter = [&](const QString& text, const QColor& c) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, text);
    };
    switch (kind) {
    case TBitBtnKind::bkOK:
    case TBitBtnKind::bkYes:
        tick(0);
        break;
    case TBitBtnKind::bkAll:
        tick(-2);
        tick(3);
        break;
    case TBitBtnKind::bkCancel:
        cross(red);
        break;
    case TBitBtnKind::bkNo:
        pen(red, 2);
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        p.drawLine(QPointF(5, 13), QPointF(13, 5));
        break;
    case TBitBtnKind::bkAbort:
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(1, 1, 16, 16));
        pen(Qt::white, 2);
        p.drawLine(QPointF(6, 6), QPointF(12, 12));
        p.drawLine(QPointF(12, 6), QPointF(6, 12));
        break;
    case TBitBtnKind::bkHelp:
        letter(QStringLiteral("?"), blue);
        break;
    case TBitBtnKind::bkRetry: {
        pen(green, 2);
        // Arc angles are in sixteenths of a degree, so the arc starts at the top and sweeps three
        // quarters of the circle; the filled triangle at the top is its arrowhead.
        p.drawArc(QRectF(3, 3, 12, 12), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF{{9, 0}, {13, 3}, {9, 6}});
        break;
    }
    case TBitBtnKind::bkIgnore:
        pen(olive, 2);
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        p.drawPolyline(QPolygonF{{11, 5}, {15, 9}, {11, 13}});
        break;
    case TBitBtnKind::bkClose:
        // A door standing open.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(QRectF(4.5, 1.5, 10, 15));
        p.setBrush(olive);
        p.drawPolygon(QPolygonF{{4.5, 1.5}, {10.5, 3.5}, {10.5, 17.5}, {4.5, 16.5}});
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(8, 9, 1.5, 1.5));
        break;
    case TBitBtnKind::bkCustom:
        break;
    }
    // Painting must be finished before the pixmap becomes an icon.
    p.end();
    return cache[kind] = QIcon(pm);
}

class TBitBtnView : public TWidgetView {
public:
    explicit TBitBtnView(TControl& c) : TWidgetView(c, new QPushButton) {
        // Without auto-default, the button does not become the default when it gets the focus;
        // only the model's Default decides that.
        Button()->setAutoDefault(false);
        QObject::connect(Button(), &QPushButton::clicked, Button(), [this] {
            // Clicks go to the model's Click, except while the view is writing to the button.
            if (!FSyncing) Control().Click();
        });
    }

protected:
    void UpdateText() override {
        Button()->setText(ToQString(Control().Caption()));
        Button()->setShortcut(QKeySequence());
    }
    void UpdateState() override {
        auto& model = static_cast<TBitBtn&>(Control());
        Button()->setDefault(model.Default());
        TSize size = model.ButtonGlyph().ImageSize();
        // A glyph of its own is shown at its own size, using its disabled image when the control
        // is disabled. Otherwise the kind's icon is shown at 18 by 18.
        if (size.cx > 0) {
            Button()->setIcon(GlyphIcon(model.ButtonGlyph(), model.Enabled()));
            Button()->setIconSize(QSize(size.cx, size.cy));
        } else {
            // A kind's button without a picture of its own shows the kind's.
            Button()->setIcon(KindIcon(model.Kind()));
            Button()->setIconSize(QSize(18, 18));
        }
        // blGlyphRight mirrors the button, which puts the icon to the right of the caption.
        Button()->setLayoutDirection(
            model.Layout() == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // The button keeps its style's colours; the control's Color is not applied.
    void UpdateColor() override {}

private:
    QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
};

// This runs when this file's statics are initialised, so the views are registered as soon as the
// code is loaded.
[[maybe_unused]] const bool gRegistered = [] {
    RegisterCtrlsViews();
    return true;
}();

} // namespace

// Each control class is paired with the view class defined in this file, so that control gets that
// view.
void RegisterCtrlsViews() {
    RegisterView<TCustomMaskEdit, TMaskEditView>();
    RegisterView<TCustomMemo, TMemoView>();
    RegisterView<TRadioButton, TRadioButtonView>();
    RegisterView<TCustomComboBox, TComboBoxView>();
    RegisterView<TCustomListBox, TListBoxView>();
    RegisterView<TCustomListView, TListViewView>();
    RegisterView<TCustomTreeView, TTreeViewView>();
    RegisterView<TBitBtn, TBitBtnView>();
    RegisterView<TSpinEdit, TSpinEditView>();
}

} // namespace vcl::qt
