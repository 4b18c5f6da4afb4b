// Runs a script (Script.h, docs/shell.md) in a Qt application: on the offscreen platform
// without a display, or in real windows. Forms are driven as a user drives them: focus, typed
// text, key presses and mouse clicks sent to their widgets, dialogs answered by their buttons.
#pragma once

#include "suite/shell/Script.h"
#include "suite/shell/ShellCore.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace shell {

struct TScriptOptions {
    std::string Name = "script"; // the script's file name, for messages
    int StepDelayMs = 20;        // time the event loop gets between two commands
    int CommandTimeoutMs = 30000;
};

// Runs the lines; answers 0 when every command did what it said, else prints
// "<name>:<line>: <reason>" to err and answers 1. Needs a QApplication.
int RunScript(const std::vector<TScriptLine>& lines, const TInstallation& inst,
              const TScriptOptions& options, std::ostream& out, std::ostream& err);

} // namespace shell
