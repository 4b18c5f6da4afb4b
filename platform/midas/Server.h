// The server side of the wire: listens, hosts one automation object per connection and answers
// its late-bound calls. A server program (or a test) configures and starts one.
#pragma once

#include "platform/midas/Wire.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace midas {

RTL_EXCEPTION_CLASS(ESocketServerError, rtl::Exception);

// A class clients may ask for, by ProgID (their ServerName) or by GUID (their ServerGUID).
struct THostedClass {
    std::string ProgID;
    std::string GUID;
};

struct TServerConfig {
    std::string Address = "127.0.0.1"; // any other address needs Secret
    uint16_t Port = 211;               // 0 takes any free port (see TSocketServer::Port)
    // What may be created, through CreateOleObject. A client that names no class gets the first.
    std::vector<THostedClass> Classes;
    std::string Secret; // from the server profile; demanded before the first call when not empty
    int Threads = 4;    // calls of different connections run at once on these
    TWireLimits Limits;
    int FrameTimeoutMs = 30000; // a frame once begun must be complete within this
    int KeepAliveSeconds = 30;  // TCP keep-alive probes on idle connections
};

class TSocketServer {
public:
    explicit TSocketServer(TServerConfig config);
    ~TSocketServer(); // stops
    TSocketServer(const TSocketServer&) = delete;
    TSocketServer& operator=(const TSocketServer&) = delete;

    // Binds, listens and starts serving on the configured threads. ESocketServerError when the
    // address cannot be bound or a non-loopback address comes without a secret.
    void Start();
    // Closes the listener and every connection, frees the hosted objects, joins the threads.
    void Stop();
    uint16_t Port() const;       // the bound port, once started
    int ConnectionCount() const; // connections open now

private:
    friend class TSession;
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace midas
