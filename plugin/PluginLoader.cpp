/*
 * Loads a plug-in shared library and obtains controllers from it. The constructor opens the file
 * and resolves GetController, throwing EPluginLoadError with the file and a reason on each
 * failure. CreateController calls that export and wraps the result in a ControllerPtr that deletes
 * it. After a successful load the handle is never closed.
 */
#include "plugin/PluginLoader.h"

#include <dlfcn.h>

namespace plugin {

EPluginLoadError::EPluginLoadError(std::string file, std::string reason)
    : std::runtime_error("Plug-in " + file + ": " + reason), FFile(std::move(file)),
      FReason(std::move(reason)) {}

std::string PluginFileName(std::string_view packageFolder, std::string_view programId) {
    std::string path(packageFolder);
    // Backslashes become slashes, e.g. "C:\pkg" and "ABC" give "C:/pkg/ABCC.so"; an empty folder
    // gives just "ABCC.so".
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path.back() != '/') path += '/';
    return path + std::string(programId) + "C.so";
}

TPluginLibrary::TPluginLibrary(std::string fileName) : FFileName(std::move(fileName)) {
    if (FFileName.empty()) throw EPluginLoadError(FFileName, "no file name");
    // Clears any earlier error, so the message read after a failed dlopen belongs to this call.
    dlerror();
    FHandle = dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* err = dlerror();
        throw EPluginLoadError(FFileName,
                               std::string("cannot be loaded: ") + (err ? err : "unknown reason"));
    }
    dlerror();
    void* sym = dlsym(FHandle, kGetControllerExport);
    if (!sym) {
        // The library is closed only when the export is missing.
        dlclose(FHandle);
        FHandle = nullptr;
        throw EPluginLoadError(FFileName, std::string("has no export ") + kGetControllerExport);
    }
    FGetController = reinterpret_cast<TGetControllerFn>(sym);
}

ControllerPtr TPluginLibrary::CreateController() {
    TDLLBaseController* controller = nullptr;
    try {
        // Exceptions from the plug-in are rethrown as EPluginLoadError, so every failure names the
        // file.
        controller = FGetController();
    } catch (const std::exception& e) {
        throw EPluginLoadError(FFileName,
                               std::string(kGetControllerExport) + " failed: " + e.what());
    } catch (...) {
        throw EPluginLoadError(FFileName,
                               std::string(kGetControllerExport) + " failed: unknown error");
    }
    if (!controller)
        throw EPluginLoadError(FFileName,
                               std::string(kGetControllerExport) + " returned no controller");
    return ControllerPtr(controller);
}

} // namespace plugin
