/*
 * Connects to an application server over TCP and hands out its automation object as a late-bound
 * proxy. TSocketConnection takes the machine from Address, else Host, else from
 * TSimpleObjectBroker, which skips machines marked failed until every one has failed. ConnectTo
 * opens a TWireChannel and sends an open frame. It then wraps the channel in a TRemoteDispatch, so
 * each Invoke becomes one encoded call, one exchange under the channel lock, and by-reference
 * values copied back. TWireChannel runs its own io_context for each asynchronous step until a
 * shared deadline passes, and closes itself on any stream or time-out failure. The connection and
 * every proxy share the channel; DoDisconnect closes it under that same lock.
 */
#include "platform/midas/SConnect.h"

#include "platform/rtl/ClassBuilder.h"

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>

namespace midas {

using asio::ip::tcp;
using ole::Variant;
using rtl::Format;
using TClock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// The channel: one socket, one call at a time, every wait bounded by a deadline. A failure or a
// time-out closes it, since the stream may then be anywhere inside a frame.

class TWireChannel {
public:
    explicit TWireChannel(std::string peer) : FPeer(std::move(peer)) {}

    // Resolving and connecting share one deadline, so the whole step is bounded by timeoutMs: with
    // 10000 ms and a resolve that takes 4000, connecting gets the remaining 6000. FOpen becomes
    // true only after both succeed.
    void Connect(const std::string& host, int port, int timeoutMs) {
        const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        tcp::resolver resolver(FIo);
        tcp::resolver::results_type endpoints;
        // The resolver, not the socket, owns a pending resolve, so it is the resolver that is
        // cancelled on time-out; the handler writes to locals on this stack, which Await drains
        // before it throws.
        Await(
            [&](std::error_code& result) {
                resolver.async_resolve(host, std::to_string(port),
                                       [&](std::error_code ec, tcp::resolver::results_type r) {
                                           endpoints = std::move(r);
                                           result = ec;
                                       });
            },
            deadline, "Resolving " + host, timeoutMs, [&] { resolver.cancel(); });
        Await(
            [&](std::error_code& result) {
                asio::async_connect(FSocket, endpoints,
                                    [&](std::error_code ec, const tcp::endpoint&) { result = ec; });
            },
            deadline, "Connecting to " + FPeer, timeoutMs);
        // Option errors land in ec and are ignored, so a failed setsockopt never fails the
        // connect.
        std::error_code ec;
        FSocket.set_option(tcp::no_delay(true), ec);
        FSocket.set_option(asio::socket_base::keep_alive(true), ec);
        FOpen = true;
    }

    // Sends a frame and waits for the answer; an error answer is raised as ERemoteError.
    TMessage Exchange(const std::string& frame, int timeoutMs, const std::string& what) {
        // Exchange does no locking of its own; callers that share the channel hold Lock() around
        // it.
        if (!FOpen) throw ESocketConnectionError("Not connected to " + FPeer + ": " + what);
        // Writing, reading the header and reading the body all count against this one deadline,
        // not one each.
        const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        Await(
            [&](std::error_code& result) {
                asio::async_write(FSocket, asio::buffer(frame),
                                  [&](std::error_code ec, size_t) { result = ec; });
            },
            deadline, what, timeoutMs);
        // The header has a fixed size; the length DecodeFrameHeader returns sizes the body buffer
        // for the next read.
        unsigned char header[FrameHeaderSize];
        Await(
            [&](std::error_code& result) {
                asio::async_read(FSocket, asio::buffer(header),
                                 [&](std::error_code ec, size_t) { result = ec; });
            },
            deadline, what, timeoutMs);
        TMessage answer;
        // A frame that fails to decode leaves the stream at an unknown place inside it, so the
        // channel is closed rather than reused.
        try {
            FBody.resize(DecodeFrameHeader(header, FLimits));
            Await(
                [&](std::error_code& result) {
                    asio::async_read(FSocket, asio::buffer(FBody),
                                     [&](std::error_code ec, size_t) { result = ec; });
                },
                deadline, what, timeoutMs);
            answer = DecodeBody(FBody.data(), FBody.size(), FLimits);
        } catch (const EWireError& e) {
            Close();
            throw ESocketConnectionError("Bad answer from " + FPeer + " to " + what + ": " +
                                         e.Message());
        }
        // A body buffer that grew past 1 MiB (1048576 bytes) is released, so one large answer does
        // not pin that memory; smaller buffers stay allocated for the next exchange.
        if (FBody.capacity() > (1u << 20)) std::vector<char>().swap(FBody);
        // The error frame was read in full, so the channel stays usable unless the server flagged
        // it as closing.
        if (answer.Type == TMessageType::Error) {
            if (answer.Closing) Close();
            throw ERemoteError(answer.ErrorClass, answer.ErrorMessage);
        }
        return answer;
    }

