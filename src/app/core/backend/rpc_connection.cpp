#include "app/core/backend/rpc_connection.h"

#include "app/core/backend/bridge_port.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/log/ks_log.h"
#include "app/core/log/rpc_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace ks {

namespace {

const QString kConnectionClosed = QStringLiteral("connection closed");
const QString kConnectionReset = QStringLiteral("connection reset");
const QString kLineTooLong = QStringLiteral("answer too long (over %1 MiB in one line)")
                                 .arg(RpcConnection::kMaxLineBytes / (1024 * 1024));

QByteArray jsonString(const QString& text) {
    // Method names are plain ASCII words: those need only their quotes, and this runs for
    // every request.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    });
    if (plain) {
        QByteArray quoted;
        quoted.reserve(text.size() + 2);
        quoted += '"';
        quoted += text.toLatin1();
        quoted += '"';
        return quoted;
    }
    // QJsonDocument only writes arrays and objects; strip the brackets of a one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The request line with its members in protocol order, which QJsonObject would sort away;
// the token, when one is due, comes last.
QByteArray requestLine(qint64 id, const QString& method, const QVariantMap& params,
                       const std::optional<QByteArray>& token) {
    QByteArray line = R"({"jsonrpc":"2.0","id":)";
    line += QByteArray::number(id);
    line += R"(,"method":)";
    line += jsonString(method);
    line += R"(,"params":)";
    line += QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    if (token) {
        line += R"(,"token":)";
        line += jsonString(QString::fromLatin1(*token));
    }
    line += "}\n";
    return line;
}

// Reads one line; `text` becomes the line as the logs show it: as it arrived, or, when it
// is not valid UTF-8, as a decoded text holds it (invalid sequences replaced). A line the JSON
// reader takes as it is was valid UTF-8 already, so no answer pays for a separate check.
QJsonDocument parseLine(const QByteArray& line, QJsonParseError* error, QByteArray* text) {
    QJsonDocument doc = QJsonDocument::fromJson(line, error);
    *text = line.trimmed();
    if (error->error != QJsonParseError::IllegalUTF8String)
        return doc;
    *text = QString::fromUtf8(*text).toUtf8();
    return RpcLineReader::parse(line, error);
}

bool isValidPort(int port) {
    return port >= 1 && port <= 65535;
}

QString preview(const QByteArray& bytes) {
    constexpr int kMax = 200;
    const QString text = QString::fromUtf8(bytes.left(kMax));
    return bytes.size() > kMax ? text + QStringLiteral("…") : text;
}

} // namespace

RpcConnection::RpcConnection(StreamSubscriber& subscriber, QObject* parent)
    : QObject(parent), _subscriber(subscriber) {}

RpcConnection::~RpcConnection() {
    // Callers still waiting belong to a process that is ending; they are not called back.
    for (QTcpSocket* socket : {_socket, _attempt}) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    }
}

void RpcConnection::configure(int port) {
    if (port == _port)
        return;
    _host = QStringLiteral("127.0.0.1");
    _port = port;
    _disconnect();
}

void RpcConnection::call(const QString& method, const QVariantMap& params, Timeout timeout,
                         QObject* context, Done done) {
    Slot slot{method, QPointer<QObject>(context), context != nullptr, std::move(done), nullptr};
    // The connection is nearly always open already: the request goes out at once, without a
    // waiter to hold it.
    if (_socket) {
        _sendRequest(method, params, timeout, std::move(slot));
        return;
    }
    _ensureConnected([this, method, params, timeout, slot](const QString& error) mutable {
        if (!error.isEmpty() || !_socket) {
            const QString why = error.isEmpty() ? QStringLiteral("not connected") : error;
            _deliver(std::move(slot), RpcCallResult{std::nullopt, why, true, {}});
            return;
        }
        _sendRequest(method, params, timeout, std::move(slot));
    });
}

void RpcConnection::_ensureConnected(ConnectWaiter ready) {
    if (_socket) {
        ready(QString());
        return;
    }
    _connectWaiters.push_back(std::move(ready));
    if (_connecting)
        return;
    if (const QString refusal = _prepareCredentials(); !refusal.isEmpty()) {
        KSLog::w(QStringLiteral("RPC: %1").arg(refusal));
        _releaseConnectWaiters(refusal);
        return;
    }
    _connecting = true;
    _attempt = new QTcpSocket(this);
    _connectTimer = new QTimer(this);
    _connectTimer->setSingleShot(true);
    connect(_connectTimer, &QTimer::timeout, this,
            [this] { _finishConnect(QStringLiteral("connect timed out")); });
    connect(_attempt, &QTcpSocket::connected, this, [this] { _finishConnect(QString()); });
    connect(_attempt, &QTcpSocket::errorOccurred, this, [this] {
        _finishConnect(QStringLiteral("%1 (%2:%3)").arg(_attempt->errorString(), _host).arg(_port));
    });
    _connectTimer->start(kConnectTimeout);
    _attempt->connectToHost(_host, quint16(_port));
}

