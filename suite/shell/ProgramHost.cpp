/*
 * Turns controller notification and run-state codes into display text, builds the Variant arrays
 * handed to a controller, and wraps one plug-in controller per TProgramHost. Library loads each
 * plug-in file once through a process-wide map guarded by a mutex, and never unloads it. Each host
 * takes a fresh controller from that library and routes its notifications through Notified.
 * Notified records the run state and result when the form is destroyed, then passes the code on to
 * OnNotify. The remaining methods forward straight to the controller.
 */
#include "suite/shell/ProgramHost.h"

#include "suite/shell/ShellCore.h"

#include <map>
#include <mutex>

namespace shell {

using ole::Variant;

// Codes without a case fall through to a generic text carrying the number, so a new code still
// shows in the log.
std::string NotifyText(int code) {
    switch (code) {
    case ncFormCreated:
        return "窗体已建立 (form created)";
    case ncFormShown:
        return "窗体显示 (form shown)";
    case ncFormHidden:
        return "窗体隐藏 (form hidden)";
    case ncFormDestroyed:
        return "窗体已关闭 (form closed)";
    case ncExtra:
        return "附加通知 (extra notice)";
    }
    return "通知 (notice) " + std::to_string(code);
}

// Unknown states fall back to the bare number, e.g. 5 gives "run state 5".
std::string RunStateText(int state) {
    switch (state) {
    case rsNothing:
        return "run state 0: 未提交 (nothing submitted)";
    case rsSubmitted:
        return "run state 1: 已提交 (submitted)";
    case rsCancelled:
        return "run state 2: 已取消 (cancelled)";
    }
    return "run state " + std::to_string(state);
}

Variant HostParams(const TSession& session, int64_t mainWindow) {
    // The fifth element is required to exist; the shell has no further object to hand over.
    return ole::VarArrayOf({Variant(session.UserID), Variant(session.Company.ID),
                            Variant(session.Company.Database), Variant(mainWindow),
                            Variant::Null()});
}

// Each entry repeats the name twice, with the value kept in a parallel array at the same index.
// For example, {("edA","1")} gives entries [["edA","edA"]] and vals ["1"].
Variant RunParams(int mode, const std::vector<std::pair<std::string, std::string>>& values) {
    Variant entries = ole::VarArrayCreate({0, int(values.size()) - 1});
    Variant vals = ole::VarArrayCreate({0, int(values.size()) - 1});
    for (size_t i = 0; i < values.size(); ++i) {
        entries[int(i)] = ole::VarArrayOf({Variant(values[i].first), Variant(values[i].first)});
        vals[int(i)] = values[i].second;
    }
    const Variant block = ole::VarArrayOf({Variant(true), ole::VarArrayOf({entries, vals})});
    return ole::VarArrayOf({Variant::Null(), ole::VarArrayOf({Variant(mode), block})});
}

namespace {

// Plug-ins stay loaded once loaded: their code is behind every form, view and Variant they
// made, and a library that registered classes cannot be taken away safely.
plugin::TPluginLibrary& Library(const std::string& file) {
    // The map is allocated and never deleted, so it outlives static destruction and libraries stay
    // mapped even while the process exits. The mutex serialises lookup and loading when hosts are
    // built on several threads.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<plugin::TPluginLibrary>>* loaded =
        new std::map<std::string, std::unique_ptr<plugin::TPluginLibrary>>;
    std::lock_guard lock(mutex);
    auto it = loaded->find(file);
    // Only the first host for a file loads the library. Later hosts reuse it and each gets its own
    // controller.
    if (it == loaded->end())
        it = loaded->emplace(file, std::make_unique<plugin::TPluginLibrary>(file)).first;
    return *it->second;
}

} // namespace

TProgramHost::TProgramHost(const std::string& file) : FFile(file) {
    FController = Library(file).CreateController();
    // From here on every notification reaches Notified with this host bound, so the controller
    // must not outlive the host.
    FController->OnNotify = TControllerNotifyEvent::Bind<&TProgramHost::Notified>(this);
}

TProgramHost::~TProgramHost() {
    // Resetting in the body, while OnNotify and the run fields still exist, lets a final
    // ncFormDestroyed sent during destruction be recorded and forwarded.
    FController.reset();
}

void TProgramHost::Notified(int32_t code, TDLLBaseController* sender) {
    // Kept here: the last notification may come while the controller is being destroyed.
    if (code == ncFormDestroyed && sender) {
        // With a null sender the previous state and result stay as they were.
        FRunState = sender->RunState;
        FRunResult = ole::VarToStr(sender->RunResult);
    }
    if (OnNotify) OnNotify(code);
}

void TProgramHost::SetWorkCenter(const Variant& workCenter) {
    FController->WorkCenter = workCenter;
}

int TProgramHost::Execute(const Variant& hostParams) {
    return FController->Execute(hostParams);
}

void TProgramHost::Show() {
    FController->SetVisible(-1);
}

int TProgramHost::SetRunParams(const Variant& params) {
    return FController->SetRunParams(params);
}

bool TProgramHost::FormFreed() {
    return FController->FormFreed();
}

void TProgramHost::FreeForm() {
    FController->FreeForm();
}

int TProgramHost::RunState() const {
    return FRunState;
}

std::string TProgramHost::RunResult() const {
    return FRunResult;
}

} // namespace shell
