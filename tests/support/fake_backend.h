#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ks::test {

// A scriptable agent backend on 127.0.0.1 speaking line-delimited JSON-RPC, with a private
// bridge folder holding its tcp_port.txt and http_port.txt. Each method answers as scripted
// (members merged into {"jsonrpc", "id"}, optionally after a delay), or is held until the
// test answers it — in any order. Unscripted methods get a JSON-RPC "method not found"
// error. Tests can also push notifications, raw or chunked bytes, and close or drop clients.
// Like the reference backend it can demand a token: then it writes the token file beside its
// port files and closes, unanswered, every connection whose first request does not carry it.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    struct Request {
        QVariant id;
        QString method;
        QVariantMap params;
        QByteArray line;
        int client = 0; // 1 for the first connection accepted, and so on
        QString token;  // the request's "token" member, empty when it has none
    };
    // Members of the answer to a request, or nothing to hold it.
    using Responder = std::function<std::optional<QVariantMap>(const Request&)>;

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // Listens on `port` (0: any free port) and writes both port files. False on failure.
    bool start(quint16 port = 0);
    // Stops listening and drops every client (as a backend that exits would). Port files stay.
    void stop();
    // Listens on a fresh port, dropping the old clients, and rewrites tcp_port.txt.
    bool restartOnNewPort();
    quint16 port() const;
    QString bridgeDir() const { return _bridge.path(); }
    void writeTcpPortFile(const QByteArray& content);
    void setHttpPort(int port);
    // From now on every new connection must present `token` first; writes it to the token file.
    void requireToken(const QByteArray& token);
    // The token file's content as given (e.g. a token this backend does not accept).
    void writeTokenFile(const QByteArray& content);
    // Connections closed because their first request lacked the right token.
    int rejectedClients() const { return _rejected; }

    void respond(const QString& method, const QVariantMap& members, int delayMs = 0);
    void respondWith(const QString& method, Responder responder, int delayMs = 0);
    void hold(const QString& method);
    // Line ending of everything the backend writes ("\n" unless set, e.g. "\r\n").
    void setLineEnding(const QByteArray& eol) { _eol = eol; }

    void reply(const Request& request, const QVariantMap& members);
    // A notification line; an invalid params value leaves "params" out.
    void notify(const QString& method, const QVariant& params);
    // Bytes as they are, to every client.
    void sendRaw(const QByteArray& bytes);
    // The bytes in pieces of at most pieceSize, each written and flushed a few milliseconds
    // after the one before, so the client reads them as separate chunks.
    void sendInPieces(const QByteArray& bytes, int pieceSize, int gapMs = 5);
    QByteArray responseLine(const QVariant& id, const QVariantMap& members) const;

    void closeClients(); // orderly close after pending writes
    void abortClients(); // immediate drop

    const QList<Request>& requests() const { return _requests; }
    QList<Request> requestsFor(const QString& method) const;
    int clientCount() const;
    int connectionsAccepted() const { return _accepted; }

signals:
    void requestReceived(const QString& method);
    void clientConnected();

private:
    struct Script {
        Responder responder;
        int delayMs = 0;
    };
    void _onNewConnection();
    void _onReadyRead(QTcpSocket* client);
    void _handleLine(QTcpSocket* client, const QByteArray& line);
    bool _admit(QTcpSocket* client, const QString& token);
    void _writeTo(QTcpSocket* client, const QByteArray& bytes);
    void _writePortFile(const QString& name, const QByteArray& content);

    QTemporaryDir _bridge;
    QTcpServer* _server = nullptr;
    QList<QPointer<QTcpSocket>> _clients;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QHash<QTcpSocket*, int> _clientNumbers;
    QHash<QTcpSocket*, bool> _admitted;
    QByteArray _requiredToken;
    int _rejected = 0;
    QHash<QString, Script> _scripts;
    QList<Request> _requests;
    QByteArray _eol = "\n";
    int _accepted = 0;
    int _httpPort = 18080;
};

} // namespace ks::test