QString RpcConnection::_prepareCredentials() {
    _token.reset();
    if (!isValidPort(_port))
        return QStringLiteral("no agent backend (no port file, no bridge_http_port setting)");
    BridgeToken token = BridgePort::tokenFor(_port);
    switch (token.state) {
    case BridgeToken::State::absent:
        return {};
    case BridgeToken::State::present:
        _token = std::move(token.value);
        return {};
    case BridgeToken::State::unreadable:
        // Without it the backend would refuse us anyway; connecting would only tell a
        // stranger on that port that we are here.
        return QStringLiteral("backend token unreadable (%1)").arg(token.error);
    }
    return {};
}

void RpcConnection::_releaseConnectWaiters(const QString& error) {
    // Waiters run in arrival order; each checks for itself whether a socket is there, since
    // an earlier one may already have dropped it again.
    const auto waiters = std::exchange(_connectWaiters, {});
    for (const auto& ready : waiters)
        ready(error);
}

void RpcConnection::_finishConnect(const QString& error) {
    if (!_attempt)
        return;
    QTcpSocket* socket = std::exchange(_attempt, nullptr);
    _connectTimer->deleteLater();
    _connectTimer = nullptr;
    socket->disconnect(this);
    if (error.isEmpty()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        _attach(socket);
    } else {
        socket->abort();
        socket->deleteLater();
    }
    _connecting = false;
    _releaseConnectWaiters(error);
}

void RpcConnection::_attach(QTcpSocket* socket) {
    _socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &RpcConnection::_onData);
    connect(socket, &QTcpSocket::errorOccurred, this, &RpcConnection::_onSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &RpcConnection::_onDone);
}

void RpcConnection::_sendRequest(const QString& method, const QVariantMap& params, Timeout timeout,
                                 Slot slot) {
    const qint64 id = ++_lastId;
    if (timeout) {
        slot.timer = new QTimer(this);
        slot.timer->setSingleShot(true);
        connect(slot.timer, &QTimer::timeout, this, [this, id] {
            const auto it = _pending.find(id);
            if (it == _pending.end())
                return;
            Slot timedOut = std::move(it->second);
            _pending.erase(it);
            const QString error = QStringLiteral("RPC %1 timeout").arg(timedOut.method);
            KSLog::w(error);
            _deliver(std::move(timedOut), RpcCallResult{std::nullopt, error, false, {}});
        });
    }
    QTimer* timer = slot.timer;
    _pending.emplace(id, std::move(slot));
    _socket->write(requestLine(id, method, params, std::exchange(_token, std::nullopt)));
    _socket->flush();
    if (timer)
        timer->start(*timeout);
}

void RpcConnection::_onData() {
    if (!_socket)
        return;
    _lines.append(_socket->readAll());
    const quint64 generation = _generation;
    // Answers of this chunk are handed over once the whole chunk has been read, straight from
    // here: the connection's own state is settled by then, so a caller that calls again or
    // reconfigures cannot pull anything out from under the loop, and the answer needs no
    // further pass through the event loop.
    std::vector<Answer> answers;
    _answers = &answers;
    QByteArray line;
    for (bool reading = true; reading;) {
        switch (_lines.next(&line)) {
        case RpcLineReader::Result::needMore:
            reading = false;
            break;
        case RpcLineReader::Result::tooLong:
            qCWarning(lcRpc).noquote()
                << "dropping the connection: a line is longer than" << kMaxLineBytes << "bytes";
            _disconnect(kLineTooLong);
            reading = false;
            break;
        case RpcLineReader::Result::line:
            _handleLine(line);
            // A notification handler may have reconfigured the connection; the rest of
            // this chunk belonged to the old one.
            if (generation != _generation)
                reading = false;
            break;
        }
    }
    _answers = nullptr;
    for (Answer& answer : answers)
        _run(answer.slot, answer.result);
}

void RpcConnection::_handleLine(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty())
        return;
    QJsonParseError parseError;
    QByteArray text;
    const QJsonDocument doc = parseLine(bytes, &parseError, &text);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(lcRpc).noquote()
            << "dropping malformed line:" << parseError.errorString() << preview(bytes);
        return;
    }
    if (!doc.isObject())
        return;
    const QJsonObject message = doc.object();
    if (auto slot = _takePending(message)) {
        _deliver(std::move(*slot),
                 RpcCallResult{message.toVariantMap(), QString(), false, std::move(text)});
        return;
    }
    const QJsonValue method = message.value(QLatin1String("method"));
    if (!method.isUndefined() && !method.isNull())
        _dispatchNotification(message);
}

