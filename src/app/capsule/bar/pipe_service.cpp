/*
 * Manages the capsule side of a local-socket link in rounds. connect() makes earlier attempts
 * stale by bumping _round. _tryConnect creates one socket per attempt, guarded by a per-attempt
 * timeout and a retry timer. Callbacks capture the round and the socket and return early when
 * either is stale, so late signals from an abandoned attempt never act. Once connected,
 * _onReadyRead feeds bytes through the frame reader and hands decoded objects to the handler.
 * _breakLink tears the socket down, and _scheduleReconnect retries with a delay that doubles after
 * each failed reconnect. disconnect() cancels everything and schedules no reconnect.
 */
#include "app/capsule/bar/pipe_service.h"

#include "app/capsule/bar/capsule_command_decoder.h"
#include "app/core/log/ks_log.h"
#include "app/core/timer_source.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcPipe, "kestrova.capsule.pipe")

namespace ks {

PipeService::PipeService(QString serverName, TimerSource& timers, QObject* parent)
    : QObject(parent), _serverName(std::move(serverName)), _retry(&timers, this),
      _attemptTimeout(&timers, this), _reconnect(&timers, this) {}

PipeService::~PipeService() {
    disconnect();
}

int PipeService::reconnectDelayMs() const {
    // 500 << clamp(attempts, 0, 4): 0 gives 500, 1 gives 1000, and 4 or more gives 8000 ms.
    return kReconnectBaseMs << std::clamp(_attempts, 0, kReconnectMaxShift);
}

void PipeService::connect(ConnectDone done) {
    // A new attempt replaces whatever the previous link left behind.
    _closeSocket();
    _retry.cancel();
    _attemptTimeout.cancel();
    // A caller overtaken by a new connect() is told false, so it does not wait for an answer that
    // never comes.
    if (_done) {
        ConnectDone previous = std::move(_done);
        _done = {};
        previous(false);
    }
    _done = std::move(done);
    _tryConnect(1, ++_round);
}

void PipeService::_tryConnect(int attempt, quint64 round) {
    auto* socket = new QLocalSocket(this);
    _socket = socket;
    auto fail = [this, socket, attempt, round] {
        // Both an error and the timeout can fire for one attempt; the first clears _socket, so the
        // second returns here.
        if (round != _round || socket != _socket || _connected)
            return;
        _attemptTimeout.cancel();
        _socket = nullptr;
        socket->abort();
        socket->deleteLater();
        if (attempt >= kConnectAttempts) {
            qCDebug(lcPipe) << "no capsule link after" << attempt << "attempts";
            _finishConnect(false);
            return;
        }
        _retry.start(kConnectRetryMs, [this, attempt, round] {
            // A retry armed by an earlier round does nothing once connect() or disconnect() has
            // started a new one.
            if (round == _round)
                _tryConnect(attempt + 1, round);
        });
    };
    QObject::connect(socket, &QLocalSocket::connected, this, [this, socket, round] {
        if (round != _round || socket != _socket || _connected)
            return;
        _attemptTimeout.cancel();
        _onConnected(socket);
    });
    QObject::connect(socket, &QLocalSocket::errorOccurred, this, fail);
    _attemptTimeout.start(kAttemptTimeoutMs, fail);
    socket->connectToServer(_serverName);
}

void PipeService::_finishConnect(bool ok) {
    if (ConnectDone done = std::move(_done)) {
        _done = {};
        done(ok);
    }
}

void PipeService::_onConnected(QLocalSocket* socket) {
    _connected = true;
    // Resetting the count makes the next reconnect delay start again at 500 ms.
    _attempts = 0;
    _reconnect.cancel();
    _reader.clear();
    QObject::connect(socket, &QLocalSocket::readyRead, this, &PipeService::_onReadyRead);
    QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (socket == _socket)
            _breakLink(QStringLiteral("the main process closed the link"));
    });
    emit connectedChanged(true);
    send(QVariantMap{{QStringLiteral("cmd"), QStringLiteral("ready")}});
    _finishConnect(true);
    // Data that came in before the readyRead connection may already have been signalled, so it is
    // read here. The socket check covers done() having closed or replaced the link.
    if (_socket == socket && socket->bytesAvailable() > 0)
        _onReadyRead();
}

void PipeService::_onReadyRead() {
    QLocalSocket* socket = _socket;
    if (!socket || !_connected)
        return;
    _reader.append(socket->readAll());
    // Handlers may disconnect or break the link; stop as soon as they do.
    while (_connected && _socket == socket) {
        const std::optional<QByteArray> body = _reader.next();
        if (!body)
            break;
        QString error;
        const std::optional<QVariantMap> command = CapsuleCommandDecoder::objectOf(*body, &error);
        if (!command) {
            _breakLink(error);
            return;
        }
        // Empty objects, and every command while no handler is set, are skipped without breaking
        // the link.
        if (command->isEmpty() || !_handler)
            continue;
        // A throwing handler breaks the link instead of letting the exception reach Qt's event
        // loop.
        try {
            _handler(*command);
        } catch (const std::exception& e) {
            _breakLink(QStringLiteral("command failed: ") + QString::fromUtf8(e.what()));
            return;
        } catch (...) {
            _breakLink(QStringLiteral("command failed"));
            return;
        }
    }
}

void PipeService::send(const QVariantMap& message) {
    if (!_connected || !_socket)
        return;
    const QByteArray body =
        QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact);
    const QByteArray frame = CapsuleFrame::encode(body);
    // An empty frame means the body could not be framed; the message is dropped with a warning and
    // the link stays up.
    if (frame.isEmpty()) {
        KSLog::w(QStringLiteral("PipeService: message of %1 bytes not sent (limit 65536)")
                     .arg(body.size()));
        return;
    }
    _socket->write(frame);
    _socket->flush();
}

void PipeService::_breakLink(const QString& reason) {
    // Only a connected link breaks, so calls after disconnect() schedule no reconnect.
    if (!_connected)
        return;
    KSLog::w(QStringLiteral("PipeService: link broken: ") + reason);
    _connected = false;
    _closeSocket();
    emit connectedChanged(false);
    emit linkBroken(reason);
    _scheduleReconnect();
}

void PipeService::_scheduleReconnect() {
    // At most one reconnect is ever pending.
    if (_reconnect.isPending())
        return;
    _reconnect.start(reconnectDelayMs(), [this] {
        if (_connected)
            return;
        // The count goes up before connecting, so a failure reschedules with the next delay: 500,
        // then 1000, 2000 and so on.
        ++_attempts;
        connect([this](bool ok) {
            if (!ok)
                _scheduleReconnect();
        });
    });
}

void PipeService::_closeSocket() {
    if (QLocalSocket* socket = _socket) {
        _socket = nullptr;
        // Removing this object's connections first keeps abort() from firing the disconnected or
        // error handlers.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    _reader.clear();
}

void PipeService::disconnect() {
    const bool was = _connected;
    _connected = false;
    // Bumping the round makes the callbacks of an attempt in flight stale; a pending `done` is
    // dropped without being called.
    ++_round;
    _done = {};
    _retry.cancel();
    _attemptTimeout.cancel();
    _reconnect.cancel();
    _closeSocket();
    if (was)
        emit connectedChanged(false);
}

} // namespace ks
