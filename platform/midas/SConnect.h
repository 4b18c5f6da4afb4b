// The client side of the wire: TSocketConnection reaches an application server over a socket
// and hands out its automation object as AppServer; TSimpleObjectBroker lists the machines a
// connection may use when it is given no address.
#pragma once

#include "platform/db/DBClient.h"
#include "platform/midas/Wire.h"
#include "platform/vcl/Collections.h"

#include <memory>
#include <string>

namespace midas {

// The connection failed, timed out or was closed under a call.
RTL_EXCEPTION_CLASS(ESocketConnectionError, rtl::Exception);

// An exception raised in the server, raised again here with the same message; ClassName()
// answers the server's class name ("EOleError", "EConvertError", ...).
class ERemoteError : public rtl::Exception {
public:
    ERemoteError(std::string className, std::string message)
        : rtl::Exception(std::move(message)), FClassName(std::move(className)) {}
    const char* ClassName() const override { return FClassName.c_str(); }

private:
    std::string FClassName;
};

class TWireChannel;

// ---------------------------------------------------------------------------------------------

class TServerItem : public vcl::TCollectionItem {
    RTL_DECLARE_CLASS(TServerItem, vcl::TCollectionItem)
public:
    explicit TServerItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    void Assign(const TPersistent* source) override;
    const std::string& ComputerName() const { return FComputerName; }
    void SetComputerName(const std::string& v) { FComputerName = v; }
    int Port() const { return FPort; } // 0: the connection's own port
    void SetPort(int v) { FPort = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool HasFailed() const { return FHasFailed; }
    void SetHasFailed(bool v) { FHasFailed = v; }
    std::string DisplayName() const override { return FComputerName; }

private:
    std::string FComputerName;
    int FPort = 0;
    bool FEnabled = true;
    bool FHasFailed = false;
};

class TSimpleObjectBroker;

class TServerCollection : public vcl::TOwnedCollection<TServerItem> {
    RTL_DECLARE_CLASS(TServerCollection, vcl::TCollection)
public:
    using OwnerType = TSimpleObjectBroker;
    explicit TServerCollection(TPersistent* owner);
    TServerItem* Add() { return AddItem(); }
};

class TSimpleObjectBroker : public vcl::TComponent {
    RTL_DECLARE_CLASS(TSimpleObjectBroker, vcl::TComponent)
public:
    explicit TSimpleObjectBroker(vcl::TComponent* owner);
    ~TSimpleObjectBroker() override;

    TServerCollection* Servers() const { return FServers.get(); }
    void SetServers(TServerCollection* value) { FServers->Assign(value); }
    // Picks among the usable servers at random instead of in order.
    bool LoadBalanced() const { return FLoadBalanced; }
    void SetLoadBalanced(bool v) { FLoadBalanced = v; }

    // A machine for the class, among those enabled and not failed; "" when none is left.
    std::string GetComputerForGUID(const std::string& guid);
    std::string GetComputerForProgID(const std::string& progId);
    int GetPortForComputer(const std::string& computerName) const; // 0 when not listed
    // A failed connection marks the machine so that the next pick avoids it.
    void SetConnectStatus(const std::string& computerName, bool success);
    // Clears the failure marks (the connection does so once every machine has failed).
    void ResetFailures();

private:
    std::string Pick();
    std::unique_ptr<TServerCollection> FServers;
    bool FLoadBalanced = false;
};

// ---------------------------------------------------------------------------------------------

class TSocketConnection : public db::TCustomRemoteServer {
    RTL_DECLARE_CLASS(TSocketConnection, db::TCustomRemoteServer)
public:
    static constexpr int DefaultPort = 211;

    explicit TSocketConnection(vcl::TComponent* owner);
    ~TSocketConnection() override;

    // Address (a numeric address) wins over Host (a name to resolve); with neither, the object
    // broker names the machine.
    const std::string& Address() const { return FAddress; }
    void SetAddress(const std::string& v);
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& v);
    int Port() const { return FPort; }
    void SetPort(int v);
    // The class the server creates for this connection: by ProgID, else by GUID.
    const std::string& ServerName() const { return FServerName; }
    void SetServerName(const std::string& v);
    const std::string& ServerGUID() const { return FServerGUID; }
    void SetServerGUID(const std::string& v);
    bool SupportCallbacks() const { return FSupportCallbacks; } // kept; no callbacks travel
    void SetSupportCallbacks(bool v) { FSupportCallbacks = v; }
    TSimpleObjectBroker* ObjectBroker() const { return FObjectBroker; }
    void SetObjectBroker(TSimpleObjectBroker* broker);
    // Milliseconds for resolving, connecting and opening; and for each call's answer.
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
    int CallTimeout() const { return FCallTimeout; }
    void SetCallTimeout(int ms) { FCallTimeout = ms; }
    // The shared secret a server bound to a public address demands (from the server profile;
    // never stored in a form resource).
    void SetSecret(std::string secret) { FSecret = std::move(secret); }

    bool Connected() const;
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The application server: the object handed in with SetAppServer, else the remote
    // object (connecting first when needed). Its late-bound calls go over the wire.
    ole::Variant AppServer();
    // An object created in this process stands in for the remote one; no socket is opened.
    void SetAppServer(const ole::Variant& server);

    db::IAppServerProvider* GetAppServerProvider() override;

protected:
    void Loaded() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void DoConnect();
    void DoDisconnect();
    void ConnectTo(const std::string& host, int port);

    std::string FAddress, FHost, FServerName, FServerGUID, FSecret;
    int FPort = DefaultPort;
    bool FSupportCallbacks = true;
    bool FStreamedConnected = false;
    int FConnectTimeout = 10000;
    int FCallTimeout = 60000;
    TSimpleObjectBroker* FObjectBroker = nullptr;
    std::shared_ptr<TWireChannel> FChannel;
    ole::Variant FRemote;      // the proxy of the remote object while connected
    ole::Variant FLocalServer; // an in-process object handed in
    std::shared_ptr<db::IAppServerProvider> FProvider;
};

} // namespace midas
