/*
 * Runs a parsed script against the live Qt interface. TRunner filters Show events across the
 * application to notice dialogs, and spins its own QEventLoop. Step runs one line per timer tick,
 * scheduling the next tick before executing, so lines that close a modal window still run while a
 * command waits inside it. FPumping, FResponding and FHolding, together with FAnswered, hold the
 * next step back while events are pumped, an answer is pending, or an answered window is still
 * closing. Fail and Finish end the run: they close open modal windows and quit the loop with 1 or
 * 0.
 */
#include "suite/shell/ScriptRunner.h"

#include "suite/shell/ProgramHost.h"
#include "suite/shell/ShellWindows.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cctype>
#include <cstdlib>
#include <map>
#include <ostream>

namespace shell {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

// A button's caption as a person names it: "&" marks and a trailing "(&X)" dropped.
QString PlainCaption(QString text) {
    // For example, "Cancel(&C)" becomes "Cancel" and "&OK" becomes "OK".
    text.remove(QRegularExpression("\\(&.\\)$"));
    text.remove('&');
    return text.trimmed();
}

// The names a script may use for the message dialogs' buttons.
bool ButtonMatches(const QAbstractButton* b, const std::string& name) {
    // Matching is tried in order: the plain caption, then the object name (both ignoring case),
    // then the captions listed under the English name, compared as prefixes.
    const QString caption = PlainCaption(b->text());
    const QString want = Q(name);
    if (caption.compare(want, Qt::CaseInsensitive) == 0) return true;
    if (b->objectName().compare(want, Qt::CaseInsensitive) == 0) return true;
    static const std::map<std::string, std::vector<const char*>> aliases = {
        {"ok", {"确定", "確定"}}, {"cancel", {"取消"}},        {"yes", {"是"}},
        {"no", {"否"}},           {"abort", {"中断", "中斷"}}, {"retry", {"重试", "重試"}},
        {"ignore", {"忽略"}},     {"all", {"全部"}},           {"notoall", {"全否"}},
        {"yestoall", {"全是"}},   {"help", {"帮助", "幫助"}}};
    const auto it = aliases.find(rtl::LowerCase(name));
    if (it == aliases.end()) return false;
    for (const char* a : it->second)
        if (caption.startsWith(QString::fromUtf8(a))) return true;
    return false;
}

// A name accepted by ParseScriptKey but missing here leaves key 0, and KeyByName then returns
// false.
const std::pair<const char*, int> kKeys[] = {
    {"tab", Qt::Key_Tab},     {"enter", Qt::Key_Return},
    {"esc", Qt::Key_Escape},  {"escape", Qt::Key_Escape},
    {"up", Qt::Key_Up},       {"down", Qt::Key_Down},
    {"left", Qt::Key_Left},   {"right", Qt::Key_Right},
    {"home", Qt::Key_Home},   {"end", Qt::Key_End},
    {"pgup", Qt::Key_PageUp}, {"pgdn", Qt::Key_PageDown},
    {"del", Qt::Key_Delete},  {"backspace", Qt::Key_Backspace},
    {"space", Qt::Key_Space}, {"insert", Qt::Key_Insert},
};

// A key of the language (Script.h) as Qt names it; Shift+Tab is Qt's back-tab.
bool KeyByName(const std::string& word, int& key, Qt::KeyboardModifiers& mods) {
    TScriptKey k;
    if (!ParseScriptKey(word, k)) return false;
    key = 0;
    if (k.Base.size() == 1) {
        const char c = k.Base[0];
        // This relies on Qt's letter and digit codes being contiguous: "s" gives Key_A+18, which
        // is Key_S, and "7" gives Key_0+7.
        key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0');
    } else if (k.Base[0] == 'f' && k.Base.size() <= 3 && std::isdigit(k.Base[1])) {
        // E.g. "f10": atoi of "10" is 10, so the key is Key_F1+9, which is Key_F10.
        key = Qt::Key_F1 + std::atoi(k.Base.c_str() + 1) - 1;
    } else {
        for (const auto& [name, code] : kKeys)
            if (k.Base == name) key = code;
    }
    mods = Qt::NoModifier;
    if (k.Ctrl) mods |= Qt::ControlModifier;
    if (k.Alt) mods |= Qt::AltModifier;
    if (k.Shift) mods |= Qt::ShiftModifier;
    // ShiftModifier stays set alongside Key_Backtab.
    if (key == Qt::Key_Tab && k.Shift) key = Qt::Key_Backtab;
    return key != 0;
}

class TRunner : public QObject {
public:
    TRunner(const std::vector<TScriptLine>& lines, const TInstallation& inst,
            const TScriptOptions& options, std::ostream& out, std::ostream& err)
        : FLines(lines), FInst(inst), FOptions(options), FOut(out), FErr(err) {
        // Filtering qApp sees Show events of every widget, including dialogs opened by plug-in
        // code. The destructor removes the filter and deletes the main window; if it is already
        // gone, the QPointer is null and the delete does nothing.
        qApp->installEventFilter(this);
    }
    ~TRunner() override {
        qApp->removeEventFilter(this);
        delete FMain.data();
    }

