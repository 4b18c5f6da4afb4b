// The work center's test fixture: one demo installation per engine for the whole program (the
// work center only reads), a manager made from it as the shell makes one, and late-bound
// calls as the forms write them.
#pragma once

#include "suite/demo/DemoInstall.h"
#include "suite/workcenter/WorkCenter.h"
#include "tests/support/TestSupport.h"
#include "tests/workcenter/TestWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wctest {

using ole::Variant;

enum class Engine { SQLite, PostgreSQL };
std::string EngineName(const testing::TestParamInfo<Engine>& info);

// The installation of an engine, laid out on first use; null when PostgreSQL cannot run here.
const demo::TDemoLayout* Installation(Engine engine);

class WorkCenterBase : public testing::Test {
protected:
    // Makes the manager on the engine's installation; skips when it cannot run here.
    void Open(Engine engine);
    void TearDown() override;

    // The N of "SELECT COUNT(*) AS N ...", read through a connection of its own.
    int64_t Count(const std::string& sql);

    const demo::TDemoLayout* L = nullptr;
    workcenter::TWorkCenterConfig Config;
    Variant Manager, Counter, Validator, F2;
    std::unique_ptr<testing_support::EnvGuard> FRegistry;
};

// What the engines answer differently: run on each.
class WorkCenterTest : public WorkCenterBase, public testing::WithParamInterface<Engine> {
protected:
    void SetUp() override { Open(GetParam()); }
};

// What does not depend on the engine: SQLite only.
class WorkCenterManager : public WorkCenterBase {
protected:
    void SetUp() override { Open(Engine::SQLite); }
};

// A value's text (Null and Empty give "").
std::string S(const Variant& v);

} // namespace wctest
