/*
 * Serves line-based JSON-RPC on localhost for tests. start listens and writes the chosen ports
 * into a bridge folder; each connection's bytes are split at newlines, and each line is parsed,
 * checked against an optional token, recorded, and answered from a per-method script. Unscripted
 * methods get a method-not-found error, and a script that returns nothing holds the request until
 * the test answers with reply. Per-client maps are keyed by socket pointer and emptied when a
 * socket is destroyed. Tests can also push notifications, raw or split bytes, and close or abort
 * every client.
 */
#include "support/fake_backend.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace ks::test {

FakeBackend::FakeBackend(QObject* parent) : QObject(parent) {}

FakeBackend::~FakeBackend() {
    stop();
}

// Fails when the temporary bridge folder could not be made. With port 0 the system picks the port,
// and serverPort gives the real one that goes into the port file.
bool FakeBackend::start(quint16 port) {
    if (!_bridge.isValid())
        return false;
    // Replaces any earlier server; deleting a null pointer does nothing.
    delete _server;
    _server = new QTcpServer(this);
    connect(_server, &QTcpServer::newConnection, this, &FakeBackend::_onNewConnection);
    if (!_server->listen(QHostAddress::LocalHost, port))
        return false;
    _writePortFile(QStringLiteral("tcp_port.txt"), QByteArray::number(_server->serverPort()));
    _writePortFile(QStringLiteral("http_port.txt"), QByteArray::number(_httpPort));
    return true;
}

void FakeBackend::stop() {
    abortClients();
    if (_server)
        _server->close();
}

bool FakeBackend::restartOnNewPort() {
    const quint16 old = port();
    stop();
    // Keep the old port occupied while the new one is chosen, so the two differ.
    QTcpServer blocker;
    // blocker holds the old port until this function returns, so start(0) cannot be given it
    // again.
    blocker.listen(QHostAddress::LocalHost, old);
    return start(0);
}

quint16 FakeBackend::port() const {
    // 0 until start has made a server.
    return _server ? _server->serverPort() : 0;
}

void FakeBackend::writeTcpPortFile(const QByteArray& content) {
    _writePortFile(QStringLiteral("tcp_port.txt"), content);
}

void FakeBackend::setHttpPort(int port) {
    _httpPort = port;
    _writePortFile(QStringLiteral("http_port.txt"), QByteArray::number(port));
}

