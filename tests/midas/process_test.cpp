// A server in a process of its own that dies or hangs under a call: the client gets a clear
// error within its time-out, and connects again once a server is back.
#include "tests/midas/MidasTest.h"
#include "tests/support/ChildProcess.h"

#include <asio.hpp>

#include <chrono>
#include <thread>

using namespace midas;
using midas_test::ProgID;
using ole::Variant;
using TClock = std::chrono::steady_clock;

namespace {

// midas_test_server in a child process, hosting the test object on a port (0: any free one).
struct ServerProcess : testing_support::TServerProcess {
    explicit ServerProcess(uint16_t port)
        : TServerProcess(MIDAS_TEST_SERVER, {ProgID, std::to_string(port)}),
          Port(uint16_t(TServerProcess::Port())) {}
    uint16_t Port;
};

class ProcessTest : public midas_test::RegistryFixture {
protected:
    midas_test::ConnectionPtr Connection(uint16_t port, int callTimeout) {
        midas_test::ConnectionPtr c(vcl::Create<TSocketConnection>(nullptr));
        c->SetHost("localhost");
        c->SetPort(port);
        c->SetServerName(ProgID);
        c->SetConnectTimeout(2000);
        c->SetCallTimeout(callTimeout);
        return c;
    }
    // The error of a call and how long it took to come.
    static std::pair<std::string, double> Timed(const std::function<void()>& call) {
        const auto start = TClock::now();
        std::string message = "(no error)";
        try {
            call();
        } catch (const ESocketConnectionError& e) {
            message = e.Message();
        }
        return {message, std::chrono::duration<double>(TClock::now() - start).count()};
    }
};

} // namespace

TEST_F(ProcessTest, AServerKilledUnderACallGivesAClearErrorAndALaterConnectWorks) {
    auto server = std::make_unique<ServerProcess>(0);
    const uint16_t port = server->Port;
    auto c = Connection(port, 5000);
    Variant app = c->AppServer();
    EXPECT_EQ(app.Invoke("Echo", {Variant(1)}).AsInteger(), 1);
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server->Kill();
    });
    auto [message, seconds] = Timed([&] { app.Invoke("Sleep", {Variant(30000)}); });
    killer.join();
    EXPECT_NE(message.find("call of Sleep: the connection to localhost:"), std::string::npos)
        << message;
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(c->Connected());
    // Nobody listens: connecting fails at once, clearly.
    std::tie(message, seconds) = Timed([&] { c->Open(); });
    EXPECT_NE(message.find("Connecting to localhost:" + std::to_string(port)), std::string::npos)
        << message;
    EXPECT_LT(seconds, 2.5);
    // A server back on the same port serves the same connection again.
    server = std::make_unique<ServerProcess>(port);
    c->Open();
    EXPECT_EQ(c->AppServer().Invoke("Echo", {Variant("back")}).AsString(), "back");
}

TEST_F(ProcessTest, AHungServerTimesOutAndALaterConnectWorks) {
    ServerProcess server(0);
    auto c = Connection(server.Port, 300);
    Variant app = c->AppServer();
    server.Stop();
    auto [message, seconds] = Timed([&] { app.Invoke("Echo", {Variant(1)}); });
    EXPECT_NE(
        message.find("no answer from localhost:" + std::to_string(server.Port) + " within 300 ms"),
        std::string::npos)
        << message;
    EXPECT_GE(seconds, 0.29);
    EXPECT_LT(seconds, 2.0);
    EXPECT_FALSE(c->Connected());
    server.Continue();
    c->SetCallTimeout(10000);
    c->Open();
    EXPECT_EQ(c->AppServer().Invoke("Echo", {Variant(2)}).AsInteger(), 2);
}

TEST_F(ProcessTest, AListenerThatNeverAnswersTimesTheConnectOut) {
    // Accepted by the kernel's backlog, never by a server: the open handshake gets no answer.
    asio::io_context io;
    asio::ip::tcp::acceptor mute(io, {asio::ip::make_address("127.0.0.1"), 0});
    auto c = Connection(mute.local_endpoint().port(), 1000);
    c->SetConnectTimeout(300);
    auto [message, seconds] = Timed([&] { c->Open(); });
    EXPECT_NE(message.find("within 300 ms"), std::string::npos) << message;
    EXPECT_LT(seconds, 2.0);
    EXPECT_FALSE(c->Connected());
}
