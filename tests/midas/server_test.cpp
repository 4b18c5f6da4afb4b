// Calls over a real loopback socket to a server in this process: results and outs, errors
// raised again, one object per connection, many clients at once, hostile clients.
#include "tests/midas/MidasTest.h"

#include "platform/db/DBClient.h"
#include "platform/vcl/FormReader.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <thread>

using namespace midas;
using midas_test::ConnectionPtr;
using midas_test::ProgID;
using midas_test::Same;
using ole::Variant;

namespace {

// The fixture supplies the in-process server and Connect; two helpers are added here: one turns a
// call's exception into its class name and message, the other polls until a condition holds.
class ServerTest : public midas_test::ServerFixture {
protected:
    // The error a call raises on the client: its class name and message.
    static std::pair<std::string, std::string> ErrorOf(const std::function<void()>& call) {
        // Only rtl::Exception is caught, so any other exception escapes and fails the test
        // outright. A call that returns normally yields "(none)", which then shows up readably in
        // the class comparison.
        try {
            call();
        } catch (const rtl::Exception& e) {
            return {e.ClassName(), e.Message()};
        }
        return {"(none)", ""};
    }

    // Polls every 10 ms up to 500 times, about 5 s, and returns the predicate once more at the
    // end, so a condition that turns true on the last sleep still counts.
    template <class Pred> bool WaitFor(Pred pred) {
        for (int i = 0; i < 500 && !pred(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pred();
    }
};

} // namespace

// Connect() is used without an explicit Open, so AppServer must give a working proxy on its own.
TEST_F(ServerTest, CallsTravelWithTheirResultsAndOuts) {
    ConnectionPtr c = Connect();
    Variant server = c->AppServer();
    ASSERT_EQ(server.VarType(), ole::varDispatch);
    // Same compares kind, bounds and bits, so an echo that came back as a different kind (an
    // integer as a double, say) fails here under the case's name.
    for (const auto& [name, value] : midas_test::AllKinds())
        EXPECT_TRUE(Same(value, server.Invoke("Echo", {value}))) << name;

    Variant a(3), b(ole::VarArrayOf({Variant(4)}));
    b = Variant(4);
    // The lowercase "swap" still reaches the Swap method, so member names are matched regardless
    // of case. Swap returns 3 + 4 = 7 and writes the swapped values back through the two
    // by-reference pointers.
    EXPECT_TRUE(Same(Variant(7), server.Invoke("swap", {Variant::ByRef(&a), Variant::ByRef(&b)})));
    EXPECT_TRUE(Same(Variant(4), a));
    EXPECT_TRUE(Same(Variant(3), b));

    // Goes through the property's setter and getter on this connection's server object.
    server.Set("Counter", Variant(41));
    EXPECT_EQ(server.Get("Counter").AsInteger(), 41);
}

// A case with a null Message checks only the class name.
TEST_F(ServerTest, ServerErrorsAreRaisedAgainWithTheirClassAndMessage) {
    ConnectionPtr c = Connect();
    Variant server = c->AppServer();
    struct Case {
        std::function<void()> Call;
        const char* Class;
        const char* Message;
    } cases[] = {
        {[&] {
             server.Invoke("Fail", {Variant("EConvertError"), Variant("'x' is bad")});
         },
         "EConvertError", "'x' is bad"},
        {[&] {
             // A std::runtime_error on the server arrives as the class "Exception" with its
             // message kept.
             server.Invoke("Fail", {Variant("std"), Variant("plain")});
         },
         "Exception", "plain"},
        {[&] { server.Invoke("NoSuchMember"); }, "EOleError", "Unknown name: NoSuchMember"},
        {[&] {
             // Echo is declared with one parameter, so two arguments are refused by the server's
             // dispatch before the lambda runs.
             server.Invoke("Echo", {Variant(1), Variant(2)});
         },
         "EOleError", "Invalid number of parameters for Echo: 1 expected, 2 given"},
        {[&] { server.Set("Instances", Variant(1)); }, "EOleError",
         "Property Instances is read-only"},
        {[&] { server.Invoke("Self"); }, "EWireError", nullptr}, // an object cannot come back
    };
    // Each error is followed by an Echo, which checks that a failed call does not break the
    // connection.
    for (const auto& k : cases) {
        auto [cls, msg] = ErrorOf(k.Call);
        EXPECT_EQ(cls, k.Class) << msg;
        if (k.Message) {
            EXPECT_EQ(msg, k.Message);
        }
        // The connection goes on serving after each.
        EXPECT_EQ(server.Invoke("Echo", {Variant(5)}).AsInteger(), 5);
    }
    // The server cannot send back the object that Self returns, and its error message names
    // Dispatch.
    EXPECT_NE(ErrorOf([&] { server.Invoke("Self"); }).second.find("Dispatch"), std::string::npos);
    // What cannot be sent is refused on this side, and the connection stays.
    Variant obj = server;
    // obj is the proxy itself, a Dispatch, so encoding fails on the client before anything is
    // sent.
    EXPECT_EQ(ErrorOf([&] { server.Invoke("Echo", {obj}); }).first, "EWireError");
    EXPECT_TRUE(c->Connected());
}

// Counter is per object, so two connections holding different values show that they have separate
// objects.
TEST_F(ServerTest, EachConnectionHasItsOwnObjectFreedWhenItCloses) {
    ConnectionPtr a = Connect(), b = Connect();
    a->AppServer().Set("Counter", Variant(1));
    b->AppServer().Set("Counter", Variant(2));
    EXPECT_EQ(a->AppServer().Get("Counter").AsInteger(), 1);
    EXPECT_EQ(b->AppServer().Get("Counter").AsInteger(), 2);
    // Instances is a process-wide count of live test objects, and it is read while b is still
    // open.
    const int before = a->AppServer().Get("Instances").AsInteger();
    b->Close();
    EXPECT_FALSE(b->Connected());
    // The server frees b's object on its own time after the close, so the drop by one is polled
    // for instead of checked at once.
    EXPECT_TRUE(WaitFor([&] { return a->AppServer().Get("Instances").AsInteger() == before - 1; }));
    // A proxy kept past the close reports it instead of calling anything.
    Variant stale = a->AppServer();
    a->Close();
    EXPECT_EQ(ErrorOf([&] { stale.Invoke("Echo", {Variant(1)}); }).first, "ESocketConnectionError");
    // Reopening gives a fresh object.
    a->Open();
    // A new object starts its Counter at 0, whereas a's old object had been set to 1.
    EXPECT_EQ(a->AppServer().Get("Counter").AsInteger(), 0);
}

// Each of the 32 threads has its own connection and sends 1000 echoes.
TEST_F(ServerTest, ManyClientsAtOnceGetTheirOwnAnswers) {
    constexpr int Clients = 32, Calls = 1000;
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Clients; ++t)
        threads.emplace_back([&, t] {
            try {
                ConnectionPtr c = Connect();
                Variant server = c->AppServer();
                for (int i = 0; i < Calls; ++i) {
                    // The tag "t/i" is unique per call, so an answer meant for another client or
                    // another call would be counted as wrong.
                    const std::string tag = std::to_string(t) + "/" + std::to_string(i);
                    Variant answer =
                        server.Invoke("Echo", {ole::VarArrayOf({Variant(t), Variant(tag)})});
                    if (answer[0].AsInteger() != t || answer[1].AsString() != tag) ++wrong;
                }
            } catch (const std::exception& e) {
                // Failures are counted in atomics and checked after every thread has joined.
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

namespace {

// A client that speaks raw bytes: sends, then reads what comes back until the server closes
// or the deadline passes.
struct RawClient {
    asio::io_context Io;
    asio::ip::tcp::socket Socket{Io};
    // Connects straight to the loopback port, bypassing TSocketConnection, so arbitrary bytes can
    // be sent.
    explicit RawClient(uint16_t port) {
        Socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }
    void Send(const std::string& bytes) { asio::write(Socket, asio::buffer(bytes)); }
    // The frames answered, and whether the server closed the connection.
    std::pair<std::vector<TMessage>, bool> Answers(std::chrono::milliseconds wait) {
        std::string got;
        bool closed = false;
        // Non-blocking reads return would_block instead of waiting past the deadline. The loop
        // then sleeps 5 ms and polls again.
        Socket.non_blocking(true);
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!closed && std::chrono::steady_clock::now() < deadline) {
            char buf[4096];
            std::error_code ec;
            const size_t n = Socket.read_some(asio::buffer(buf), ec);
            if (ec == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // Any other error, including end of stream when the server closes, marks the
            // connection closed. read_some reports zero bytes then, so the append adds nothing.
            if (ec) closed = true;
            got.append(buf, n);
        }
        std::vector<TMessage> frames;
        size_t at = 0;
        // Splits the received bytes into frames: a 4-byte header gives the body length, and a
        // trailing partial frame is left undecoded.
        while (got.size() - at >= FrameHeaderSize) {
            const uint32_t n =
                DecodeFrameHeader(reinterpret_cast<const unsigned char*>(got.data() + at));
            if (got.size() - at - FrameHeaderSize < n) break;
            frames.push_back(DecodeBody(got.data() + at + FrameHeaderSize, n));
            at += FrameHeaderSize + n;
        }
        return {frames, closed};
    }
};

// Prefixes a big-endian 4-byte length. For example, a 300-byte body gets the header 00 00 01 2C.
std::string Frame(const std::string& body) {
    const uint32_t n = uint32_t(body.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + body;
}

// Each int is truncated to a char, so values up to 0xFF give raw bytes.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

} // namespace

TEST_F(ServerTest, HostileClientsGetAnErrorOrACloseWhileOthersAreServed) {
    ConnectionPtr good = Connect();
    Variant server = good->AppServer();
    // A valid open and a valid one-argument Echo call are spliced around each bad frame in the
    // cases.
    const std::string open = EncodeOpen(ProgID, "", "");
    const std::string call = EncodeCall(ole::DispKind::Method, "Echo", {Variant(1)});
    const std::string flags = Bytes({0x91, 0xC2});
    struct Case {
        const char* Name;
        std::string Bytes;
        bool HalfClose; // the client stops sending, as one that died would
        bool StaysOpen; // the frame was whole: an error answer and the connection goes on
    } cases[] = {
        {"4 GB length prefix", Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "abc", false, false},
        {"empty frame", Bytes({0, 0, 0, 0}), false, false},
        {"truncated frame", Bytes({0, 0, 0, 100}) + "only a part", true, false},
        {"garbage after a valid frame", open + call + "\x7F\xFFgarbage!", false, false},
        {"call before open", call, false, false},
        {"deep nesting",
         open +
             Frame(Bytes({0x95, 0x02, 0x00, 0xA4}) + "Echo" + Bytes({0x91}) +
                   std::string(10000, char(0x91)) + Bytes({0xC0}) + flags) +
             call,
         false, true},
        {"unknown kind",
         open +
             Frame(Bytes({0x95, 0x02, 0x00, 0xA4}) + "Echo" + Bytes({0x91, 0xD4, 0x63, 0x00}) +
                   flags) +
             call,
         false, true},
        {"flags not matching the arguments",
         open + Frame(Bytes({0x95, 0x02, 0x00, 0xA4}) + "Echo" + Bytes({0x91, 0x01, 0x90})) + call,
         false, true},
        {"unknown message type", open + Frame(Bytes({0x91, 0x63})) + call, false, true},
        {"result sent by a client", open + EncodeResult(Variant(1), {}), false, false},
    };
    // Each case uses a fresh raw connection, so one case's state cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RawClient raw(FServer->Port());
        raw.Send(c.Bytes);
        // Shutting down the send side lets the server see end of stream in the middle of the
        // truncated frame.
        if (c.HalfClose) raw.Socket.shutdown(asio::ip::tcp::socket::shutdown_send);
        // Cases expected to stay open wait only 300 ms, since no close will come. The others wait
        // up to 5 s for the server to close.
        auto [frames, closed] = raw.Answers(std::chrono::milliseconds(c.StaysOpen ? 300 : 5000));
        EXPECT_EQ(closed, !c.StaysOpen);
        bool sawError = false;
        for (const TMessage& m : frames)
            sawError |= m.Type == TMessageType::Error;
        // A client that half-closed may get no error frame before the close, so an error is
        // required only from the others.
        if (!c.HalfClose) {
            EXPECT_TRUE(sawError);
        }
        if (c.StaysOpen) {
            // The whole frames around the bad one were answered: open, error, the echo.
            ASSERT_EQ(frames.size(), 3u);
            EXPECT_EQ(frames[2].Type, TMessageType::Result);
            EXPECT_EQ(frames[2].Result.AsInteger(), 1);
        }
        // The well-behaved connection opened before the loop keeps being served after every
        // hostile client.
        EXPECT_EQ(server.Invoke("Echo", {Variant(c.Name)}).AsString(), c.Name);
    }
}

TEST_F(ServerTest, OpeningNamesTheClassByProgIDOrGUID) {
    ConnectionPtr c(vcl::Create<TSocketConnection>(nullptr));
    c->SetAddress("127.0.0.1");
    c->SetPort(FServer->Port());
    // Only a GUID names the class here; no ServerName is set before the first call.
    c->SetServerGUID("{6b0e2e9a-5c1d-4b8e-9f3a-2d7c1e4a8b01}");
    EXPECT_EQ(c->AppServer().Invoke("Echo", {Variant(1)}).AsInteger(), 1);
    c->SetServerName("Orvane.Elsewhere");
    c->SetServerGUID("");
    // Setting ServerName closes the open connection.
    EXPECT_FALSE(c->Connected()); // changing the class closes the connection
    // Opening an unknown class raises an error whose message names the class, and the connection
    // stays closed.
    try {
        c->Open();
        FAIL() << "an unknown class was opened";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.Message().find("Orvane.Elsewhere"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(c->Connected());
}

TEST_F(ServerTest, ABroadServerDemandsTheSharedSecret) {
    TServerConfig config;
    config.Address = "0.0.0.0";
    config.Port = 0;
    config.Classes.push_back({ProgID, ""});
    EXPECT_THROW(TSocketServer(config).Start(), ESocketServerError); // no secret, no server
    config.Secret = "s3cret";
    TSocketServer broad(config);
    broad.Start();
    ConnectionPtr c(vcl::Create<TSocketConnection>(nullptr));
    c->SetAddress("127.0.0.1");
    c->SetPort(broad.Port());
    c->SetServerName(ProgID);
    // The empty secret, a prefix, an extension and a case change are all refused, so the
    // comparison is exact and case-sensitive.
    for (const char* wrong : {"", "s3cre", "s3cret!", "S3CRET"}) {
        c->SetSecret(wrong);
        try {
            c->Open();
            ADD_FAILURE() << "opened with the secret '" << wrong << "'";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(e.Message().find("Access denied"), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(c->Connected());
    }
    c->SetSecret("s3cret");
    c->Open();
    EXPECT_EQ(c->AppServer().Invoke("Echo", {Variant("in")}).AsString(), "in");
}

TEST_F(ServerTest, AClientDatasetFillsItselfThroughTheConnection) {
    ConnectionPtr remote = Connect();
    ConnectionPtr local(vcl::Create<TSocketConnection>(nullptr));
    local->SetAddress("127.0.0.1");
    // The socket is never opened. SetAppServer supplies an in-process object, and the dataset
    // reaches AS_GetRecords on it directly.
    local->SetPort(1); // never opened: the object lives in this process
    local->SetAppServer(ole::CreateOleObject(ProgID));
    for (TSocketConnection* conn : {remote.get(), local.get()}) {
        std::unique_ptr<db::TClientDataSet, midas_test::FreeComponent> ds(
            vcl::Create<db::TClientDataSet>(nullptr));
        ds->SetRemoteServer(conn);
        ds->SetProviderName("pvdItems");
        // With two records per packet, the three rows of pvdItems need a second fetch, for C03,
        // while iterating.
        ds->SetPacketRecords(2); // a second packet on demand
        ds->Open();
        std::vector<std::string> codes;
        double qty = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            codes.push_back(ds->FieldByName("CODE")->AsString());
            qty += ds->FieldByName("QTY")->AsFloat();
        }
        EXPECT_EQ(codes, (std::vector<std::string>{"A01", "B02", "C03"}));
        // QTY is (row + 1) * 10 per row: 10 + 20 + 30 = 60.
        EXPECT_EQ(qty, 60);
    }
    // Serving the dataset through the local object never opened its socket.
    EXPECT_FALSE(local->Connected());
}

TEST_F(ServerTest, FormResourcesCreateTheConnectionAndItsBroker) {
    std::unique_ptr<vcl::TComponent, midas_test::FreeComponent> root(
        vcl::Create<vcl::TComponent>(nullptr));
    vcl::ReadFormResource(root.get(),
                          "object dmTest: TComponent\n"
                          "  object MainMidas: TSocketConnection\n"
                          "    ServerName = 'Orvane.WireTest'\n"
                          "    ObjectBroker = ObjBroker\n"
                          "    SupportCallbacks = False\n"
                          "    Connected = True\n"
                          "  end\n"
                          "  object ObjBroker: TSimpleObjectBroker\n"
                          "    Servers = <\n"
                          "      item\n"
                          "        ComputerName = '127.0.0.1'\n"
                          "        Port = 1\n"
                          "      end\n"
                          "      item\n"
                          "        ComputerName = 'localhost'\n"
                          "        Port = " +
                              std::to_string(FServer->Port()) +
                              "\n"
                              "      end>\n"
                              "  end\n"
                              "end\n",
                          "test.dfm");
    auto* conn = dynamic_cast<TSocketConnection*>(root->FindComponent("MainMidas"));
    ASSERT_NE(conn, nullptr);
    // SupportCallbacks = False in the resource is applied to the component.
    EXPECT_FALSE(conn->SupportCallbacks());
    // Connected at load, once the broker was there: the first machine refused, the second served.
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(conn->AppServer().Invoke("Echo", {Variant(9)}).AsInteger(), 9);
    // Freeing the broker clears the reference.
    root->FindComponent("ObjBroker")->Free();
    // Freeing the broker component clears the connection's reference to it.
    EXPECT_EQ(conn->ObjectBroker(), nullptr);
}
