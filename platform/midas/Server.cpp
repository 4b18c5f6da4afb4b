/*
 * Serves automation objects over TCP. Start binds and listens, then runs the asio io_context on a
 * pool of threads while TImpl::Accept keeps one accept pending. Each accepted socket gets a
 * TSession on a strand of its own, which loops header, body, answer, header: Handle decodes the
 * body with DecodeBody, creates the hosted object on Open, forwards each Call to it through
 * Invoke, and Send writes the encoded answer. TImpl's Sessions set, guarded by Lock, keeps
 * sessions reachable so Stop can close them, and a session removes itself through Forget when it
 * ends. Stop does nothing unless Start got as far as serving, and it joins every serving thread
 * before returning.
 */
#include "platform/midas/Server.h"

#include "platform/ole/ComObj.h"

#include <asio.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace midas {

using asio::ip::tcp;

namespace {

// Compares without telling by its timing where the first difference is.
bool SameSecret(std::string_view a, std::string_view b) {
    // An empty b is refused outright; this also keeps the modulo below from dividing by zero.
    if (b.empty()) return false;
    // A length mismatch marks the result unequal up front, yet the loop still runs over all of a,
    // so the time depends on a's length only.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // b's index wraps so a longer a never reads past b; e.g. a of 5 bytes against b of 3 compares
    // a[3] with b[0] and a[4] with b[1], with diff already 1 from the size check.
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i % b.size()]);
    return diff == 0;
}

// Strips the braces and upper-cases, so {ab-12} and AB-12 compare equal in Open.
std::string BareGUID(std::string_view g) {
    std::string s;
    for (char c : g)
        if (c != '{' && c != '}') s += c;
    return rtl::UpperCase(s);
}

// Errors are ignored, as the connection works without these options. With seconds above zero, the
// first probe follows that many idle seconds and repeats at the same interval, and after three
// unanswered probes the connection is dropped; with 30, a dead peer is noticed after about 120
// seconds.
void SetKeepAlive(tcp::socket& s, int seconds) {
    std::error_code ec;
    s.set_option(asio::socket_base::keep_alive(true), ec);
    s.set_option(tcp::no_delay(true), ec);
    if (seconds > 0) {
        const int fd = s.native_handle(), count = 3;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    }
}

} // namespace

class TSession;

// State shared by the server object and all its sessions; each session holds a reference to it, so
// it must outlive every session.
struct TSocketServer::TImpl {
    TServerConfig Config;
    // Set by Start: true when bound to a non-loopback address or when a secret is configured, and
    // then Open demands the secret.
    bool NeedSecret = false;
    asio::io_context Io;
    tcp::acceptor Acceptor{Io};
    std::vector<std::thread> Threads;
    // Guards Sessions only; Count is atomic and read without it.
    std::mutex Lock;
    // Owns each live session so Stop can reach it; a session's pending handlers also hold it, so
    // erasing here does not free a session while one of its handlers runs.
    std::set<std::shared_ptr<TSession>> Sessions;
    // Raised in the session's constructor and lowered in its destructor, so it falls only once the
    // last handler holding the session has finished.
    std::atomic<int> Count{0};
    bool Running = false;

    void Accept();
    // Called from End on one session's strand while other strands may insert through Accept, hence
    // the lock.
    void Forget(const std::shared_ptr<TSession>& s) {
        std::lock_guard<std::mutex> g(Lock);
        Sessions.erase(s);
    }
};

// One connection: reads a frame, answers it, reads the next. Calls on its object are therefore
// never concurrent; different connections run on different threads.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    // The timer shares the socket's executor, the per-connection strand, so timer and socket
    // handlers never run at the same time.
    TSession(TSocketServer::TImpl& server, tcp::socket socket)
        : FServer(server), FSocket(std::move(socket)), FTimer(FSocket.get_executor()) {
        ++FServer.Count;
    }
    ~TSession() { --FServer.Count; }

    // The session must already be owned by a shared_ptr, since every step takes shared_from_this.
    void Start() { ReadHeader(); }
    // Stop posts Close to this executor so that it runs on the session's strand.
    tcp::socket::executor_type Executor() { return FSocket.get_executor(); }

    // Pending reads and writes then complete with an error and lead to End. Errors are ignored, so
    // it can run twice, from the timer and from Stop.
    void Close() {
        std::error_code ec;
        FSocket.shutdown(tcp::socket::shutdown_both, ec);
        FSocket.close(ec);
        FTimer.cancel();
    }

