// The tests' installation, one per test program: the system database with the in-process
// report counter ("127.0.0.1"), and a second registry whose profile names a server nobody
// serves. The plug-in finds both through the environment, as it would on a workstation.
#pragma once

#include "tests/plugin/ShellHarness.h"

#include "suite/demo/DemoInstall.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shelltest {

class Installation : public ::testing::Environment {
public:
    void SetUp() override {
        demo::TDemoOptions options;
        options.Database = demo::TDemoDatabase::SQLite;
        options.Data.Invoices = 10;
        options.Data.OtherDocuments = 5;
        options.Data.PasswordIterations = 1;
        Layout = demo::CreateDemoInstallation(FDir.File("local"), options);
        demo::TDemoOptions remote;
        remote.ComputerName = "localhost";
        remote.ServerPort = 1; // nothing listens there
        Unreachable = demo::CreateDemoInstallation(FDir.File("remote"), remote).RegistryFile;
        FRegistry =
            std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", Layout.RegistryFile);
        FLibPath = std::make_unique<testing_support::EnvGuard>(
            "ORVANE_LIBRARY_PATH", std::string(PLUGIN_SERVER_DIR) + ":" + KTLANGUAGE_DIR);
    }
    void TearDown() override {
        FRegistry.reset();
        FLibPath.reset();
    }

    static inline demo::TDemoLayout Layout;
    static inline std::string Unreachable;

private:
    testing_support::TempDir FDir;
    std::unique_ptr<testing_support::EnvGuard> FRegistry, FLibPath;
};

inline ole::Variant HostParams(const std::string& user = "DS", int count = 5) {
    std::vector<ole::Variant> items{user, "COMP01", "COMP01", 0, ole::Variant()};
    items.resize(size_t(count));
    return ole::VarArrayOf(items);
}

// A run block for the test job's unnamed values: [Mode, [false, values]].
inline ole::Variant RunBlock(int mode, ole::Variant values) {
    return ole::VarArrayOf({mode, ole::VarArrayOf({false, values})});
}

inline plugin::TPluginLibrary& PlgT01() {
    return Library(std::string(PLUGIN_DIR) + "/PLGT01C.so");
}

} // namespace shelltest
