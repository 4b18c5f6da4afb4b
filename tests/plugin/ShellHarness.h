// A small shell for the tests: the loader, a controller with OnNotify recorded, and a work
// center of its own that answers what a condition form asks and records the messages the form
// reports. Only the controller's declaration, Variants and IDispatch are used.
#pragma once

#include "plugin/PluginLoader.h"

#include "platform/ole/ComObj.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

using Lines = std::vector<std::string>;
inline const char* const kProgramName = "Test job";

inline std::string Join(const Lines& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// The libraries stay loaded until the program ends (the test environment clears them), so that
// no Variant from a plug-in outlives its code.
inline std::map<std::string, std::unique_ptr<plugin::TPluginLibrary>>& Libraries() {
    static std::map<std::string, std::unique_ptr<plugin::TPluginLibrary>> libs;
    return libs;
}

inline plugin::TPluginLibrary& Library(const std::string& file) {
    auto& lib = Libraries()[file];
    if (!lib) lib = std::make_unique<plugin::TPluginLibrary>(file);
    return *lib;
}

// The counter and validator the form obtains from the work center.
class TTestCounter : public ole::TAutoObject {
public:
    explicit TTestCounter(Lines& messages) {
        Method("GetSysInfo", 1, [](Args&) {
            ole::Variant info = ole::VarArrayCreate({0, 1, 0, 0});
            info.At({0, 0}) = "KTR002";
            info.At({1, 0}) = "Test company";
            return info;
        });
        Method("GetMessage", 2, [&messages](Args& a) {
            const std::string type = ole::VarToStr(ole::ArgValue(a, 0));
            const std::string id = ole::VarToStr(ole::ArgValue(a, 1));
            messages.push_back(type + ";" + id);
            return ole::Variant("message " + type + id);
        });
        Method("GetCounter", 3, [](Args&) { return ole::Variant(); });
    }
};

class TTestValidator : public ole::TAutoObject {
public:
    TTestValidator() {
        Property(
            "ProductID", [] { return ole::Variant(3); }, [](const ole::Variant&) {});
        Property(
            "BaseLimited", [] { return ole::Variant(""); }, [](const ole::Variant&) {});
        auto row = [](Args& a) {
            // The program row: name, ..., write-log flag at 4.
            ole::SetOutArg(a, 4, ole::VarArrayOf({kProgramName, "", "", "", "N"}));
            return ole::Variant(true);
        };
        Method("CheckValue", 5, row);
        Method("QueryData", 5, row);
    }
};

class TTestWorkCenter : public ole::TAutoObject {
public:
    explicit TTestWorkCenter(Lines& log) {
        auto counter = std::make_shared<TTestCounter>(FMessages);
        auto validator = std::make_shared<TTestValidator>();
        Method("Com_Counter", 0,
               [counter](Args&) { return ole::Variant(ole::DispatchPtr(counter)); });
        Method("Com_Validator", 0,
               [validator](Args&) { return ole::Variant(ole::DispatchPtr(validator)); });
        Method("Com_F2Window", 0, [](Args&) { return ole::Variant(); });
        Property("VersionType", [] { return ole::Variant(1); });
        Property("ProductID", [] { return ole::Variant(3); });
        Method("CallHelp", 1, [](Args&) { return ole::Variant(); });
        Method("GetFileList", 1, [](Args&) { return ole::Variant(""); });
        // The test job's own report of its handlers.
        Method("TestLog", 1, [&log](Args& a) {
            log.push_back(ole::VarToStr(ole::ArgValue(a, 0)));
            return ole::Variant();
        });
    }
    // The message codes the form reported ("E;000038"), in order.
    const Lines& Messages() const { return FMessages; }

private:
    Lines FMessages;
};

// A controller as the shell holds it: WorkCenter and OnNotify set before use.
class TShell {
    Lines FLog; // first: the work center writes into it

public:
    explicit TShell(plugin::TPluginLibrary& lib)
        : WorkCenter(std::make_shared<TTestWorkCenter>(FLog)), Controller(lib.CreateController()) {
        Controller->WorkCenter = ole::Variant(ole::DispatchPtr(WorkCenter));
        Controller->OnNotify = TControllerNotifyEvent::Bind<&TShell::Notified>(this);
    }
    ~TShell() { Controller.reset(); }

    const Lines& Log() const { return FLog; }

    std::shared_ptr<TTestWorkCenter> WorkCenter;
    plugin::ControllerPtr Controller;
    bool FreeOnDestroyed = false; // free the controller from ncFormDestroyed, as a shell may

private:
    void Notified(int32_t code, TDLLBaseController* sender) {
        std::string line = std::to_string(code);
        if (code == ncFormDestroyed) {
            line += " state " + std::to_string(sender->RunState) + " result " +
                    ole::VarToStr(sender->RunResult);
        }
        FLog.push_back(line);
        if (code == ncFormDestroyed && FreeOnDestroyed) Controller.reset();
    }
};

} // namespace shelltest
