// The main window: the company's installed programs by module, the status line and the day's
// runs. Opening a program hands it to a program host; its notifications and the run state of
// each closed form reach the status line and the log.
#include "suite/shell/ShellWindows.h"

#include "suite/shell/ProgramHost.h"

#include "platform/db/ADODB.h"
#include "platform/ole/ComObj.h"
#include "platform/rtl/SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>

namespace shell {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Set on both cells of a program row so that activating either one yields the ID. Module rows lack
// the role.
constexpr int kProgramRole = Qt::UserRole + 1;

} // namespace

// why is cleared on each call, so a non-empty why means this call's own attempt failed, and the
// returned variant is then empty.
ole::Variant WorkCenter(std::string& why) {
    // One for the process, made when first needed; a failure is tried again next time.
    static ole::Variant center;
    why.clear();
    if (center.IsEmpty()) try {
            center = ole::CreateOleObject("RanvelWorkCenter.Manager");
        } catch (const std::exception& e) {
            why = e.what();
        }
    return center;
}

// Holds one opened program. Form is a QPointer and so turns null once its widget is deleted.
// Closed is set when the form-destroyed notification arrives.
struct TMainWindow::TOpen {
    TProgram Program;
    std::unique_ptr<TProgramHost> Host;
    QPointer<QWidget> Form;
    bool Closed = false;
};

// The log view first gets the lines already in the log, then the program tree is filled.
TMainWindow::TMainWindow(TInstallation inst, std::unique_ptr<db::TADOConnection> conn,
                         TSession session)
    : FInst(std::move(inst)), FConn(std::move(conn)), FSession(std::move(session)),
      FLog(FInst.LogDir) {
    setObjectName("main");
    setWindowTitle(Q("Orvane - " + FSession.Company.Name + " (" + FSession.Company.ID + ") - " +
                     FSession.UserID + " " + FSession.UserName));
    auto* tools = addToolBar(QString::fromUtf8("工具 Tools"));
    tools->setObjectName("tools");
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* open = tools->addAction(QString::fromUtf8("打开 (&Open)"));
    QAction* monitor = tools->addAction(QString::fromUtf8("作业监控 (&Jobs)"));
    QAction* quit = tools->addAction(QString::fromUtf8("退出 (E&xit)"));
    open->setObjectName("open");
    monitor->setObjectName("jobs");
    quit->setObjectName("exit");

    FTreeModel = new QStandardItemModel(this);
    FTree = new QTreeView(this);
    FTree->setObjectName("programs");
    FTree->setModel(FTreeModel);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setRootIsDecorated(true);
    FLogView = new QListWidget(this);
    FLogView->setObjectName("log");
    // Plug-in failures name a file and a reason: long lines wrap rather than scroll away.
    FLogView->setWordWrap(true);
    FLogView->setResizeMode(QListView::Adjust);
    FLogView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* logBox = new QWidget(this);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(new QLabel(QString::fromUtf8("今日执行记录 (Today's runs)"), logBox));
    logLayout->addWidget(FLogView);
    auto* split = new QSplitter(this);
    split->addWidget(FTree);
    split->addWidget(logBox);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);
    FStatusLine = new QLabel(this);
    FStatusLine->setObjectName("status");
    statusBar()->addWidget(FStatusLine, 1);
    statusBar()->addPermanentWidget(
        new QLabel(Q(FSession.UserID + " @ " + FSession.Company.ID), this));

    // Module rows and an empty selection give an empty ID, which is ignored.
    auto openCurrent = [this] {
        const QString id = FTree->currentIndex().data(kProgramRole).toString();
        if (!id.isEmpty()) OpenProgram(id.toStdString());
    };
    connect(open, &QAction::triggered, this, openCurrent);
    connect(FTree, &QTreeView::activated, this, openCurrent);
    connect(monitor, &QAction::triggered, this, [this] { ShowJobMonitor(); });
    connect(quit, &QAction::triggered, this, &QWidget::close);

    for (const std::string& line : FLog.Lines())
        FLogView->addItem(Q(line));
    FillPrograms();
    resize(900, 560);
}

// Forms are closed before the monitor. The monitor pointer is guarded, so one already deleted is
// skipped.
TMainWindow::~TMainWindow() {
    CloseAllPrograms();
    delete FMonitor.data();
}

void TMainWindow::FillPrograms() {
    try {
        // On failure FPrograms keeps its earlier contents, and the tree is built from those.
        FPrograms = InstalledPrograms(*FConn, FInst.PackageDirs);
    } catch (const std::exception& e) {
        Status(std::string("程序表读取失败 (cannot read the program table): ") + e.what());
    }
    FTreeModel->clear();
    FTreeModel->setHorizontalHeaderLabels(
        {QString::fromUtf8("程序 Program"), QString::fromUtf8("名称 Name")});
    int count = 0;
    for (const TModule& m : FPrograms) {
        auto* module = new QStandardItem(Q(m.Module));
        QFont f = module->font();
        f.setBold(true);
        module->setFont(f);
        for (const TProgram& p : m.Programs) {
            auto* id = new QStandardItem(Q(p.ID));
            auto* name = new QStandardItem(Q(p.Name));
            id->setData(Q(p.ID), kProgramRole);
            name->setData(Q(p.ID), kProgramRole);
            module->appendRow({id, name});
            ++count;
        }
        // A module gets an empty second cell so its row matches the two-column layout of its
        // programs.
        FTreeModel->appendRow({module, new QStandardItem()});
    }
    FTree->expandAll();
    FTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    std::string dirs;
    for (const std::string& d : FInst.PackageDirs)
        dirs += (dirs.empty() ? "" : ", ") + d;
    // The count goes to the status line only, not to the log.
    Status(count ? std::to_string(count) + " 个程序已安装 (programs installed)"
                 : "没有已安装的程序 (no program installed in " + dirs + ")",
           false);
}

