// Fixtures of the condition form's tests: a throw-away installation whose client profile names
// the application server's address (the report counter runs in this process for "127.0.0.1"),
// a small work center answering the members the form calls, and a form created and
// initialised the way the plug-in's controller does it.
#pragma once

#include "suite/demo/DemoInstall.h"
#include "tests/basegene/GeneForm.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

#include "components/ExtPage.h"
#include "components/KtRadioGroup.h"
#include "components/SelectPnl.h"

#include "platform/ole/ComObj.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace genetest {

using ole::Variant;

// The work center's counter: system parameters, message texts and the generic server call.
class TCounter : public ole::TAutoObject {
public:
    TCounter();
    std::map<std::string, std::string> SysParams{
        {"KTR002", "示范公司"}, {"Sys001", "1"}, {"Sys002", "/"}};
    // "E000015" -> text; missing ones answer "Message <type><id> %s".
    std::map<std::string, std::string> Messages;
    std::vector<std::string> Asked;          // "E000015", in order
    std::vector<std::vector<Variant>> Calls; // GetCounter's arguments
    Variant CounterAnswer;
    bool FailMessages = false, FailCounter = false;
};

// The validator: the program row and code checks.
class TValidator : public ole::TAutoObject {
public:
    TValidator();
    std::vector<std::string> Calls; // "CheckValue ADMMB 01", "QueryData ..."
    Variant ProductID, BaseLimited;
    // table -> rows answered; a table not listed is not found.
    std::map<std::string, Variant> Rows;
};

// The lookup service: lookup window, date picker and phrase picker.
class TF2Window : public ole::TAutoObject {
public:
    TF2Window();
    Variant LastLookup, LastDay;
    Variant LookupAnswer;
    std::string DayAnswer, PhraseAnswer;
};

class TWorkCenter : public ole::TAutoObject {
public:
    TWorkCenter();
    std::shared_ptr<TCounter> Counter = std::make_shared<TCounter>();
    std::shared_ptr<TValidator> Validator = std::make_shared<TValidator>();
    std::shared_ptr<TF2Window> F2 = std::make_shared<TF2Window>();
    int ProductID = 3;
    bool FailProductID = false, FailVersion = false;
    std::vector<Variant> Help;
    std::vector<std::string> FileLists;
    std::string FileInfo; // GetFileList's answer
};

class Installation {
public:
    explicit Installation(const std::string& computerName = "127.0.0.1", int port = 211,
                          const std::string& uiCodePage = "936");
    ~Installation();
    const std::string& Root() const { return FLayout.Root; }
    const demo::TDemoLayout& Layout() const { return FLayout; }
    std::string JobLogPath() const { return FDir.File("joblog.txt"); }

private:
    testing_support::TempDir FDir;
    demo::TDemoLayout FLayout;
    std::unique_ptr<testing_support::EnvGuard> FRegistry, FLibPath, FJobLog;
};

// A listener for the form's destruction (the form frees itself on close).
class TDestroyProbe : public vcl::TComponent {
public:
    explicit TDestroyProbe(bool& flag) : vcl::TComponent(nullptr), FFlag(flag) {}
    void Notification(vcl::TComponent*, vcl::TOperation op) override {
        if (op == vcl::TOperation::opRemove) FFlag = true;
    }

private:
    bool& FFlag;
};

// The host parameter array the shell hands over: user, company, database, window, host object.
Variant HostParams(int count = 5);

// A form made as the controller makes it: created, given its module file and the work center,
// and (unless told otherwise) initialised with HostParams().
struct FormFixture {
    explicit FormFixture(bool initialise = true, const std::string& address = "127.0.0.1",
                         int port = 211, const std::string& uiCodePage = "936");
    ~FormFixture();
    bool Initialise(const Variant& params = HostParams());
    TfrmWOT001* Form = nullptr;
    std::shared_ptr<TWorkCenter> Center = std::make_shared<TWorkCenter>();
    testing_support::ScriptedDialogs Dialogs;
    std::unique_ptr<Installation> Inst;
    bool Destroyed = false;
    std::unique_ptr<vcl::TComponent> Probe;
};

} // namespace genetest
