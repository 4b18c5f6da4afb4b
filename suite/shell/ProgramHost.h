// A program opened by the shell: its plug-in "<program id>C.so" loaded, its controller asked
// for with GetController and driven through the controller protocol (work center, OnNotify,
// Execute with the host parameters, show, run parameters, run state and result once the form
// is gone). Needs no window: the unattended runs use it headless.
#pragma once

#include "plugin/PluginLoader.h"

#include "platform/ole/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell {

struct TSession;

// A plug-in the shell cannot use: the file and why.
using EPluginError = plugin::EPluginLoadError;

// "form created", "form shown", ... for the status line and the log.
std::string NotifyText(int code);
// "nothing submitted", "submitted", "cancelled".
std::string RunStateText(int state);

// The host parameter array: [user, company, company database, main window, host object].
ole::Variant HostParams(const TSession& session, int64_t mainWindow);
// The run-parameter array of an unattended run: [Null, [mode, [true, [entries, values]]]],
// each entry [control, control]; values in the order given.
ole::Variant RunParams(int mode, const std::vector<std::pair<std::string, std::string>>& values);

class TProgramHost {
public:
    // Loads the plug-in (kept loaded for the life of the process: the forms' classes, views
    // and Variants live in it) and takes a controller. Throws EPluginError.
    explicit TProgramHost(const std::string& file);
    ~TProgramHost(); // destroys the controller, which frees a form still open

    TProgramHost(const TProgramHost&) = delete;
    TProgramHost& operator=(const TProgramHost&) = delete;

    const std::string& File() const { return FFile; }
    // Called with each notification of the controller.
    std::function<void(int code)> OnNotify;

    void SetWorkCenter(const ole::Variant& workCenter);
    // Execute: 0 accepted, -1 refused. An error of the form's initialisation passes through.
    int Execute(const ole::Variant& hostParams);
    void Show();
    int SetRunParams(const ole::Variant& params);
    bool FormFreed();
    void FreeForm();
    // The run state and result of the last form destroyed (0 and "" before).
    int RunState() const;
    std::string RunResult() const;

private:
    void Notified(int32_t code, TDLLBaseController* sender);
    std::string FFile;
    plugin::ControllerPtr FController;
    int FRunState = 0;
    std::string FRunResult;
};

} // namespace shell
