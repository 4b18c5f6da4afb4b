// The shell's side of loading a job plug-in: opens "<program id>C.so", finds GetController and
// asks it for a controller. Every failure names the file and the reason. Needs nothing of the
// plug-in but the controller's declaration.
#pragma once

#include "plugin/DLLBaseCtrller.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plugin {

// A plug-in that cannot be used: File is the library's path, Reason says why.
class EPluginLoadError : public std::runtime_error {
public:
    EPluginLoadError(std::string file, std::string reason);
    const std::string& File() const { return FFile; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FFile, FReason;
};

// The plug-in file of a program in a package folder: folder + "/" + program id + "C.so".
std::string PluginFileName(std::string_view packageFolder, std::string_view programId);

struct TControllerDeleter {
    void operator()(TDLLBaseController* c) const { delete c; }
};
using ControllerPtr = std::unique_ptr<TDLLBaseController, TControllerDeleter>;

// One loaded plug-in library. Like an in-process server under COM it stays loaded for the life
// of the process, also after this object is gone: Variants, Qt widgets and posted calls a
// plug-in made may outlive its controllers, and their code lives in the library.
class TPluginLibrary {
public:
    // Loads the file (RTLD_NOW | RTLD_LOCAL) and finds GetController; EPluginLoadError when the
    // file is missing or not a loadable library, or lacks the export.
    explicit TPluginLibrary(std::string fileName);
    ~TPluginLibrary() = default;
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    const std::string& FileName() const { return FFileName; }
    // A new controller; EPluginLoadError when GetController raises (the reason carries its
    // message) or answers none.
    ControllerPtr CreateController();

private:
    std::string FFileName;
    void* FHandle = nullptr;
    TGetControllerFn FGetController = nullptr;
};

} // namespace plugin