// Truncate replaces old contents; a file that cannot be opened is silently left alone.
void FakeBackend::_writePortFile(const QString& name, const QByteArray& content) {
    QFile file(_bridge.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void FakeBackend::requireToken(const QByteArray& token) {
    _requiredToken = token;
    // The token file ends with a newline, while requests are compared with the bare token.
    writeTokenFile(token + '\n');
}

void FakeBackend::writeTokenFile(const QByteArray& content) {
    _writePortFile(QStringLiteral("token"), content);
    QFile::setPermissions(_bridge.filePath(QStringLiteral("token")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool FakeBackend::_admit(QTcpSocket* client, const QString& token) {
    // With no token required every client is admitted; once admitted, a client is not checked
    // again.
    if (_requiredToken.isEmpty() || _admitted.value(client))
        return true;
    if (token.toUtf8() == _requiredToken) {
        _admitted[client] = true;
        return true;
    }
    ++_rejected;
    client->abort();
    // The socket is deleted later; its destroyed handler then clears its map entries.
    client->deleteLater();
    return false;
}

void FakeBackend::respond(const QString& method, const QVariantMap& members, int delayMs) {
    respondWith(
        method, [members](const Request&) { return members; }, delayMs);
}

void FakeBackend::respondWith(const QString& method, Responder responder, int delayMs) {
    // Replaces any earlier script for the same method.
    _scripts[method] = Script{std::move(responder), delayMs};
}

void FakeBackend::hold(const QString& method) {
    // The responder returns nothing, so _handleLine sends no answer and the request waits for
    // reply.
    respondWith(method, [](const Request&) { return std::nullopt; });
}

QList<FakeBackend::Request> FakeBackend::requestsFor(const QString& method) const {
    QList<Request> out;
    for (const Request& r : _requests) {
        if (r.method == method)
            out << r;
    }
    return out;
}

int FakeBackend::clientCount() const {
    int n = 0;
    for (const auto& c : _clients) {
        // Sockets that have disconnected but not yet been deleted are not counted.
        if (c && c->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

void FakeBackend::_onNewConnection() {
    // One signal may cover several pending connections, so all of them are taken.
    while (QTcpSocket* client = _server->nextPendingConnection()) {
        _clients << client;
        // Numbers start at 1 in order of acceptance and are recorded with each request from that
        // client.
        _clientNumbers[client] = ++_accepted;
        connect(client, &QTcpSocket::readyRead, this, [this, client] { _onReadyRead(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QObject::destroyed, this, [this, client] {
            _buffers.remove(client);
            _clientNumbers.remove(client);
            _admitted.remove(client);
        });
        emit clientConnected();
    }
}

void FakeBackend::_onReadyRead(QTcpSocket* client) {
    // alive turns null if the socket is destroyed while its lines are being handled.
    QPointer<QTcpSocket> alive(client);
    _buffers[client] += client->readAll();
    qsizetype lf;
    // A client turned away is aborted at once; the rest of its bytes are not read.
    while (alive && client->state() != QAbstractSocket::UnconnectedState &&
           (lf = _buffers[client].indexOf('\n')) >= 0) {
        QByteArray& buffer = _buffers[client];
        const QByteArray line = buffer.left(lf);
        buffer.remove(0, lf + 1);
        _handleLine(client, line);
    }
}

void FakeBackend::_handleLine(QTcpSocket* client, const QByteArray& line) {
    // A line that is not a JSON object gives an empty object: empty method and a null id.
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    Request request{message.value(QLatin1String("id")).toVariant(),
                    message.value(QLatin1String("method")).toString(),
                    message.value(QLatin1String("params")).toObject().toVariantMap(),
                    line,
                    _clientNumbers.value(client),
                    message.value(QLatin1String("token")).toString()};
    if (!_admit(client, request.token))
        return;
    // Only admitted lines are recorded; a rejected one only raises _rejected.
    _requests << request;
    emit requestReceived(request.method);

    std::optional<QVariantMap> members;
    int delayMs = 0;
    if (const auto it = _scripts.constFind(request.method); it != _scripts.constEnd()) {
        members = it->responder(request);
        delayMs = it->delayMs;
    } else {
        members = QVariantMap{
            {QStringLiteral("error"),
             QVariantMap{{QStringLiteral("code"), -32601},
                         {QStringLiteral("message"), QStringLiteral("Method not found")}}}};
    }
    if (!members)
        return;
    // Error answers go out at once, since delayMs stays 0.
    const QByteArray answer = responseLine(request.id, *members);
    QPointer<QTcpSocket> target(client);
    if (delayMs <= 0) {
        _writeTo(client, answer);
        return;
    }
    // If the socket is destroyed before the timer fires, the answer is dropped.
    QTimer::singleShot(delayMs, this, [this, target, answer] {
        if (target)
            _writeTo(target, answer);
    });
}

QByteArray FakeBackend::responseLine(const QVariant& id, const QVariantMap& members) const {
    QJsonObject object = QJsonObject::fromVariantMap(members);
    object.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    object.insert(QStringLiteral("id"), QJsonValue::fromVariant(id));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + _eol;
}

void FakeBackend::reply(const Request& request, const QVariantMap& members) {
    // sendRaw writes to every client, not only the one that sent the request.
    sendRaw(responseLine(request.id, members));
}

void FakeBackend::notify(const QString& method, const QVariant& params) {
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("method"), method}};
    // Without valid params the member is left out entirely.
    if (params.isValid())
        object.insert(QStringLiteral("params"), QJsonValue::fromVariant(params));
    sendRaw(QJsonDocument(object).toJson(QJsonDocument::Compact) + _eol);
}

void FakeBackend::_writeTo(QTcpSocket* client, const QByteArray& bytes) {
    // Sockets that are not connected are skipped; flush pushes the bytes out at once.
    if (client->state() != QAbstractSocket::ConnectedState)
        return;
    client->write(bytes);
    client->flush();
}

void FakeBackend::sendRaw(const QByteArray& bytes) {
    for (const auto& client : _clients) {
        if (client)
            _writeTo(client, bytes);
    }
}

void FakeBackend::sendInPieces(const QByteArray& bytes, int pieceSize, int gapMs) {
    // pieceSize must be positive. E.g. 10 bytes, pieceSize 4, gap 50: pieces of 4, 4 and 2 bytes
    // at 0, 50 and 100 ms.
    for (qsizetype at = 0, n = 0; at < bytes.size(); at += pieceSize, ++n) {
        const QByteArray piece = bytes.mid(at, pieceSize);
        QTimer::singleShot(int(n) * gapMs, this, [this, piece] { sendRaw(piece); });
    }
}

void FakeBackend::closeClients() {
    // A graceful close: sockets stay listed until they disconnect and are deleted.
    for (const auto& client : _clients) {
        if (client)
            client->disconnectFromHost();
    }
}

void FakeBackend::abortClients() {
    // std::exchange empties _clients first, so later sends reach none of these clients.
    for (const auto& client : std::exchange(_clients, {})) {
        if (client) {
            client->abort();
            client->deleteLater();
        }
    }
}

} // namespace ks::test
