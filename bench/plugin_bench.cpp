// The plug-in boundary as the shell meets it: loading the plug-in library, and from Execute to
// the job form shown (with the in-process report counter of a demo installation, offscreen).
#include "tests/plugin/ShellHarness.h"

#include "suite/demo/DemoInstall.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

namespace {

const std::string kTestJob = std::string(PLUGIN_DIR) + "/PLGT01C.so";

// dlopen and GetController found, in a process that has Qt loaded already (as the shell has).
// The library is closed between runs; "unloaded" tells whether it really left the process, so
// that every run loads it anew.
void BM_LoadPlugin(benchmark::State& state) {
    int unloaded = 1;
    for (auto _ : state) {
        void* h = dlopen(kTestJob.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h || !dlsym(h, kGetControllerExport)) {
            state.SkipWithError(dlerror());
            return;
        }
        state.PauseTiming();
        dlclose(h);
        if (void* still = dlopen(kTestJob.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            unloaded = 0;
            dlclose(still);
        }
        state.ResumeTiming();
    }
    state.counters["unloaded"] = unloaded;
}
BENCHMARK(BM_LoadPlugin)->Unit(benchmark::kMillisecond);

void RepaintShownWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
    QApplication::processEvents();
}

// Execute (form created, connected to the in-process report counter, initialised) and
// SetVisible(true) until the window is painted.
void BM_ExecuteToShown(benchmark::State& state) {
    testing_support::TempDir dir;
    demo::TDemoOptions options;
    options.Database = demo::TDemoDatabase::SQLite;
    const auto layout = demo::CreateDemoInstallation(dir.File("inst"), options);
    testing_support::EnvGuard registry("ORVANE_REGISTRY", layout.RegistryFile);
    testing_support::EnvGuard libPath("ORVANE_LIBRARY_PATH",
                                      std::string(PLUGIN_SERVER_DIR) + ":" + KTLANGUAGE_DIR);
    auto& lib = shelltest::Library(kTestJob);
    const ole::Variant params = ole::VarArrayOf({"DS", "COMP01", "COMP01", 0, ole::Variant()});
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<shelltest::TShell>(lib);
        state.ResumeTiming();
        if (shell->Controller->Execute(params) != 0) {
            state.SkipWithError("Execute refused the host parameters");
            return;
        }
        shell->Controller->SetVisible(-1);
        RepaintShownWindows();
        state.PauseTiming();
        shell.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExecuteToShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shelltest::Libraries().clear();
    return 0;
}
