/*
 * Serves scripted HTTP answers on loopback. Each accepted socket feeds _read, which buffers bytes
 * until the head and any Content-Length body are in, records the request line and head, asks the
 * current responder for an Answer and schedules _send after its delay. _send writes the whole
 * answer at once or paced by a timer, records the served time and disconnects. The disconnect
 * handler then forgets the socket's buffer and start time.
 */
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace ks::test {

namespace {
constexpr int kPaceMs = 25;
} // namespace

// Each head line is split at its first colon, so a value may itself hold colons; trimmed() drops
// the carriage return left by splitting on '\n'. The first matching line wins, e.g. "Range:
// bytes=5-" asked as "range" gives "bytes=5-".
QByteArray FakeHttpServer::Request::header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

FakeHttpServer::FakeHttpServer() {
    _clock.start();
    answer(200, {});
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Both hashes are keyed by the socket pointer, so its entries must go before a new
                // socket can reuse the address.
                _buffers.remove(socket);
                _starts.remove(socket);
                socket->deleteLater();
            });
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

FakeHttpServer::Answer FakeHttpServer::fileAnswer(const Request& request, const QByteArray& whole,
                                                  bool ranges) {
    Answer a;
    a.headers.emplaceBack("Content-Type", "application/octet-stream");
    static const QRegularExpression rangeRe(QStringLiteral("^bytes=(\\d+)-$"));
    const auto m = rangeRe.match(QString::fromLatin1(request.header("Range")));
    if (!ranges || !m.hasMatch()) {
        a.body = whole;
        if (ranges)
            a.headers.emplaceBack("Accept-Ranges", "bytes");
        return a;
    }
    const qint64 from = m.captured(1).toLongLong();
    if (from >= whole.size()) {
        a.status = 416;
        a.headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(whole.size()));
        return a;
    }
    a.status = 206;
    a.body = whole.mid(from);
    a.headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(from) + "-" +
                                               QByteArray::number(whole.size() - 1) + "/" +
                                               QByteArray::number(whole.size()));
    return a;
}

void FakeHttpServer::_read(QTcpSocket* socket) {
    if (!_starts.contains(socket))
        _starts.insert(socket, _clock.elapsed());
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    static const QRegularExpression lengthRe(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
    const auto m = lengthRe.match(QString::fromLatin1(buffer.left(headEnd)));
    // No Content-Length means no body. Example: with the blank line found at 100 and a length of
    // 5, the request is complete at 109 bytes (100 + 4 + 5).
    const qsizetype length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    if (buffer.size() < headEnd + 4 + length)
        return;
    const qsizetype lineEnd = buffer.indexOf("\r\n");
    Request request{QString::fromLatin1(buffer.left(lineEnd)), buffer.mid(headEnd + 4, length),
                    buffer.mid(lineEnd + 2, headEnd - lineEnd - 2)};
    _buffers.remove(socket);
    requests << request.line;
    heads << request.head;
    const Answer a = _responder(request);
    // The socket may disconnect and be deleted during the delay; the QPointer then turns the send
    // into nothing.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(a.delayMs, this, [this, guarded, a] {
        if (guarded)
            _send(guarded, a);
    });
}

void FakeHttpServer::_send(QTcpSocket* socket, const Answer& a) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
    bool typed = false;
    for (const auto& [name, value] : a.headers) {
        head += name + ": " + value + "\r\n";
        typed = typed || name.toLower() == "content-type";
    }
    if (!typed)
        head += "Content-Type: application/json\r\n";
    // Without a length the client finds the body's end only when the connection closes, which each
    // path below does.
    if (!a.withoutLength)
        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    const qint64 start = _starts.value(socket, _clock.elapsed());
    if (a.bytesPerSecond <= 0) {
        socket->write(head + a.body);
        servedMs.append(_clock.elapsed() - start);
        socket->disconnectFromHost();
        return;
    }
    // Paced: every kPaceMs whatever the rate makes due by then, so that late timers catch up
    // instead of slowing the rate down.
    socket->write(head);
    // Shared counters let every tick see what was already sent; this clock starts after the head,
    // so the pacing covers only the body.
    auto sent = std::make_shared<qint64>(0);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto* timer = new QTimer(socket);
    timer->setInterval(kPaceMs);
    const QByteArray body = a.body;
    const qint64 rate = a.bytesPerSecond;
    auto pump = [this, socket, timer, sent, clock, body, rate, start] {
        // Due bytes are elapsed × rate / 1000, capped at the body size. Example: 300 bytes at 1000
        // B/s; a tick late at 140 ms finds 140 due and sends everything not yet sent in one write,
        // so late ticks do not lower the rate.
        const qint64 due = qMin<qint64>(body.size(), (clock->elapsed() * rate) / 1000);
        if (due > *sent) {
            socket->write(body.constData() + *sent, due - *sent);
            *sent = due;
        }
        if (*sent >= body.size()) {
            timer->stop();
            servedMs.append(_clock.elapsed() - start);
            socket->disconnectFromHost();
        }
    };
    connect(timer, &QTimer::timeout, socket, pump);
    timer->start();
    pump();
}

} // namespace ks::test
