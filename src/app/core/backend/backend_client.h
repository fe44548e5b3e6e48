#pragma once

#include "app/core/backend/cached_bridge_port.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace ks {

// The backend call operations of every screen, over the process's one connection:
//  - `callRpc` never fails: it yields the response or nothing;
//  - `rpc` fails on everything: no connection, its time-out, and an "error" member;
//  - `safeRpc` is the launcher's form: a failure becomes an error toast and yields nothing;
//  - notification handlers are registered by method name.
// The port is found anew for every call, since the backend may restart on another port;
// the search behind it is remembered until a port file, KESTROVA_BRIDGE_DIR or a failed call
// says it may be stale (CachedBridgePort).
// Results arrive later from the event loop and are dropped when `context` is gone by then.
class BackendClient : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const std::optional<QVariantMap>& response)>;
    using Ok = std::function<void(const QVariantMap& response)>;
    using Fail = std::function<void(const QString& error)>;
    using Timeout = RpcConnection::Timeout;

    static constexpr std::chrono::milliseconds kRpcTimeout{300000};
    // The QML root-context property that holds the main process's client: screens that QML
    // creates (the launcher) find it there.
    static constexpr char kContextName[] = "backendClient";

    // exeDir: where the port search walks upwards from; empty for the executable's folder.
    BackendClient(RpcConnection& connection, StreamSubscriber& subscriber,
                  QObject* parent = nullptr, const QString& exeDir = {});

    void callRpc(const QString& method, const QVariantMap& params, Timeout timeout,
                 QObject* context, Reply done);
    void rpc(const QString& method, const QVariantMap& params, QObject* context, Ok ok, Fail fail);
    // The strict call on a known port (the chat turn finds its port first): no response within
    // the strict time-out fails with "连接失败"; an "error" member is the caller's business.
    void _rpc(int port, const QString& method, const QVariantMap& params, QObject* context, Ok ok,
              Fail fail);
    // `callRpc` that reports a failure as an error toast "‹title›：‹reason›" (title: errorTitle,
    // or the method) and then yields nothing, or hands the reason to `failed` when one is
    // given. A failure is an "error" member, or a `result` map that says so ("ok" not true,
    // with an "error"); the reason is the backend's own words, the nested ones first.
    void safeRpc(const QString& method, const QVariantMap& params, const QString& errorTitle,
                 Timeout timeout, QObject* context, Reply done, Fail failed = {});

    // The backend's TCP port for the next call.
    int _getPort();
    QString _findHttpPortFile() const;
    static void _logToFile(const QString& text);

    // Notification handlers, by method name (see StreamSubscriber).
    template <class T> void on(const QString& method, T* owner, void (T::*fn)(const QVariantMap&)) {
        _subscriber.on(method, owner, fn);
    }
    template <class T>
    void off(const QString& method, const T* owner, void (T::*fn)(const QVariantMap&)) {
        _subscriber.off(method, owner, fn);
    }
    // A handler that is registered only while at least one strict call (`rpc`, `_rpc`) waits,
    // once for every such call: how the chat view model hears a turn's progress and
    // confirmation requests. Dropped when its owner is destroyed.
    template <class T>
    void onDuringStrictCalls(const QString& method, T* owner, void (T::*fn)(const QVariantMap&)) {
        _strictHandlers.push_back(
            {QPointer<QObject>(owner), [this, method, owner, fn]() -> std::function<void()> {
                 _subscriber.on(method, owner, fn);
                 return [this, method, owner, fn] {
                     _subscriber.off(method, owner, fn);
                 };
             }});
    }

    // The strict calls' time-out; only tests shorten it.
    void setRpcTimeout(std::chrono::milliseconds timeout) { _rpcTimeout = timeout; }
    // How many times the port files have been searched.
    int portSearches() const { return _port.searches(); }

    // Why a response counts as a failure for `safeRpc`, or nothing when it does not.
    static std::optional<QString> failureReason(const QVariantMap& response);

private:
    struct StrictHandler {
        QPointer<QObject> owner;
        // Registers the handler and gives back what takes exactly that registration away.
        std::function<std::function<void()>()> add;
    };
    using Removers = std::vector<std::function<void()>>;
    Removers _addStrictHandlers();

    RpcConnection& _connection;
    StreamSubscriber& _subscriber;
    CachedBridgePort _port;
    std::chrono::milliseconds _rpcTimeout = kRpcTimeout;
    std::vector<StrictHandler> _strictHandlers;
};

} // namespace ks