    int Run() {
        // The first step is queued so it runs inside FLoop. exec returns once Finish quits the
        // loop.
        QTimer::singleShot(0, this, [this] { Step(); });
        FLoop.exec();
        return FExit;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && IsDialog(w)) DialogShown(w);
        }
        // The filter only observes, so every event still reaches its widget.
        return false;
    }

private:
    static bool IsDialog(QWidget* w) {
        return qobject_cast<QMessageBox*>(w) || w->isModal() || w->windowModality() != Qt::NonModal;
    }

    static QString DialogText(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text();
        return w->windowTitle();
    }

    QWidget* OpenDialog() const {
        // The active modal widget comes first; otherwise the first visible top-level window that
        // counts as a dialog is used.
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) return w;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && IsDialog(t)) return t;
        return nullptr;
    }

    void DialogShown(QWidget* w) {
        // Every dialog's text is kept for "expect dialog". An armed answer or pick is used up by
        // the first dialog shown after it.
        FLastDialog = S(DialogText(w));
        FOut << "dialog: " << FLastDialog << std::endl;
        if (FArmedAnswer.empty() && FArmedPick.empty()) return;
        const std::string answer = FArmedAnswer, pick = FArmedPick;
        const int line = FArmedLine;
        FArmedAnswer.clear();
        FArmedPick.clear();
        QPointer<QWidget> dialog(w);
        ++FResponding;
        // The response is posted so the dialog finishes showing first. If the dialog was deleted
        // in the meantime, that counts as success.
        QTimer::singleShot(0, this, [this, dialog, answer, pick, line] {
            // No command runs while the answer is given (it may let the event loop run).
            std::string why;
            const bool ok =
                !dialog || (answer.empty() ? Pick(dialog, pick, why) : Answer(dialog, answer, why));
            --FResponding;
            if (!ok) Fail(line, why);
            Answered(dialog);
        });
    }

    // ---- running

    // A window just answered closes when its own loop sees the answer: the next command
    // waits for that (a while at most).
    void Answered(QWidget* dialog) {
        FAnswered = dialog;
        FAnsweredAt.start();
    }
    bool WaitingForAnswer() {
        // Step waits while responses are queued, while a screenshot holds the loop, or while the
        // last answered window is still visible, for up to CommandTimeoutMs.
        if (FResponding > 0 || FHolding > 0) return true;
        return FAnswered && FAnswered->isVisible() &&
               FAnsweredAt.elapsed() < FOptions.CommandTimeoutMs;
    }

    void Step() {
        if (FDone) return;
        if (WaitingForAnswer()) {
            QTimer::singleShot(FOptions.StepDelayMs, this, [this] { Step(); });
            return;
        }
        // A command that lets the event loop run is not interrupted by the next one, unless
        // it waits in a dialog the next lines answer.
        if (FPumping > 0 && !OpenDialog()) {
            QTimer::singleShot(FOptions.StepDelayMs, this, [this] { Step(); });
            return;
        }
        // At the end of the script, a dialog still open or an armed answer never used makes the
        // run fail.
        if (FNext >= FLines.size()) {
            if (QWidget* d = OpenDialog())
                return Fail(FLines.empty() ? 0 : FLines.back().Line,
                            "the script ended with a dialog open: '" + S(DialogText(d)) + "'");
            if (!FArmedAnswer.empty() || !FArmedPick.empty())
                return Fail(FArmedLine, "no dialog came to answer");
            return Finish(0);
        }
        const TScriptLine& l = FLines[FNext++];
        // The next command runs from whatever event loop is then current: a command that
        // opens a modal window does not return until it is closed, and the commands after it
        // are what closes it.
        QTimer::singleShot(FOptions.StepDelayMs, this, [this] { Step(); });
        try {
            Execute(l);
        } catch (const EScriptError& e) {
            Fail(e.Line(), e.Reason());
        } catch (const std::exception& e) {
            Fail(l.Line, e.what());
        }
    }

    void Fail(int line, const std::string& reason) {
        // Only the first failure is reported; after Finish, FDone silences the rest.
        if (FDone) return;
        FErr << FOptions.Name << ":" << line << ": " << reason << std::endl;
        Finish(1);
    }

    void Finish(int code) {
        FDone = true;
        FExit = code;
        // Modal windows still open are closed so that every nested loop returns.
        for (int i = 0; i < 20; ++i) {
            QWidget* d = OpenDialog();
            if (!d) break;
            d->close();
            if (auto* dlg = qobject_cast<QDialog*>(d)) dlg->reject();
            QApplication::processEvents();
        }
        FLoop.quit();
    }

    [[noreturn]] void Error(const TScriptLine& l, const std::string& why) {
        throw EScriptError(l.Line, why);
    }

    void NeedMain(const TScriptLine& l) {
        if (!FMain) Error(l, "'" + l.Command + "' needs a log-in first (login <user> <password>)");
    }

    void NoDialogOpen(const TScriptLine& l) {
        if (QWidget* d = OpenDialog())
            Error(l, "a dialog is open: '" + S(DialogText(d)) +
                         "' (answer it first, or arm 'answer' before the command that opens it)");
    }

    // The do-while runs at least one pass even for 0 ms. Each pass handles events for up to 10 ms.
    void Pump(int ms) {
        QElapsedTimer t;
        t.start();
        ++FPumping;
        do
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < ms);
        --FPumping;
    }

    // The window the commands act on: an open dialog, else the last form, else the monitor
    // or the main window.
    QWidget* Current() const {
        // An open dialog wins, then the last form if visible, then FCurrent (the main window or
        // the monitor) if visible, then the main window.
        if (QWidget* d = OpenDialog()) return d;
        if (FMain && FMain->LastFormWindow() && FMain->LastFormWindow()->isVisible())
            return FMain->LastFormWindow();
        if (FCurrent && FCurrent->isVisible()) return FCurrent;
        return FMain;
    }

    QWidget* Find(const TScriptLine& l, const std::string& name) {
        // Names are compared ignoring case and the first match in findChildren order wins. The
        // current window is searched first, then other visible windows, then tool bar actions.
        auto search = [&](QWidget* root) -> QWidget* {
            if (!root) return nullptr;
            if (root->objectName().compare(Q(name), Qt::CaseInsensitive) == 0) return root;
            for (QWidget* w : root->findChildren<QWidget*>())
                if (w->objectName().compare(Q(name), Qt::CaseInsensitive) == 0) return w;
            return nullptr;
        };
        if (QWidget* w = search(Current())) return w;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                if (QWidget* w = search(t)) return w;
        // Tool bar actions are reached through their buttons.
        if (FMain)
            for (QToolBar* bar : FMain->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->objectName().compare(Q(name), Qt::CaseInsensitive) == 0)
                        return bar->widgetForAction(a);
        Error(l, "no control '" + name + "' in " +
                     (Current() ? "'" + S(Current()->windowTitle()) + "'" : "any window"));
    }

    void Activate(QWidget* w) {
        QWidget* top = w->window();
        if (!top->isVisible()) top->show();
        top->raise();
        top->activateWindow();
        // Pumping lets the show and activation events be handled before input arrives.
        Pump(5);
    }

    void Focus(QWidget* w) {
        Activate(w);
        // MouseFocusReason gives the widget the same focus reason a click would.
        if (w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::MouseFocusReason);
        Pump(5);
    }

    static void Click(QWidget* w, QPoint at) {
        const QPointF local(at), global(w->mapToGlobal(at));
        // A press and release at the same point are sent synchronously, like a single left click.
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        if (!w) return;
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
        // The focused widget of the target's window takes the key; a focus elsewhere (another
        // window not yet deactivated) does not.
        QWidget* to = target;
        // For example, if the target is a form's grid but the focus is on an edit in the same
        // form, the edit receives the key. With a null target (keys -), the focus widget always
        // receives it.
        if (QWidget* f = QApplication::focusWidget();
            f && (!target || f->window() == target->window()))
            to = f;
        QPointer<QWidget> guard(to);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(to, &press);
        // A key that closes the window may delete the receiver, in which case no release is sent.
        if (!guard) return;
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(to, &release);
    }

    void TypeText(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            // ASCII letters and digits use Qt's key code, which equals the upper-case ASCII value.
            // Any other character is sent as Key_unknown carrying the character as text.
            const int key = c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode())
                                                                      : int(Qt::Key_unknown);
            SendKey(target, key, Qt::NoModifier, QString(c));
        }
    }

    bool Answer(QWidget* dialog, const std::string& button, std::string& why) {
        // The first visible button that matches is clicked. Escape is the fallback only when no
        // button matches that name. On failure the visible captions are listed.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && ButtonMatches(b, button)) {
                b->click();
                return true;
            }
        if (rtl::SameText(button, "escape") || rtl::SameText(button, "esc")) {
            SendKey(dialog, Qt::Key_Escape, Qt::NoModifier, QString());
            return true;
        }
        QStringList have;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) have << PlainCaption(b->text());
        why = "the dialog '" + S(DialogText(dialog)) + "' has no button '" + button +
              "' (it has: " + S(have.join(", ")) + ")";
        return false;
    }

    // A lookup window: the first row of its list whose cell holds the text is chosen.
    bool Pick(QWidget* window, const std::string& text, std::string& why) {
        // A pick of "cancel" clicks a cancel button, or closes the window when it has none.
        if (rtl::SameText(text, "cancel")) {
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (b->isVisible() && ButtonMatches(b, "cancel")) {
                    b->click();
                    return true;
                }
            window->close();
            return true;
        }
        // Visible item views are searched row by row, and a cell matches if it contains the text,
        // case-sensitively. The click selects the row and Enter accepts it; if the window is still
        // open after that, its OK button is clicked.
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* m = view->model();
            if (!m || !view->isVisible()) continue;
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex i = m->index(r, c);
                    if (!m->data(i).toString().contains(Q(text))) continue;
                    view->scrollTo(i);
                    view->setFocus(Qt::MouseFocusReason);
                    Click(view->viewport(), view->visualRect(i).center());
                    QPointer<QWidget> guard(window);
                    SendKey(view, Qt::Key_Return, Qt::NoModifier, "\r");
                    if (guard && guard->isVisible())
                        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                            if (b->isVisible() && ButtonMatches(b, "ok")) {
                                b->click();
                                break;
                            }
                    return true;
                }
        }
        // A window that filters as one types (the work center's lookup window): the text goes
        // into its search box and OK takes the first row found.
        QLineEdit* search = window->findChild<QLineEdit*>("edSearch");
        // Without an "edSearch" edit, the first visible, enabled line edit is used.
        if (!search)
            for (QLineEdit* e : window->findChildren<QLineEdit*>())
                if (e->isVisible() && e->isEnabled()) {
                    search = e;
                    break;
                }
        if (search) {
            Activate(window);
            search->setFocus(Qt::MouseFocusReason);
            search->selectAll();
            search->insert(Q(text));
            QApplication::processEvents();
            // Enter takes the first row found, as a user of the window does.
            QPointer<QWidget> guard(window);
            SendKey(search, Qt::Key_Return, Qt::NoModifier, "\r");
            return true;
        }
        why = "the window '" + S(DialogText(window)) + "' lists no row with '" + text + "'";
        return false;
    }

    static std::string ValueOf(QWidget* w, bool& known) {
        // known stays true for every handled type. A checkable button reads "checked" or
        // "unchecked"; any other button reads its plain caption.
        known = true;
        if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->text());
        if (auto* c = qobject_cast<QComboBox*>(w)) return S(c->currentText());
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return S(p->toPlainText());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->isCheckable() ? (b->isChecked() ? "checked" : "unchecked")
                                    : S(PlainCaption(b->text()));
        if (auto* lbl = qobject_cast<QLabel*>(w)) return S(lbl->text());
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            return S(v->currentIndex().data().toString());
        // A control drawn by its model keeps its text in an inner editor while it edits.
        if (auto* e = w->findChild<QLineEdit*>(); e && e->isVisible()) return S(e->text());
        known = false;
        return {};
    }

    void Execute(const TScriptLine& l) {
        const std::string& c = l.Command;
        const auto& a = l.Args;
        if (c == "echo") {
            std::string t;
            for (const std::string& s : a)
                t += (t.empty() ? "" : " ") + s;
            FOut << t << std::endl;
        } else if (c == "login") {
            // One log-in is allowed per script while the main window exists.
            if (FMain) Error(l, "already logged in as " + FMain->Session().UserID);
            auto conn = OpenSystemDatabase(FInst.ConnectionString);
            TLogin login(*conn);
            // Without a third word, the user's default company from the log-in is used.
            const std::string company = a.size() > 2 ? a[2] : login.DefaultCompany(a[0]);
            const TLogin::TResult r = login.Check(a[0], a[1], company);
            if (r != TLogin::TResult::Ok) Error(l, "log-in refused: " + login.Message(r));
            // FMain is a QPointer, so deleting the window elsewhere nulls it and NeedMain then
            // refuses.
            FMain = new TMainWindow(FInst, std::move(conn), login.Session());
            FMain->show();
            FCurrent = FMain;
            FOut << "logged in: " << a[0] << " @ " << login.Session().Company.ID << std::endl;
        } else if (c == "programs") {
            NeedMain(l);
            for (const TModule& m : FMain->Programs())
                for (const TProgram& p : m.Programs)
                    FOut << m.Module << "  " << p.ID << "  " << p.Name << "  " << p.Path
                         << std::endl;
            if (FMain->Programs().empty()) FOut << "(no program installed)" << std::endl;
        } else if (c == "open") {
            NeedMain(l);
            NoDialogOpen(l);
            // The reason for failure is read from the main window's status label.
            if (!FMain->OpenProgram(a[0]))
                Error(l, "cannot open " + a[0] + ": " +
                             S(FMain->findChild<QLabel*>("status")->text()));
            Pump(20);
        } else if (c == "set") {
            NoDialogOpenUnlessInside(l, a[0]);
            QWidget* w = Find(l, a[0]);
            Focus(w);
            // Either the line edit itself or an edit inside the control receives the text,
            // replacing what was there. A combo box picks the first item containing the text and
            // emits activated, as a user's choice would.
            if (auto* e = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)
                                                      : w->findChild<QLineEdit*>()) {
                e->selectAll();
                e->insert(Q(a[1]));
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                const int i = cb->findText(Q(a[1]), Qt::MatchContains);
                if (i < 0) Error(l, a[0] + " offers no item '" + a[1] + "'");
                cb->setCurrentIndex(i);
                emit cb->activated(i);
            } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
                p->selectAll();
                p->insertPlainText(Q(a[1]));
            } else {
                Error(l, a[0] + " takes no text (a " + w->metaObject()->className() + ")");
            }
        } else if (c == "keys") {
            // "-" types into whatever has the focus, without moving it.
            QWidget* target = a[0] == "-" ? QApplication::focusWidget() : Find(l, a[0]);
            if (!target) Error(l, "no control has the focus");
            if (a[0] != "-") Focus(target);
            for (size_t i = 1; i < a.size(); ++i) {
                const std::string& t = a[i];
                int key = 0;
                Qt::KeyboardModifiers mods;
                if (t.size() > 2 && t.front() == '{' && t.back() == '}') {
                    if (!KeyByName(t, key, mods)) Error(l, "unknown key " + t);
                    // Return, Tab and Space carry their character as text, so widgets that read
                    // text see it.
                    SendKey(target, key, mods,
                            key == Qt::Key_Return  ? "\r"
                            : key == Qt::Key_Tab   ? "\t"
                            : key == Qt::Key_Space ? " "
                                                   : "");
                } else {
                    TypeText(target, Q(t));
                }
                // A key may open a dialog whose armed answer fails the run; the remaining words
                // are then dropped.
                if (FDone) return;
            }
        } else if (c == "press") {
            NoDialogOpenUnlessInside(l, a[0]);
            QWidget* w = Find(l, a[0]);
            // Disabled controls are refused rather than clicked without effect.
            if (!w->isEnabled()) Error(l, a[0] + " is disabled");
            Activate(w);
            Click(w, w->rect().center());
        } else if (c == "cell") {
            QWidget* w = Find(l, a[0]);
            int row = 0, col = 0;
            if (!rtl::TryStrToInt(a[1], row) || !rtl::TryStrToInt(a[2], col) || row < 0 || col < 0)
                Error(l, "row and column are numbers from 0, not '" + a[1] + "' '" + a[2] + "'");
            if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
                const QModelIndex i = v->model()->index(row, col);
                if (!i.isValid()) Error(l, a[0] + " has no cell " + a[1] + "," + a[2]);
                Activate(v);
                v->scrollTo(i);
                Click(v->viewport(), v->visualRect(i).center());
            } else {
                // A grid the model draws: to its first cell, then down and right.
                Focus(w);
                // For example, "cell g 2 3" sends Ctrl+Home, Down twice, Home, then Right three
                // times.
                SendKey(w, Qt::Key_Home, Qt::ControlModifier, "");
                for (int i = 0; i < row; ++i)
                    SendKey(w, Qt::Key_Down, Qt::NoModifier, "");
                SendKey(w, Qt::Key_Home, Qt::NoModifier, "");
                for (int i = 0; i < col; ++i)
                    SendKey(w, Qt::Key_Right, Qt::NoModifier, "");
            }
        } else if (c == "answer" || c == "pick") {
            // With a dialog open, the response is given at once. Otherwise it is armed for the
            // next dialog shown; arming the same kind again replaces the earlier one.
            if (QWidget* d = OpenDialog()) {
                std::string why;
                QPointer<QWidget> guard(d);
                ++FResponding;
                const bool ok = c == "answer" ? Answer(d, a[0], why) : Pick(d, a[0], why);
                --FResponding;
                if (!ok) Error(l, why);
                // Recording the answered dialog makes the next step wait until it has closed.
                Answered(guard);
            } else {
                (c == "answer" ? FArmedAnswer : FArmedPick) = a[0];
                FArmedLine = l.Line;
            }
        } else if (c == "expect") {
            Expect(l);
        } else if (c == "jobs") {
            NeedMain(l);
            const auto jobs = UserJobs(FMain->Connection(), FMain->Session().UserID);
            for (const TJob& j : jobs)
                FOut << j.JobNo << "  " << j.Program << "  " << ShowStamp(j.Submitted) << "  "
                     << j.RunMode << "  " << j.Status << "  " << ShowStamp(j.Started) << "  "
                     << ShowStamp(j.Ended) << "  " << j.Message << std::endl;
            if (jobs.empty()) FOut << "(no jobs)" << std::endl;
        } else if (c == "monitor") {
            NeedMain(l);
            FCurrent = FMain->ShowJobMonitor();
            Pump(20);
        } else if (c == "cancel") {
            NeedMain(l);
            std::string why;
            if (!CancelJob(FMain->Connection(), FMain->Session().UserID, a[0], why)) Error(l, why);
            if (FMain->JobMonitor()) FMain->JobMonitor()->Refresh();
        } else if (c == "screenshot") {
            QWidget* w = a.size() > 1 ? WindowNamed(l, a[1]) : Current();
            if (!w) Error(l, "no window to take");
            // The window is painted first; the next command (which may answer the open
            // dialog) waits, so the picture shows the window as this line found it.
            ++FHolding;
            Pump(30);
            --FHolding;
            if (!w->grab().save(Q(a[0]), "PNG")) Error(l, "cannot write " + a[0]);
            FOut << "screenshot: " << a[0] << std::endl;
        } else if (c == "wait") {
            int ms = 0;
            if (!rtl::TryStrToInt(a[0], ms) || ms < 0) Error(l, "wait takes milliseconds");
            Pump(ms);
        } else if (c == "close") {
            Close(l);
        }
    }

    // set and press may act inside the open dialog itself (a lookup window's search box).
    void NoDialogOpenUnlessInside(const TScriptLine& l, const std::string& name) {
        QWidget* d = OpenDialog();
        if (!d) return;
        for (QWidget* w : d->findChildren<QWidget*>())
            if (w->objectName().compare(Q(name), Qt::CaseInsensitive) == 0) return;
        NoDialogOpen(l);
    }

    QWidget* WindowNamed(const TScriptLine& l, const std::string& name) {
        // "main", "monitor" and "dialog" are checked ignoring case before the names of open
        // programs.
        if (rtl::SameText(name, "main")) return FMain;
        if (rtl::SameText(name, "monitor")) return FMain ? FMain->JobMonitor() : nullptr;
        if (rtl::SameText(name, "dialog")) return OpenDialog();
        if (FMain)
            if (QWidget* w = FMain->FormWindow(name)) return w;
        Error(l, "no window '" + name + "' (main, monitor, dialog or an open program)");
    }

    void Expect(const TScriptLine& l) {
        const std::string& what = l.Args[0];
        const std::string& want = l.Args.back();
        if (what == "dialog") {
            // An open dialog refreshes the text. Otherwise the last dialog shown is used, even if
            // it has closed. The match is on a substring.
            if (QWidget* d = OpenDialog()) FLastDialog = S(DialogText(d));
            if (FLastDialog.find(want) == std::string::npos)
                Error(l, FLastDialog.empty() ? "expected a dialog saying '" + want + "', none came"
                                             : "expected a dialog saying '" + want +
                                                   "', it said '" + FLastDialog + "'");
        } else if (what == "value") {
            bool known = false;
            const std::string have = ValueOf(Find(l, l.Args[1]), known);
            if (!known) Error(l, "cannot read the value of " + l.Args[1]);
            // The value must match exactly, including case.
            if (have != want) Error(l, l.Args[1] + " is '" + have + "', expected '" + want + "'");
        } else if (what == "state") {
            NeedMain(l);
            // A negative LastRunState means no form has closed yet.
            if (FMain->LastRunState() < 0) Error(l, "no form has closed yet");
            if (std::to_string(FMain->LastRunState()) != want)
                Error(l, "run state " + std::to_string(FMain->LastRunState()) + " (" +
                             RunStateText(FMain->LastRunState()) + "), expected " + want);
        } else if (what == "jobs") {
            NeedMain(l);
            const size_t n = UserJobs(FMain->Connection(), FMain->Session().UserID).size();
            // The count is compared as text, so "03" never matches 3.
            if (std::to_string(n) != want) Error(l, std::to_string(n) + " jobs, expected " + want);
        }
    }

    void Close(const TScriptLine& l) {
        // With no word, an open dialog is closed first; otherwise the last form is closed.
        const std::string target = l.Args.empty() ? "" : l.Args[0];
        if (rtl::SameText(target, "shell")) {
            NeedMain(l);
            FMain->close();
            // Commands that need the main window then fail until another login.
            delete FMain.data();
            return;
        }
        if (rtl::SameText(target, "monitor")) {
            NeedMain(l);
            if (!FMain->JobMonitor()) Error(l, "the job monitor is not open");
            FMain->JobMonitor()->close();
            return;
        }
        if (QWidget* d = OpenDialog(); d && target.empty()) {
            d->close();
            return;
        }
        NeedMain(l);
        QWidget* w = target.empty() ? FMain->LastFormWindow() : FMain->FormWindow(target);
        if (!w || !w->isVisible())
            Error(l, target.empty() ? "no form is open" : target + " has no open form");
        // The wait ends when a form has gone (the open count drops), at the timeout, when the run
        // ends, or when a dialog appears, such as a confirmation the next lines answer.
        const int before = FMain->OpenCount();
        w->close();
        // The form frees itself through a posted message; wait for its run state.
        QElapsedTimer t;
        t.start();
        while (FMain->OpenCount() >= before && t.elapsed() < FOptions.CommandTimeoutMs && !FDone &&
               !OpenDialog())
            Pump(10);
    }

    // This only holds a reference; RunScript's caller keeps the lines alive for the whole run.
    const std::vector<TScriptLine>& FLines;
    TInstallation FInst;
    TScriptOptions FOptions;
    std::ostream& FOut;
    std::ostream& FErr;
    QEventLoop FLoop;
    size_t FNext = 0;
    bool FDone = false;
    int FExit = 0;
    QPointer<TMainWindow> FMain;
    QPointer<QWidget> FCurrent;
    std::string FLastDialog;
    std::string FArmedAnswer, FArmedPick;
    int FArmedLine = 0;
    // The nesting depth of Pump calls still running.
    int FPumping = 0;
    int FResponding = 0; // answers posted, not yet given
    int FHolding = 0;    // a command lets the event loop run and must not be interrupted
    QPointer<QWidget> FAnswered;
    QElapsedTimer FAnsweredAt;
};

} // namespace

int RunScript(const std::vector<TScriptLine>& lines, const TInstallation& inst,
              const TScriptOptions& options, std::ostream& out, std::ostream& err) {
    TRunner runner(lines, inst, options, out, err);
    return runner.Run();
}

} // namespace shell
