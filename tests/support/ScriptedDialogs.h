// Dialogs answered by script for a test's length: installs a vcl::TScriptedResponder and puts
// the headless default back afterwards. Header only; the program links the VCL.
//
//   testing_support::ScriptedDialogs dialogs;
//   dialogs.R->Rules.push_back({"删除", vcl::mrNo});
//   ... dialogs.R->Dialogs holds what was shown
#pragma once

#include "platform/vcl/Dialogs.h"

#include <memory>

namespace testing_support {

class ScriptedDialogs {
public:
    ScriptedDialogs() {
        auto responder = std::make_unique<vcl::TScriptedResponder>();
        R = responder.get();
        vcl::SetInteraction(std::move(responder));
    }
    ~ScriptedDialogs() { vcl::SetInteraction(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    vcl::TScriptedResponder* R;
};

} // namespace testing_support
