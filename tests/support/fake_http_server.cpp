#include "support/fake_http_server.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace ks::test {

FakeHttpServer::FakeHttpServer() {
    answer(200, {});
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        }
    });
}

bool FakeHttpServer::listen() {
    return _server.listen(QHostAddress::LocalHost);
}

QString FakeHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void FakeHttpServer::answer(int status, const QByteArray& body) {
    _responder = [status, body](const Request&) {
        return Answer{status, body, 0};
    };
}

void FakeHttpServer::_read(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    static const QRegularExpression lengthRe(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
    const auto m = lengthRe.match(QString::fromLatin1(buffer.left(headEnd)));
    const qsizetype length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    if (buffer.size() < headEnd + 4 + length)
        return;
    Request request{QString::fromLatin1(buffer.left(buffer.indexOf("\r\n"))),
                    buffer.mid(headEnd + 4, length)};
    _buffers.remove(socket);
    requests << request.line;
    const Answer a = _responder(request);
    QTimer::singleShot(a.delayMs, socket, [socket, a] {
        socket->write("HTTP/1.1 " + QByteArray::number(a.status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        socket->disconnectFromHost();
    });
}

} // namespace ks::test