    // Errors are swallowed into ec, so Close can run on a socket that is already closed or was
    // never connected.
    void Close() {
        std::error_code ec;
        FSocket.shutdown(tcp::socket::shutdown_both, ec);
        FSocket.close(ec);
        FOpen = false;
    }

    bool IsOpen() const { return FOpen; }
    // Lock is exposed so a caller can hold it across a whole exchange; Invoke and DoDisconnect
    // both use it.
    std::mutex& Lock() { return FLock; }
    const std::string& Peer() const { return FPeer; }
    const TWireLimits& Limits() const { return FLimits; }
    // ConnectTo copies this from the connection once; a later SetCallTimeout does not reach a
    // channel that is already open.
    int CallTimeout = 60000;

private:
    // Runs one asynchronous operation to its end or to the deadline; on time-out the operation
    // is cancelled (cancel, or closing the socket) and waited for before raising.
    template <class Start>
    void Await(Start start, TClock::time_point deadline, const std::string& what, int timeoutMs,
               const std::function<void()>& cancel = {}) {
        // would_block marks that the handler has not run yet; the completion handler overwrites
        // it, with an empty code on success.
        std::error_code result = asio::error::would_block;
        start(result);
        // run_until leaves the context stopped, and restart is needed before it will run again.
        FIo.restart();
        FIo.run_until(deadline);
        // The handler never ran before the deadline.
        if (result == asio::error::would_block) {
            if (cancel) cancel();
            Close();
            FIo.restart();
            // The cancelled handler still refers to result and to the caller's locals, so it must
            // complete before this frame unwinds.
            FIo.run(); // lets the cancelled operation finish before its state goes away
            throw ESocketConnectionError(Format("%s: no answer from %s within %d ms", what.c_str(),
                                                FPeer.c_str(), timeoutMs));
        }
        // Any error closes the channel; eof, reset and broken pipe are reported as the peer
        // closing the connection.
        if (result) {
            Close();
            const bool closed = result == asio::error::eof ||
                                result == asio::error::connection_reset ||
                                result == asio::error::broken_pipe;
            throw ESocketConnectionError(what + ": " +
                                         (closed ? "the connection to " + FPeer + " was closed"
                                                 : result.message() + " (" + FPeer + ")"));
        }
    }

    std::string FPeer;
    asio::io_context FIo;
    tcp::socket FSocket{FIo};
    // Reused across exchanges to avoid a fresh allocation per answer; see the shrink after each
    // answer.
    std::vector<char> FBody;
    TWireLimits FLimits;
    std::mutex FLock;
    bool FOpen = false;
};

namespace {

// Builds the start of the exchange description, e.g. PropertyGet with "Name" gives "reading Name".
const char* KindName(ole::DispKind kind) {
    switch (kind) {
    case ole::DispKind::PropertyGet:
        return "reading ";
    case ole::DispKind::PropertyPut:
        return "writing ";
    default:
        return "call of ";
    }
}

// The remote object as this process sees it: each late-bound call is one exchange.
class TRemoteDispatch : public ole::IDispatch {
public:
    explicit TRemoteDispatch(std::shared_ptr<TWireChannel> channel)
        : FChannel(std::move(channel)) {}