private:
    // An encoded frame and whether the connection ends once it has been written.
    struct TAnswer {
        std::string Frame;
        bool Close = false;
    };

    // An error answer; when it ends the connection, the client is told so.
    static TAnswer Fail(std::string_view cls, std::string_view message, bool close) {
        return {EncodeError(cls, message, close), close};
    }

    // Reads exactly the fixed-size header; the captured self keeps the session alive while the
    // read is pending. A disconnect or a closed socket arrives here as an error and ends the
    // session.
    void ReadHeader() {
        auto self = shared_from_this();
        asio::async_read(FSocket, asio::buffer(FHeader), [this, self](std::error_code ec, size_t) {
            if (ec) return End();
            uint32_t size;
            try {
                size = DecodeFrameHeader(FHeader, FServer.Config.Limits);
            } catch (const EWireError& e) {
                // The stream has lost its frame boundaries: answer and close.
                return Send(Fail(e.ClassName(), e.Message(), true));
            }
            ReadBody(size);
        });
    }

    // The timer is armed once for the whole body, not per chunk, so a client sending a byte at a
    // time still has only FrameTimeoutMs to finish the frame.
    void ReadBody(uint32_t size) {
        auto self = shared_from_this();
        FExpected = size;
        FBody.clear();
        FTimer.expires_after(std::chrono::milliseconds(FServer.Config.FrameTimeoutMs));
        FTimer.async_wait([this, self](std::error_code ec) {
            // A cancel, after the body arrived or the read failed, gives an error code; only a
            // real expiry closes.
            if (!ec) Close(); // the rest of the frame never came
        });
        ReadMore();
    }

    // The buffer grows with what has arrived (at most doubling), not with what the header
    // announced: a header alone cannot make the server allocate the whole limit.
    void ReadMore() {
        auto self = shared_from_this();
        const size_t have = FBody.size();
        // With FExpected 200000: the first read asks for 65536 bytes, the second grows the buffer
        // to 131072, the third stops at 200000.
        const size_t next = std::min<size_t>(FExpected, have + std::max<size_t>(have, 64 * 1024));
        FBody.resize(next);
        asio::async_read(FSocket, asio::buffer(FBody.data() + have, next - have),
                         [this, self](std::error_code ec, size_t) {
                             if (ec) {
                                 FTimer.cancel();
                                 return End();
                             }
                             if (FBody.size() < FExpected) return ReadMore();
                             FTimer.cancel();
                             TAnswer answer = Handle();
                             // The body buffer is released before the write, so an idle connection
                             // keeps no memory from its last frame.
                             FBody.clear();
                             FBody.shrink_to_fit();
                             Send(std::move(answer));
                         });
    }

    // The frame is held in FOut because async_write needs its buffer alive until the write
    // completes.
    void Send(TAnswer answer) {
        auto self = shared_from_this();
        FOut = std::move(answer.Frame);
        const bool close = answer.Close;
        asio::async_write(FSocket, asio::buffer(FOut),
                          [this, self, close](std::error_code ec, size_t) {
                              // A buffer grown past 1 MiB is given back; smaller ones are kept for
                              // reuse.
                              if (FOut.capacity() > (1u << 20)) std::string().swap(FOut);
                              FOut.clear();
                              // The call's values are freed only here, after the answer has left.
                              FSpent.clear();
                              // A closing answer ends the session only after the client has
                              // received it.
                              if (ec || close) return End();
                              ReadHeader();
                          });
    }

    // Forget may drop the set's ownership, but the handler that called End still holds self until
    // it returns.
    void End() {
        Close();
        // The hosted object goes with the connection, on this thread.
        FObject.reset();
        FServer.Forget(shared_from_this());
    }

    // Reports any exception under its class name; by default the connection stays open.
    static TAnswer Error(const std::exception& e, bool close = false) {
        return Fail(rtl::ExceptionClassName(e), e.what(), close);
    }

    TAnswer Handle() {
        TMessage m;
        // A malformed body ends the connection only before Open; with an object hosted, the client
        // gets the error and may send the next frame.
        try {
            m = DecodeBody(FBody.data(), FBody.size(), FServer.Config.Limits);
        } catch (const EWireError& e) {
            // The frame was whole: the connection can go on with the next one.
            return Error(e, !FObject);
        } catch (const std::exception& e) {
            return Error(e, true); // out of memory for what the frame holds
        }
        switch (m.Type) {
        case TMessageType::Ping:
            // Pings are answered at any time, even before Open.
            return {EncodePong()};
        case TMessageType::Open:
            return Open(m);
        case TMessageType::Call:
            if (!FObject)
                return Fail("ESocketConnectionError",
                            "Call of " + m.Member + " before the connection was opened", true);
            return Call(m);
        // Result, Error and Pong decode fine but only flow from server to client, so receiving one
        // closes.
        default:
            return Fail("EWireError",
                        rtl::Format("A client does not send messages of "
                                    "type %d",
                                    int(m.Type)),
                        true);
        }
    }

    // Checks in order: not yet open, same protocol version, the secret when NeedSecret, then the
    // class; every refusal closes the connection.
    TAnswer Open(const TMessage& m) {
        const TServerConfig& c = FServer.Config;
        if (FObject) return Fail("ESocketConnectionError", "The connection is already open", true);
        if (m.Version != ProtocolVersion)
            return Fail("ESocketConnectionError",
                        rtl::Format("Protocol version %d is not served (this server "
                                    "speaks %d)",
                                    m.Version, ProtocolVersion),
                        true);
        if (FServer.NeedSecret && !SameSecret(m.Secret, c.Secret))
            return Fail("ESocketConnectionError",
                        "Access denied: the server demands its shared secret", true);
        const THostedClass* cls = nullptr;
        // A class matches by ProgID, ignoring case, or by GUID ignoring braces and case; an empty
        // name or GUID from the client matches nothing, and the first match in Classes wins.
        for (const THostedClass& h : c.Classes) {
            if ((!m.ServerName.empty() && rtl::SameText(m.ServerName, h.ProgID)) ||
                (!m.ServerGUID.empty() && !h.GUID.empty() &&
                 BareGUID(m.ServerGUID) == BareGUID(h.GUID))) {
                cls = &h;
                break;
            }
        }
        // Only a client naming neither gets the first configured class; one naming an unknown
        // class is refused.
        if (!cls && m.ServerName.empty() && m.ServerGUID.empty() && !c.Classes.empty())
            cls = &c.Classes.front();
        if (!cls)
            return Fail("ESocketConnectionError",
                        "Server " + (m.ServerName.empty() ? m.ServerGUID : m.ServerName) +
                            " is not available on this server",
                        true);
        try {
            // The object lives until End resets it, so every later Call on this connection reaches
            // the same instance.
            FObject = ole::CreateOleObject(cls->ProgID).AsDispatch();
        } catch (const std::exception& e) {
            return Error(e, true);
        }
        if (!FObject)
            return Fail("EOleError", "Could not create an object of class " + cls->ProgID, true);
        // An empty Result frame acknowledges the open.
        return {EncodeResult(ole::Variant(), {})};
    }

    // refs is sized once, before any pointer into it is taken; if it grew afterwards, the
    // by-reference arguments would point at freed storage.
    TAnswer Call(TMessage& m) {
        // By-reference arguments point into their own store, which the call may rewrite.
        std::vector<ole::Variant> refs(m.Args.size());
        std::vector<ole::Variant> args;
        args.reserve(m.Args.size());
        for (size_t i = 0; i < m.Args.size(); ++i) {
            // m.ByRef has one flag per argument, as DecodeBody refuses any other count.
            if (m.ByRef[i]) {
                refs[i] = std::move(m.Args[i]);
                args.push_back(ole::Variant::ByRef(&refs[i]));
            } else {
                args.push_back(std::move(m.Args[i]));
            }
        }
        try {
            ole::Variant result = FObject->Invoke(m.Member, m.Kind, args);
            std::vector<ole::Variant> outs;
            // Outs carry the possibly rewritten by-reference values in argument order; flags
            // false, true, true give two outs, from the second and third arguments.
            for (size_t i = 0; i < refs.size(); ++i)
                if (m.ByRef[i]) outs.push_back(std::move(refs[i]));
            TAnswer answer{EncodeResult(result, outs, FServer.Config.Limits)};
            // Freed once the answer is on its way, while the client decodes it.
            FSpent.push_back(std::move(result));
            // By-reference entries of args point into refs, whose values were already moved to
            // outs, so they are skipped.
            for (auto* list : {&outs, &args})
                for (ole::Variant& v : *list)
                    if (!v.IsByRef()) FSpent.push_back(std::move(v));
            return answer;
        } catch (const std::exception& e) {
            // A failed call is reported without closing the connection.
            return Error(e);
        } catch (...) {
            return Fail("Exception", "Unknown exception in " + m.Member, false);
        }
    }

    TSocketServer::TImpl& FServer;
    tcp::socket FSocket;
    asio::steady_timer FTimer;
    unsigned char FHeader[FrameHeaderSize] = {};
    std::vector<char> FBody;
    size_t FExpected = 0; // the body's size, from its header
    std::string FOut;
    std::vector<ole::Variant> FSpent; // a call's values, freed after its answer was sent
    ole::DispatchPtr FObject;
};