// When logging, the line added to the view is the one FLog.Add returns, not the raw text.
void TMainWindow::Status(const std::string& text, bool log) {
    FStatusLine->setText(Q(text));
    if (log) FLogView->addItem(Q(FLog.Add(text)));
    if (log) FLogView->scrollToBottom();
}

// Searches newest first with a case-insensitive ID match, so the latest form still alive wins.
QWidget* TMainWindow::FormWindow(const std::string& programID) const {
    for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it)
        if (rtl::SameText((*it)->Program.ID, programID) && (*it)->Form) return (*it)->Form;
    return nullptr;
}

bool TMainWindow::OpenProgram(const std::string& programID) {
    const TProgram* program = FindProgram(FPrograms, programID);
    if (!program) {
        Status(programID + ": 未安装 (not installed in the client package folder)");
        return false;
    }
    auto open = std::make_unique<TOpen>();
    open->Program = *program;
    // Top-level windows before loading; after Show, a visible window not in this set is taken as
    // the program's form.
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        before.insert(w);
    try {
        // A plug-in that fails to load leaves nothing in FOpen.
        open->Host = std::make_unique<TProgramHost>(program->Path);
    } catch (const EPluginError& e) {
        Status(program->ID + ": " + e.what());
        return false;
    }
    // raw stays valid while its entry is in FOpen, and Forget clears OnNotify before freeing it.
    TOpen* raw = open.get();
    open->Host->OnNotify = [this, raw](int code) { Notified(raw, code); };
    std::string why;
    const ole::Variant center = WorkCenter(why);
    // A missing work center is reported, but opening goes on with the empty variant.
    if (!why.empty()) Status(program->ID + ": 工作中心不可用 (no work center): " + why);
    open->Host->SetWorkCenter(center);
    // The entry is added before Execute so that notifications raised during Execute find it.
    FOpen.push_back(std::move(open));
    int answer = -1;
    try {
        answer = raw->Host->Execute(HostParams(FSession, int64_t(winId())));
    } catch (const std::exception& e) {
        Status(program->ID + ": " + program->Path +
               ": 初始化失败 (the form failed to start): " + e.what());
    }
    // Only 0 counts as success. -1 also remains after an exception, so that case has already
    // reported its message. Removal waits for the event loop.
    if (answer != 0) {
        if (answer == -1) Status(program->ID + ": 程序拒绝了参数 (the form refused to start)");
        QTimer::singleShot(0, this, [this, raw] { Forget(raw); });
        return false;
    }
    raw->Host->Show();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.count(w) && w->isVisible() && w != this && w != FMonitor) raw->Form = w;
    FLastForm = raw->Form;
    Status(program->ID + " " + program->Name + ": 已打开 (opened)");
    return true;
}

void TMainWindow::Notified(TOpen* open, int code) {
    // The run state and result are read while the host still exists and kept in FLastRunState and
    // FLastRunResult.
    if (code == ncFormDestroyed) {
        open->Closed = true;
        FLastRunState = open->Host->RunState();
        FLastRunResult = open->Host->RunResult();
        Status(open->Program.ID + ": " + NotifyText(code) + ", " + RunStateText(FLastRunState) +
               (FLastRunResult.empty() ? "" : ", " + FLastRunResult));
        // The controller is inside its own notification: free it once that has returned.
        QTimer::singleShot(0, this, [this, open] { Forget(open); });
        return;
    }
    Status(open->Program.ID + ": " + NotifyText(code));
}

// OnNotify is cleared before the entry is freed, so freeing the host cannot call Notified with a
// freed TOpen. An unknown pointer does nothing.
void TMainWindow::Forget(TOpen* open) {
    for (auto it = FOpen.begin(); it != FOpen.end(); ++it)
        if (it->get() == open) {
            std::unique_ptr<TOpen> gone = std::move(*it);
            FOpen.erase(it);
            gone->Host->OnNotify = nullptr;
            gone.reset();
            return;
        }
}

// Entries are closed newest first and each is removed from FOpen before it is freed.
void TMainWindow::CloseAllPrograms() {
    // Each controller frees its form, which reports its run state as the user's close would.
    while (!FOpen.empty()) {
        std::unique_ptr<TOpen> open = std::move(FOpen.back());
        FOpen.pop_back();
        TProgramHost* host = open->Host.get();
        if (!open->Closed) {
            const std::string id = open->Program.ID;
            // A form still open gets a callback that only reports its destruction, because
            // Notified would schedule Forget for an entry already removed.
            host->OnNotify = [this, host, id](int code) {
                if (code == ncFormDestroyed)
                    Status(id + ": " + NotifyText(code) + ", " + RunStateText(host->RunState()));
            };
        } else {
            host->OnNotify = nullptr;
        }
        open.reset();
    }
}

// Programs close here; the later call from the destructor then finds FOpen empty.
void TMainWindow::closeEvent(QCloseEvent* event) {
    CloseAllPrograms();
    if (FMonitor) FMonitor->close();
    QMainWindow::closeEvent(event);
}

TJobMonitor* TMainWindow::ShowJobMonitor() {
    // Created on first use and reused afterwards. It is refreshed on every show so the list is
    // current.
    if (!FMonitor) FMonitor = new TJobMonitor(*FConn, FSession.UserID);
    FMonitor->Refresh();
    FMonitor->show();
    FMonitor->raise();
    return FMonitor;
}

} // namespace shell