    // Each late-bound call is one complete round trip: encode, exchange, check the answer type,
    // then write the by-reference values back.
    Variant Invoke(std::string_view name, ole::DispKind kind, std::vector<Variant>& args) override {
        const std::string what = KindName(kind) + std::string(name);
        // Encoding happens before the lock is taken, so a call that fails to encode never blocks
        // the channel or touches it.
        const std::string frame = EncodeCall(kind, name, args, FChannel->Limits());
        // Held for the whole exchange so that concurrent callers' frames and answers cannot
        // interleave on the socket.
        std::lock_guard<std::mutex> g(FChannel->Lock());
        TMessage answer = FChannel->Exchange(frame, FChannel->CallTimeout, what);
        // Any answer other than a result means both sides disagree on the protocol, so the channel
        // is closed.
        if (answer.Type != TMessageType::Result) {
            FChannel->Close();
            throw ESocketConnectionError("Unexpected answer from " + FChannel->Peer() + " to " +
                                         what);
        }
        // The server must return one value per by-reference argument, in argument order: for args
        // (1, ref x, ref y), refs is 2 and Outs[0] goes to x, Outs[1] to y. A count mismatch
        // throws without closing the channel.
        const size_t refs = size_t(
            std::count_if(args.begin(), args.end(), [](const Variant& a) { return a.IsByRef(); }));
        if (answer.Outs.size() != refs)
            throw ESocketConnectionError(Format("%s: %zu by-reference values came back for %zu",
                                                what.c_str(), answer.Outs.size(), refs));
        size_t out = 0;
        for (Variant& a : args)
            if (a.IsByRef()) a.Deref() = std::move(answer.Outs[out++]);
        return std::move(answer.Result);
    }

private:
    std::shared_ptr<TWireChannel> FChannel;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TSimpleObjectBroker

void TServerItem::Assign(const TPersistent* source) {
    // The failure mark is copied along with the settings.
    if (auto* s = dynamic_cast<const TServerItem*>(source)) {
        FComputerName = s->FComputerName;
        FPort = s->FPort;
        FEnabled = s->FEnabled;
        FHasFailed = s->FHasFailed;
        return;
    }
    TCollectionItem::Assign(source);
}

TServerCollection::TServerCollection(TPersistent* owner) : TOwnedCollection<TServerItem>(owner) {
    PropName = "Servers";
}

TSimpleObjectBroker::TSimpleObjectBroker(vcl::TComponent* owner)
    : vcl::TComponent(owner), FServers(std::make_unique<TServerCollection>(this)) {}

TSimpleObjectBroker::~TSimpleObjectBroker() = default;

// Only servers that are enabled, not marked failed and named are candidates; with none, it returns
// "". Without load balancing the first candidate in list order wins, so after the first machine
// fails the next one listed is tried.
std::string TSimpleObjectBroker::Pick() {
    std::vector<TServerItem*> usable;
    for (int i = 0; i < FServers->Count(); ++i) {
        TServerItem* s = FServers->Items(i);
        if (s->Enabled() && !s->HasFailed() && !s->ComputerName().empty()) usable.push_back(s);
    }
    if (usable.empty()) return {};
    if (!FLoadBalanced) return usable.front()->ComputerName();
    // One generator per thread, seeded once, so threads never share its state; the index is
    // random() modulo the candidate count.
    static thread_local std::minstd_rand random{std::random_device{}()};
    return usable[random() % usable.size()]->ComputerName();
}

// The GUID is not used; every class gets the same pick.
std::string TSimpleObjectBroker::GetComputerForGUID(const std::string&) {
    return Pick();
}

// The ProgID is not used either.
std::string TSimpleObjectBroker::GetComputerForProgID(const std::string&) {
    return Pick();
}

// Names match case-insensitively and the first match wins; 0 tells the caller to use its own port.
int TSimpleObjectBroker::GetPortForComputer(const std::string& computerName) const {
    for (int i = 0; i < FServers->Count(); ++i)
        if (rtl::SameText(FServers->Items(i)->ComputerName(), computerName))
            return FServers->Items(i)->Port();
    return 0;
}

// Every item with a matching name is marked, duplicates included.
void TSimpleObjectBroker::SetConnectStatus(const std::string& computerName, bool success) {
    for (int i = 0; i < FServers->Count(); ++i)
        if (rtl::SameText(FServers->Items(i)->ComputerName(), computerName))
            FServers->Items(i)->SetHasFailed(!success);
}

void TSimpleObjectBroker::ResetFailures() {
    for (int i = 0; i < FServers->Count(); ++i)
        FServers->Items(i)->SetHasFailed(false);
}

// ---------------------------------------------------------------------------------------------
// TSocketConnection

TSocketConnection::TSocketConnection(vcl::TComponent* owner) : db::TCustomRemoteServer(owner) {}

// Stops the broker from calling back into a connection that no longer exists.
TSocketConnection::~TSocketConnection() {
    DoDisconnect();
    if (FObjectBroker) FObjectBroker->RemoveFreeNotification(this);
}

// Address and Host exclude each other: setting one to a non-empty value clears the other, while
// setting it to "" leaves the other in place. Any change disconnects, except while loading.
void TSocketConnection::SetAddress(const std::string& v) {
    if (v == FAddress) return;
    if (!IsLoading()) SetConnected(false);
    if (!v.empty()) FHost.clear();
    FAddress = v;
}

void TSocketConnection::SetHost(const std::string& v) {
    if (v == FHost) return;
    if (!IsLoading()) SetConnected(false);
    if (!v.empty()) FAddress.clear();
    FHost = v;
}

void TSocketConnection::SetPort(int v) {
    if (v == FPort) return;
    if (!IsLoading()) SetConnected(false);
    FPort = v;
}

void TSocketConnection::SetServerName(const std::string& v) {
    if (v == FServerName) return;
    if (!IsLoading()) SetConnected(false);
    FServerName = v;
}

void TSocketConnection::SetServerGUID(const std::string& v) {
    if (v == FServerGUID) return;
    if (!IsLoading()) SetConnected(false);
    FServerGUID = v;
}

// FreeNotification makes the broker report its destruction through Notification, which clears the
// pointer.
void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* broker) {
    if (broker == FObjectBroker) return;
    if (!IsLoading()) SetConnected(false);
    if (FObjectBroker) FObjectBroker->RemoveFreeNotification(this);
    FObjectBroker = broker;
    if (FObjectBroker) FObjectBroker->FreeNotification(this);
}

void TSocketConnection::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    db::TCustomRemoteServer::Notification(component, operation);
    if (operation == vcl::TOperation::opRemove && component == FObjectBroker)
        FObjectBroker = nullptr;
}

bool TSocketConnection::Connected() const {
    return FChannel && FChannel->IsOpen();
}

// While loading, the value is only recorded; Loaded applies it once every property has its final
// value.
void TSocketConnection::SetConnected(bool value) {
    if (IsLoading()) {
        FStreamedConnected = value;
        return;
    }
    // Asking for the current state does nothing, so Open on an open connection keeps its channel.
    if (value == Connected()) return;
    if (value)
        DoConnect();
    else
        DoDisconnect();
}

void TSocketConnection::Loaded() {
    db::TCustomRemoteServer::Loaded();
    if (FStreamedConnected) SetConnected(true);
}

void TSocketConnection::ConnectTo(const std::string& host, int port) {
    // The channel stays local until the open answer is accepted; if anything throws, it is
    // destroyed here and FChannel is left as DoConnect cleared it.
    auto channel = std::make_shared<TWireChannel>(Format("%s:%d", host.c_str(), port));
    channel->CallTimeout = FCallTimeout;
    channel->Connect(host, port, FConnectTimeout);
    const std::string what =
        "opening " + (FServerName.empty() ? FServerGUID : FServerName) + " on " + channel->Peer();
    const TMessage answer =
        channel->Exchange(EncodeOpen(FServerName, FServerGUID, FSecret), FConnectTimeout, what);
    if (answer.Type != TMessageType::Result)
        throw ESocketConnectionError("Unexpected answer from " + channel->Peer() + " to " + what);
    FChannel = std::move(channel);
    // The proxy shares ownership of the channel; the cached provider wrapped the earlier
    // AppServer, so it is dropped.
    FRemote = Variant(ole::DispatchPtr(std::make_shared<TRemoteDispatch>(FChannel)));
    FProvider.reset();
}

// Any current channel is closed first; the port is checked even when the broker will supply a port
// of its own.
void TSocketConnection::DoConnect() {
    DoDisconnect();
    if (FPort <= 0 || FPort > 65535)
        throw ESocketConnectionError(Format("Invalid port %d for %s", FPort, Name().c_str()));
    const std::string host = !FAddress.empty() ? FAddress : FHost;
    // Address takes precedence over Host; either one bypasses the broker entirely.
    if (!host.empty()) return ConnectTo(host, FPort);
    if (!FObjectBroker)
        throw ESocketConnectionError("No address, host or object broker given to connection " +
                                     Name());
    // Each machine the broker names is tried once; the last failure is the one reported.
    std::string lastError = "the object broker " + FObjectBroker->Name() + " lists no server";
    // Each failure marks its machine, so the next Pick excludes it; the loop ends when Pick
    // returns "". That happens even with load balancing, since failed machines are never picked
    // again.
    for (;;) {
        const std::string computer = !FServerGUID.empty()
                                         ? FObjectBroker->GetComputerForGUID(FServerGUID)
                                         : FObjectBroker->GetComputerForProgID(FServerName);
        if (computer.empty()) break;
        const int port = FObjectBroker->GetPortForComputer(computer);
        try {
            // An item port of 0 (or any non-positive one) falls back to the connection's Port.
            ConnectTo(computer, port > 0 ? port : FPort);
            FObjectBroker->SetConnectStatus(computer, true);
            return;
        } catch (const rtl::Exception& e) {
            FObjectBroker->SetConnectStatus(computer, false);
            lastError = e.Message();
        }
    }
    FObjectBroker->ResetFailures(); // a later attempt starts again from the whole list
    throw ESocketConnectionError("No server available: " + lastError);
}

// The lock waits for an in-flight call to finish before the socket closes. A proxy copied
// elsewhere still holds the closed channel, and its next call throws "Not connected".
void TSocketConnection::DoDisconnect() {
    FProvider.reset();
    FRemote = Variant();
    if (FChannel) {
        std::lock_guard<std::mutex> g(FChannel->Lock());
        FChannel->Close();
    }
    FChannel.reset();
}

// A handed-in local server wins; otherwise this connects on demand and throws if that fails.
Variant TSocketConnection::AppServer() {
    if (!FLocalServer.IsEmpty()) return FLocalServer;
    SetConnected(true);
    return FRemote;
}

// An empty Variant is accepted and clears the local server.
void TSocketConnection::SetAppServer(const Variant& server) {
    if (!server.IsEmpty() && !server.AsDispatch())
        throw ESocketConnectionError("The application server handed to " + Name() +
                                     " is no automation object");
    FLocalServer = server;
    FProvider.reset();
}

db::IAppServerProvider* TSocketConnection::GetAppServerProvider() {
    // Cached until ConnectTo, SetAppServer or DoDisconnect drops it, so it always wraps the
    // current AppServer.
    if (!FProvider) FProvider = db::DispatchAppServer(AppServer().AsDispatch());
    return FProvider.get();
}

// ---------------------------------------------------------------------------------------------

RTL_BEGIN_ABSTRACT_CLASS(TServerItem, vcl::TCollectionItem)
c.Str("ComputerName", &TServerItem::ComputerName, &TServerItem::SetComputerName);
// A port of 0 means the connection's own port is used.
c.Int("Port", &TServerItem::Port, &TServerItem::SetPort);
c.Bool("Enabled", &TServerItem::Enabled, &TServerItem::SetEnabled);
RTL_END_CLASS

RTL_BEGIN_ABSTRACT_CLASS(TServerCollection, vcl::TCollection)
RTL_END_CLASS

RTL_BEGIN_CLASS(TSimpleObjectBroker, vcl::TComponent)
c.Obj("Servers", &TSimpleObjectBroker::Servers, &TSimpleObjectBroker::SetServers);
c.Bool("LoadBalanced", &TSimpleObjectBroker::LoadBalanced, &TSimpleObjectBroker::SetLoadBalanced);
RTL_END_CLASS

RTL_BEGIN_CLASS(TSocketConnection, db::TCustomRemoteServer)
c.Str("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
c.Str("Host", &TSocketConnection::Host, &TSocketConnection::SetHost);
c.Int("Port", &TSocketConnection::Port, &TSocketConnection::SetPort);
c.Str("ServerGUID", &TSocketConnection::ServerGUID, &TSocketConnection::SetServerGUID);
c.Str("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
c.Obj("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker);
c.Bool("SupportCallbacks", &TSocketConnection::SupportCallbacks,
       &TSocketConnection::SetSupportCallbacks);
c.Int("ConnectTimeout", &TSocketConnection::ConnectTimeout, &TSocketConnection::SetConnectTimeout);
c.Int("CallTimeout", &TSocketConnection::CallTimeout, &TSocketConnection::SetCallTimeout);
// Because SetConnected only records the value while loading, its place among the streamed
// properties does not matter.
c.Bool("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected);
RTL_END_CLASS

} // namespace midas