std::optional<RpcConnection::Slot> RpcConnection::_takePending(const QJsonObject& message) {
    const QJsonValue id = message.value(QLatin1String("id"));
    if (!id.isDouble())
        return std::nullopt;
    const double value = id.toDouble();
    if (!std::isfinite(value) || value != std::floor(value))
        return std::nullopt;
    const auto it = _pending.find(qint64(value));
    if (it == _pending.end())
        return std::nullopt;
    Slot slot = std::move(it->second);
    _pending.erase(it);
    return slot;
}

void RpcConnection::_dispatchNotification(const QJsonObject& message) {
    const QJsonValue methodValue = message.value(QLatin1String("method"));
    const QString method =
        methodValue.isString() ? methodValue.toString() : methodValue.toVariant().toString();
    const QJsonValue params = message.value(QLatin1String("params"));
    if (!params.isObject())
        return;
    _subscriber.dispatch(method, params.toObject().toVariantMap());
}

void RpcConnection::_onSocketError() {
    if (!_socket)
        return;
    // The peer closing its end is the end of the stream, not a fault of the connection.
    if (_socket->error() == QAbstractSocket::RemoteHostClosedError)
        _onDone();
    else
        _disconnect();
}

void RpcConnection::_onDone() {
    if (!_socket)
        return;
    // Bytes may still sit in the socket when the close is reported.
    if (_socket->bytesAvailable() > 0)
        _onData();
    if (!_socket)
        return;
    QTcpSocket* socket = std::exchange(_socket, nullptr);
    ++_generation;
    _token.reset();
    socket->disconnect(this);
    socket->deleteLater();
    // A last line without its LF still answers a waiting request, but is never dispatched.
    const QByteArray rest = _lines.takeRest();
    if (!rest.trimmed().isEmpty()) {
        QJsonParseError parseError;
        QByteArray text;
        const QJsonDocument doc = parseLine(rest, &parseError, &text);
        if (parseError.error != QJsonParseError::NoError) {
            qCWarning(lcRpc).noquote()
                << "dropping malformed last line:" << parseError.errorString() << preview(rest);
        } else if (doc.isObject()) {
            if (auto slot = _takePending(doc.object()))
                _deliver(std::move(*slot),
                         RpcCallResult{doc.object().toVariantMap(), {}, false, std::move(text)});
        }
    }
    _failPending(kConnectionClosed);
}

void RpcConnection::_disconnect() {
    _disconnect(kConnectionReset);
}

void RpcConnection::_disconnect(const QString& error) {
    if (_attempt) {
        // A connect still in flight was aimed at the old port: its waiters fail.
        QTcpSocket* attempt = std::exchange(_attempt, nullptr);
        attempt->disconnect(this);
        attempt->abort();
        attempt->deleteLater();
        _connectTimer->deleteLater();
        _connectTimer = nullptr;
        _connecting = false;
        _releaseConnectWaiters(kConnectionReset);
    }
    if (_socket) {
        QTcpSocket* socket = std::exchange(_socket, nullptr);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    ++_generation;
    _token.reset();
    _lines.clear();
    _failPending(error);
}

void RpcConnection::_failPending(const QString& error) {
    auto pending = std::exchange(_pending, {});
    for (auto& [id, slot] : pending) {
        KSLog::w(QStringLiteral("RPC %1 (id %2): %3").arg(slot.method).arg(id).arg(error));
        _deliver(std::move(slot), RpcCallResult{std::nullopt, error, false, {}});
    }
}

void RpcConnection::_deliver(Slot slot, RpcCallResult result) {
    if (slot.timer) {
        slot.timer->stop();
        slot.timer->deleteLater();
        slot.timer = nullptr;
    }
    // An answer read from the socket waits for the end of its chunk (_onData).
    if (_answers && result.response) {
        _answers->push_back({std::move(slot), std::move(result)});
        return;
    }
    // Everything else comes from inside a call, a configure or a teardown of the caller's
    // own: the caller hears back from the event loop, never from inside its own call.
    QMetaObject::invokeMethod(
        this, [slot = std::move(slot), result = std::move(result)] { _run(slot, result); },
        Qt::QueuedConnection);
}

void RpcConnection::_run(const Slot& slot, const RpcCallResult& result) {
    if (slot.guarded && !slot.context)
        return;
    if (slot.done)
        slot.done(result);
}

} // namespace ks