// Keeps exactly one accept pending: each completion, success or ordinary failure, starts the next.
void TSocketServer::TImpl::Accept() {
    // Each connection's socket, timer and handlers live on a strand of their own.
    Acceptor.async_accept(asio::make_strand(Io), [this](std::error_code ec, tcp::socket socket) {
        if (ec) {
            // A closed acceptor, from Stop or a failed Start, ends the loop.
            if (ec == asio::error::operation_aborted || !Acceptor.is_open()) return;
            return Accept(); // a failed accept (out of descriptors) does not end the server
        }
        SetKeepAlive(socket, Config.KeepAliveSeconds);
        auto s = std::make_shared<TSession>(*this, std::move(socket));
        {
            std::lock_guard<std::mutex> g(Lock);
            // The session is registered before it starts, so Stop sees it even if it ends at once.
            Sessions.insert(s);
        }
        s->Start();
        Accept();
    });
}

// Only stores the configuration; nothing binds until Start.
TSocketServer::TSocketServer(TServerConfig config) : F(std::make_unique<TImpl>()) {
    F->Config = std::move(config);
}

TSocketServer::~TSocketServer() {
    Stop();
}

void TSocketServer::Start() {
    // A second Start while running does nothing.
    if (F->Running) return;
    const TServerConfig& c = F->Config;
    std::error_code ec;
    const asio::ip::address address = asio::ip::make_address(c.Address, ec);
    if (ec) throw ESocketServerError("Invalid server address '" + c.Address + "': " + ec.message());
    // A loopback server with a configured secret still demands it.
    F->NeedSecret = !address.is_loopback() || !c.Secret.empty();
    if (!address.is_loopback() && c.Secret.empty())
        throw ESocketServerError("A server bound to " + c.Address +
                                 " needs a shared secret (only loopback serves without one)");
    const tcp::endpoint endpoint(address, c.Port);
    // Closes the half-set-up acceptor before throwing so a later Start can try again; the message
    // carries ec from the step that failed.
    auto fail = [&](const char* what) {
        std::error_code ignored;
        F->Acceptor.close(ignored);
        throw ESocketServerError(rtl::Format("Cannot %s %s port %u: %s", what, c.Address.c_str(),
                                             unsigned(c.Port), ec.message().c_str()));
    };
    F->Acceptor.open(endpoint.protocol(), ec);
    if (ec) fail("open");
    // Its error is overwritten by bind's error below.
    F->Acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    F->Acceptor.bind(endpoint, ec);
    if (ec) fail("bind");
    F->Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) fail("listen on");
    // An io_context whose run has returned stays stopped until restarted; this lets Start follow a
    // Stop.
    F->Io.restart();
    // The first accept is queued before any thread runs, so run has work and does not return at
    // once.
    F->Accept();
    F->Running = true;
    // At least one thread, even when Threads is zero or negative.
    for (int i = 0; i < std::max(1, c.Threads); ++i)
        F->Threads.emplace_back([this] {
            // A handler that throws ends its own connection only; the thread serves on.
            for (;;) {
                try {
                    // run returns normally only once no work is left, which happens after Stop has
                    // closed the acceptor and the sessions.
                    F->Io.run();
                    return;
                } catch (...) {
                }
            }
        });
}

