#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace ks::test {

// A loopback HTTP/1.1 server for one test: it reads each whole request (head and a
// Content-Length body), remembers its request line and answers with one scripted status and
// JSON body, or with what a responder returns, then closes the connection. An answer may add
// headers, leave out its length (the end of the body is the end of the connection) and be
// sent at a limited rate.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QString line; // "GET /path?query HTTP/1.1"
        QByteArray body;
        QByteArray head; // the header lines
        // The value of a request header ("" when absent), name case-insensitive.
        QByteArray header(const QByteArray& name) const;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QList<QPair<QByteArray, QByteArray>> headers = {};
        bool withoutLength = false;
        qint64 bytesPerSecond = 0; // 0: all at once
    };
    using Responder = std::function<Answer(const Request&)>;

    FakeHttpServer();
    bool listen();
    QString base() const;
    void answer(int status, const QByteArray& body);
    void respondWith(Responder responder) { _responder = std::move(responder); }

    // `whole` as a file server sends it: a "Range: bytes=N-" request gets 206 with the rest and
    // its Content-Range when `ranges` is on, else the whole file with 200.
    static Answer fileAnswer(const Request& request, const QByteArray& whole, bool ranges);

    QStringList requests;    // request lines, in arrival order
    QList<QByteArray> heads; // their header lines, in the same order
    // For each answer sent in full, the milliseconds from the request's first byte to the
    // answer's last: the time the server really took, whatever the machine's load.
    QList<qint64> servedMs;

private:
    void _read(QTcpSocket* socket);
    void _send(QTcpSocket* socket, const Answer& a);

    QTcpServer _server;
    QElapsedTimer _clock;
    QHash<QTcpSocket*, qint64> _starts;
    QHash<QTcpSocket*, QByteArray> _buffers;
    Responder _responder;
};

} // namespace ks::test
