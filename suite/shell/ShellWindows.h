// The shell's own windows, plain Qt widgets (docs/shell.md says why): the log-in dialog, the
// main window with the company's programs, the status line and the day's runs, and the job
// monitor. Every control carries an object name, so scripts reach them as they reach a form's.
#pragma once

#include "suite/shell/ShellCore.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class QTreeView;

namespace ole {
class Variant;
}

namespace shell {

class TProgramHost;

class TLoginDialog : public QDialog {
public:
    TLoginDialog(TLogin& login, QWidget* parent = nullptr);
    // Checks what was typed; answers true and accepts the dialog on success.
    bool TryLogin();

private:
    void UserEdited();
    TLogin& FLogin;
    QLineEdit* FUser;
    QLineEdit* FPassword;
    QComboBox* FCompany;
    QLabel* FMessage;
};

class TJobMonitor : public QWidget {
public:
    TJobMonitor(db::TADOConnection& conn, std::string user, QWidget* parent = nullptr);
    void Refresh();
    const std::vector<TJob>& Jobs() const { return FJobs; }
    // Cancels the selected job (asks first when ask is set); answers what happened.
    bool CancelSelected(bool ask);
    bool Cancel(const std::string& jobNo, std::string& why);

private:
    void SelectionChanged();
    db::TADOConnection& FConn;
    std::string FUser;
    std::vector<TJob> FJobs;
    QStandardItemModel* FModel;
    QTableView* FView;
    QPushButton* FCancel;
    QLabel* FStatus;
    QTimer* FTimer;
};

class TMainWindow : public QMainWindow {
public:
    TMainWindow(TInstallation inst, std::unique_ptr<db::TADOConnection> conn, TSession session);
    ~TMainWindow() override;

    const std::vector<TModule>& Programs() const { return FPrograms; }
    // Opens a program; answers the top-level widget of its form (null when it did not open:
    // the status line and the log say why).
    bool OpenProgram(const std::string& programID);
    TJobMonitor* ShowJobMonitor();
    TJobMonitor* JobMonitor() const { return FMonitor; }
    void Status(const std::string& text, bool log = true);
    // The run state of the last form closed (-1 when none has closed yet), and its program.
    int LastRunState() const { return FLastRunState; }
    const std::string& LastRunResult() const { return FLastRunResult; }
    int OpenCount() const { return int(FOpen.size()); }
    // The form's window of an open program (null when none is known).
    QWidget* FormWindow(const std::string& programID) const;
    QWidget* LastFormWindow() const { return FLastForm; }
    db::TADOConnection& Connection() { return *FConn; }
    const TSession& Session() const { return FSession; }
    void CloseAllPrograms();

protected:
    // Closing the shell closes the programs' forms and the monitor with it.
    void closeEvent(QCloseEvent* event) override;

private:
    struct TOpen;
    void FillPrograms();
    void Notified(TOpen* open, int code);
    void Forget(TOpen* open);
    TInstallation FInst;
    std::unique_ptr<db::TADOConnection> FConn;
    TSession FSession;
    TRunLog FLog;
    std::vector<TModule> FPrograms;
    QTreeView* FTree;
    QStandardItemModel* FTreeModel;
    QListWidget* FLogView;
    QLabel* FStatusLine;
    QPointer<TJobMonitor> FMonitor;
    std::vector<std::unique_ptr<TOpen>> FOpen;
    QPointer<QWidget> FLastForm;
    int FLastRunState = -1;
    std::string FLastRunResult;
};

// The work center the shell hands to each program ("RanvelWorkCenter.Manager"), made once.
ole::Variant WorkCenter(std::string& why);

} // namespace shell