void TSocketServer::Stop() {
    if (!F->Running) return;
    // Closing runs on the serving threads, not on the caller's; the sessions are copied under the
    // lock and each closed on its own strand, so Close never overlaps that session's handlers.
    asio::post(F->Io, [this] {
        std::error_code ec;
        F->Acceptor.close(ec);
        std::set<std::shared_ptr<TSession>> sessions;
        {
            std::lock_guard<std::mutex> g(F->Lock);
            sessions = F->Sessions;
        }
        for (const auto& s : sessions)
            asio::post(s->Executor(), [s] { s->Close(); });
    });
    // Closing lets every pending operation finish with an error; the sessions then end and
    // free their objects, and the threads run out of work.
    for (auto& t : F->Threads)
        t.join();
    // After the joins no handler holds a session, so clearing the set frees whatever is left.
    F->Threads.clear();
    std::lock_guard<std::mutex> g(F->Lock);
    F->Sessions.clear();
    F->Running = false;
}

uint16_t TSocketServer::Port() const {
    std::error_code ec;
    // Reads the bound port, so with Port 0 in the configuration it reports the one the system
    // chose; 0 when not listening.
    return F->Acceptor.is_open() ? F->Acceptor.local_endpoint(ec).port() : 0;
}

int TSocketServer::ConnectionCount() const {
    return F->Count.load();
}

} // namespace midas
