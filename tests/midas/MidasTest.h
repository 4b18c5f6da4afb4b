// Fixtures of the wire tests: a registry file naming the test object, a server on a free
// loopback port, connections, and a strict comparison of variants (kind, bounds and bits).
#pragma once

#include "platform/midas/SConnect.h"
#include "platform/midas/Server.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace midas_test {

inline constexpr const char* ProgID = "Orvane.WireTest";

// Every kind and shape a variant can take on the wire.
std::vector<std::pair<std::string, ole::Variant>> AllKinds();

// Kind, bounds and value alike (1 and 1.0 differ; NaN equals NaN of the same bits).
::testing::AssertionResult Same(const ole::Variant& expected, const ole::Variant& actual);

struct FreeComponent {
    void operator()(vcl::TComponent* c) const { c->Free(); }
};
using ConnectionPtr = std::unique_ptr<midas::TSocketConnection, FreeComponent>;

// The registry names the test object's library under ProgID.
class RegistryFixture : public ::testing::Test {
protected:
    RegistryFixture();
    testing_support::TempDir FDir;
    testing_support::EnvGuard FRegistry{"ORVANE_REGISTRY", FDir.File("registry.reg")};
};

// A server in this process on a free loopback port.
class ServerFixture : public RegistryFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    ConnectionPtr Connect(int port = 0);
    std::unique_ptr<midas::TSocketServer> FServer;
};

} // namespace midas_test
