// A throw-away installation for the shell's tests: the demo databases (cheap password hashes),
// test programs in the program table and their plug-ins in the client package folder, and jobs
// in the report counter's queue on demand.
#pragma once

#include "suite/shell/ShellCore.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>

namespace db {
class TADOConnection;
}

namespace shelltest {

// Test programs: SHT01 works (module TST), SHT02's GetController raises, SHT03's file is no
// library, SHT04 lacks the export, ZZZ01 (module AAA) is the working plug-in under the library
// name ZLIB. WODB57 (ACR) is in the table but not installed.
class Installation {
public:
    Installation();
    ~Installation();
    const shell::TInstallation& Inst() const { return FInst; }
    const std::string& Root() const { return FRoot; }
    db::TADOConnection& Conn() { return *FConn; }
    // A job of the report counter's queue (the table made as the counter makes it).
    void AddJob(const std::string& jobNo, const std::string& user, const std::string& status,
                int runMode = 0, const std::string& kind = "B", const std::string& message = "");
    // Runs the shell program with arguments in a shell command line; answers its exit code and
    // puts standard output and error into out.
    int RunShell(const std::string& args, std::string& out, const std::string& env = "");

private:
    testing_support::TempDir FDir;
    std::string FRoot;
    std::unique_ptr<testing_support::EnvGuard> FRegistry;
    shell::TInstallation FInst;
    std::unique_ptr<db::TADOConnection> FConn;
};

inline constexpr const char* kPassword = "Demo@2026";

} // namespace shelltest
