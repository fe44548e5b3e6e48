#pragma once

#include "app/core/backend/rpc_line_reader.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QJsonObject;
class QTcpSocket;
class QTimer;

namespace ks {

class StreamSubscriber;

// What one `call` ended with: the whole response object, or nothing and why.
struct RpcCallResult {
    std::optional<QVariantMap> response;
    // Why there is no response: "connection closed", "connection reset", "RPC <method> timeout",
    // or the connect failure.
    QString error;
    // True when the call failed before its request was sent (no connection could be made);
    // such failures are raised to callers, the others make the call yield nothing.
    bool raised = false;
    // The response's JSON text as it arrived (without the line end), for logs that show it
    // without encoding the object again.
    QByteArray text;
};

// The process's single line-delimited JSON-RPC 2.0 connection to the agent backend on
// 127.0.0.1. Opened by the first call that needs it, it lives until the peer closes it, a
// socket error occurs or the port changes; there is no reconnect timer and no heartbeat.
// When a token file stands beside the port file that names the port, the first request on
// every new connection carries its text as a top-level "token" member; a backend that rejects
// it closes the connection, which fails the waiting calls like a backend that is gone.
// Everything runs on the owning thread's event loop.
class RpcConnection : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const RpcCallResult&)>;
    using Timeout = std::optional<std::chrono::milliseconds>;

    // Connecting to loopback either succeeds or is refused at once; this only bounds a
    // connect that hangs (a firewall dropping packets).
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};
    // The longest line the backend may send (large listings fit easily); a longer one fails
    // the waiting calls and drops the connection rather than growing without end.
    static constexpr qsizetype kMaxLineBytes = 32 * 1024 * 1024;

    explicit RpcConnection(StreamSubscriber& subscriber, QObject* parent = nullptr);
    ~RpcConnection() override;

    // Points the connection at a port. A different port drops the current connection and
    // fails every waiting call with "connection reset"; the same port does nothing.
    void configure(int port);

    // Sends one request and hands its outcome to `done`, always later from the event loop,
    // and never when `context` was given and is gone by then.
    void call(const QString& method, const QVariantMap& params, Timeout timeout, QObject* context,
              Done done);

    QString host() const { return _host; }
    int port() const { return _port; }
    qint64 lastId() const { return _lastId; }
    bool isConnected() const { return _socket != nullptr; }
    int pendingCount() const { return int(_pending.size()); }

private:
    struct Slot {
        QString method;
        QPointer<QObject> context;
        bool guarded = false;
        Done done;
        QTimer* timer = nullptr;
    };
    using ConnectWaiter = std::function<void(const QString& error)>;

    void _ensureConnected(ConnectWaiter ready);
    QString _prepareCredentials();
    void _finishConnect(const QString& error);
    void _releaseConnectWaiters(const QString& error);
    void _sendRequest(const QString& method, const QVariantMap& params, Timeout timeout, Slot slot);
    void _attach(QTcpSocket* socket);
    void _onData();
    void _onDone();
    void _onSocketError();
    void _disconnect(const QString& error);
    void _disconnect();
    void _handleLine(const QByteArray& bytes);
    void _dispatchNotification(const QJsonObject& message);
    std::optional<Slot> _takePending(const QJsonObject& message);
    void _failPending(const QString& error);
    void _deliver(Slot slot, RpcCallResult result);
    static void _run(const Slot& slot, const RpcCallResult& result);

    struct Answer {
        Slot slot;
        RpcCallResult result;
    };

    QString _host = QStringLiteral("127.0.0.1");
    int _port = 0;
    QTcpSocket* _socket = nullptr;
    // The token the next request on this connection presents; spent by that request.
    std::optional<QByteArray> _token;
    RpcLineReader _lines{kMaxLineBytes};
    qint64 _lastId = 0;
    std::map<qint64, Slot> _pending; // ids only grow, so this is insertion order
    bool _connecting = false;
    QTcpSocket* _attempt = nullptr;
    QTimer* _connectTimer = nullptr;
    std::vector<ConnectWaiter> _connectWaiters;
    // Bumped whenever the socket is dropped, so a loop over incoming lines notices that a
    // handler it called tore the connection down.
    quint64 _generation = 0;
    StreamSubscriber& _subscriber;
    // While a chunk is read: the answers it completed, handed over at its end.
    std::vector<Answer>* _answers = nullptr;
};

} // namespace ks
