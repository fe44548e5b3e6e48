#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace ks::test {

// A loopback HTTP/1.1 server for one test: it reads each whole request (head and a
// Content-Length body), remembers its request line and answers with one scripted status and
// JSON body, or with what a responder returns, then closes the connection.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QString line; // "GET /path?query HTTP/1.1"
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    using Responder = std::function<Answer(const Request&)>;

    FakeHttpServer();
    bool listen();
    QString base() const;
    void answer(int status, const QByteArray& body);
    void respondWith(Responder responder) { _responder = std::move(responder); }

    QStringList requests; // request lines, in arrival order

private:
    void _read(QTcpSocket* socket);

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
    Responder _responder;
};

} // namespace ks::test
