#pragma once

#include "app/capsule/bar/cancellable_timer.h"
#include "channel/capsule_frame.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QLocalSocket;

namespace ks {

class TimerSource;

// The capsule process's end of the capsule link: connects to the main process's server, hands
// every command object it receives to the shell (frames that are not JSON in UTF-8 break the
// link, other values than objects are skipped), sends the shell's messages back and, after a
// broken link, keeps trying to reconnect with growing delays. Reading is driven by the socket:
// every complete frame is handled as soon as it arrives.
class PipeService : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectAttempts = 30;
    static constexpr int kConnectRetryMs = 200;
    // One attempt that neither connects nor fails by then counts as failed.
    static constexpr int kAttemptTimeoutMs = 2000;
    static constexpr int kReconnectBaseMs = 500;
    static constexpr int kReconnectMaxShift = 4;

    using CommandHandler = std::function<void(const QVariantMap& command)>;
    using ConnectDone = std::function<void(bool connected)>;

    // `serverName` is capsuleLinkName() in the capsule process.
    PipeService(QString serverName, TimerSource& timers, QObject* parent = nullptr);
    ~PipeService() override;

    void setCommandHandler(CommandHandler handler) { _handler = std::move(handler); }
    // Up to 30 attempts 200 ms apart; `done` learns the outcome. On success {"cmd":"ready"}
    // is the first message sent.
    void connect(ConnectDone done = {});
    // One frame; dropped when not connected. Encoding failures are logged and break the link.
    void send(const QVariantMap& message);
    // Closes the link and cancels every pending attempt and timer.
    void disconnect();

    bool isConnected() const { return _connected; }
    int attemptCounter() const { return _attempts; }
    bool reconnectPending() const { return _reconnect.isPending(); }
    // The delay the next scheduled reconnect waits.
    int reconnectDelayMs() const;

signals:
    void connectedChanged(bool connected);
    void linkBroken(const QString& reason);

private:
    void _tryConnect(int attempt, quint64 round);
    void _onConnected(QLocalSocket* socket);
    void _onReadyRead();
    void _breakLink(const QString& reason);
    void _scheduleReconnect();
    void _closeSocket();
    void _finishConnect(bool ok);

    QString _serverName;
    CommandHandler _handler;
    QPointer<QLocalSocket> _socket;
    CapsuleFrameReader _reader;
    bool _connected = false;
    int _attempts = 0;
    quint64 _round = 0; // ends a connect() in progress when it changes
    ConnectDone _done;
    CancellableTimer _retry;
    CancellableTimer _attemptTimeout;
    CancellableTimer _reconnect;
};

} // namespace ks
