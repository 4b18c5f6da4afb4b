// The job monitor: the user's jobs in the report counter's queue, refreshed every few seconds;
// a waiting job can be cancelled; failed jobs stand out.
#include "suite/shell/ShellWindows.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Any status outside the five known ones is shown as its raw text.
QString StatusText(const std::string& status) {
    if (status == "queued") return QString::fromUtf8("等待 queued");
    if (status == "running") return QString::fromUtf8("执行中 running");
    if (status == "done") return QString::fromUtf8("完成 done");
    if (status == "failed") return QString::fromUtf8("失败 FAILED");
    if (status == "cancelled") return QString::fromUtf8("已取消 cancelled");
    return Q(status);
}

// Refresh period in milliseconds, three seconds.
constexpr int kRefreshMs = 3000;

} // namespace

// The timer starts at construction and the first Refresh runs before the window is shown.
TJobMonitor::TJobMonitor(db::TADOConnection& conn, std::string user, QWidget* parent)
    : QWidget(parent, Qt::Window), FConn(conn), FUser(std::move(user)) {
    setObjectName("monitor");
    setWindowTitle(QString::fromUtf8("作业监控 (Job monitor) - ") + Q(FUser));
    // Eight columns, in the same order as the row Refresh builds for each job.
    FModel = new QStandardItemModel(0, 8, this);
    FModel->setHorizontalHeaderLabels(
        {QString::fromUtf8("作业编号 Job"), QString::fromUtf8("程序 Program"),
         QString::fromUtf8("提交 Submitted"), QString::fromUtf8("方式 Run mode"),
         QString::fromUtf8("状态 Status"), QString::fromUtf8("开始 Started"),
         QString::fromUtf8("结束 Ended"), QString::fromUtf8("讯息 Messages")});
    FView = new QTableView(this);
    FView->setObjectName("jobs");
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, so CancelSelected always acts on a single job.
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->verticalHeader()->hide();
    FView->horizontalHeader()->setStretchLastSection(true);
    FView->setAlternatingRowColors(true);
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChanged(); });
    auto* refresh = new QPushButton(QString::fromUtf8("刷新 (&Refresh)"), this);
    refresh->setObjectName("refresh");
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    FCancel = new QPushButton(QString::fromUtf8("取消作业 (&Cancel job)"), this);
    FCancel->setObjectName("cancel");
    FCancel->setEnabled(false);
    // The button always asks for confirmation first.
    connect(FCancel, &QPushButton::clicked, this, [this] { CancelSelected(true); });
    auto* close = new QPushButton(QString::fromUtf8("关闭 (C&lose)"), this);
    close->setObjectName("close");
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    FStatus = new QLabel(this);
    FStatus->setObjectName("status");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FStatus, 1);
    buttons->addWidget(refresh);
    buttons->addWidget(FCancel);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FView);
    layout->addLayout(buttons);
    FTimer = new QTimer(this);
    connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
    FTimer->start(kRefreshMs);
    resize(980, 420);
    Refresh();
}

void TJobMonitor::Refresh() {
    // The selected job number is taken before the model is rebuilt, so its row can be found again
    // afterwards. The row is checked against FJobs because a row can outlast the list it came
    // from.
    const std::string selected =
        FView->currentIndex().isValid() && FView->currentIndex().row() < int(FJobs.size())
            ? FJobs[FView->currentIndex().row()].JobNo
            : std::string();
    try {
        FJobs = UserJobs(FConn, FUser);
    } catch (const std::exception& e) {
        FStatus->setText(QString::fromUtf8("读取失败 (cannot read the queue): ") +
                         QString::fromUtf8(e.what()));
        return;
    }
    FModel->setRowCount(0);
    int failed = 0;
    int keep = -1;
    for (const TJob& j : FJobs) {
        QList<QStandardItem*> row;
        // Column 4 starts empty here and gets the status text just below.
        for (const std::string& s :
             {j.JobNo, j.Program, ShowStamp(j.Submitted), j.RunMode, std::string(),
              ShowStamp(j.Started), ShowStamp(j.Ended), j.Message})
            row.append(new QStandardItem(Q(s)));
        row[4]->setText(StatusText(j.Status));
        // Failed jobs are coloured red across the row, get a bold status and are counted for the
        // status line.
        if (j.Failed()) {
            ++failed;
            for (QStandardItem* item : row) {
                item->setBackground(QColor(255, 214, 214));
                item->setForeground(QColor(150, 0, 0));
            }
            QFont f = row[4]->font();
            f.setBold(true);
            row[4]->setFont(f);
        }
        // Records the index the row is about to get. For example, a selected job appended third
        // gives keep 2.
        if (j.JobNo == selected) keep = FModel->rowCount();
        FModel->appendRow(row);
    }
    FView->resizeColumnsToContents();
    // When the selected job is no longer listed, no row is selected again, and SelectionChanged
    // then disables Cancel.
    if (keep >= 0) FView->selectRow(keep);
    SelectionChanged();
    QString s = QString::fromUtf8("%1 个作业 (jobs)").arg(FJobs.size());
    if (failed) s += QString::fromUtf8(", %1 失败 (failed)").arg(failed);
    s += QString::fromUtf8(", 更新于 (refreshed) ") +
         QDateTime::currentDateTime().toString("hh:mm:ss");
    FStatus->setText(s);
}

void TJobMonitor::SelectionChanged() {
    const int r = FView->currentIndex().isValid() ? FView->currentIndex().row() : -1;
    // Cancel is enabled only for a row inside FJobs whose job is cancellable, and only while
    // something is actually selected.
    FCancel->setEnabled(r >= 0 && r < int(FJobs.size()) && FJobs[r].Cancellable() &&
                        FView->selectionModel()->hasSelection());
}

// An exception becomes false with its text in why. The list is refreshed whatever the outcome, so
// it shows the job's new state.
bool TJobMonitor::Cancel(const std::string& jobNo, std::string& why) {
    bool ok = false;
    try {
        ok = CancelJob(FConn, FUser, jobNo, why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    Refresh();
    return ok;
}

// Returns false when no row is current, when the user declines, or when the cancel fails. Only a
// failure shows a warning with the reason.
bool TJobMonitor::CancelSelected(bool ask) {
    const int r = FView->currentIndex().isValid() ? FView->currentIndex().row() : -1;
    if (r < 0 || r >= int(FJobs.size())) return false;
    const std::string jobNo = FJobs[r].JobNo;
    if (ask &&
        QMessageBox::question(this, windowTitle(),
                              QString::fromUtf8("取消作业 %1 ? (Cancel job %1?)").arg(Q(jobNo))) !=
            QMessageBox::Yes)
        return false;
    std::string why;
    const bool ok = Cancel(jobNo, why);
    if (!ok) QMessageBox::warning(this, windowTitle(), Q(why));
    return ok;
}

} // namespace shell
