// Downloading a 200 MB file from a loopback server: the download service against curl on the
// same file in the same run. Goal: at least 90 % of curl's throughput.
#include "app/core/net/download_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// 200 MiB; the printed MB/s figures also divide by 1024*1024, so they are MiB per second.
constexpr qint64 kSize = 200LL * 1024 * 1024;
// Each side is timed this many times and only its best time is compared.
constexpr int kRounds = 3;

// A minimal blocking HTTP server on its own thread: every request gets the whole buffer.
class LoopbackServer {
public:
    LoopbackServer() : _body(kSize, 'k') {
        for (qint64 i = 0; i < kSize; i += 4096)
            _body[i] = char(i / 4096);
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { _serve(); });
    }
    // Setting _stop and shutting the listening socket down makes a blocked accept() return with an
    // error, which ends _serve() so join() can return.
    ~LoopbackServer() {
        _stop = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        _thread.join();
    }
    int port() const { return _port; }

private:
    // Serves one connection at a time: reads until the end of the headers or until the client
    // closes, ignores what was asked for, and sends headers with the exact Content-Length and
    // Connection: close. The body goes in a loop because send may write only part of it.
    // MSG_NOSIGNAL stops a client that hangs up from raising SIGPIPE, and a failed send just ends
    // that connection.
    void _serve() {
        while (!_stop) {
            const int c = ::accept(_fd, nullptr, nullptr);
            if (c < 0)
                return;
            QByteArray request;
            char buf[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, n);
            }
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                    "Content-Length: " +
                                    QByteArray::number(kSize) + "\r\nConnection: close\r\n\r\n";
            bool ok = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            for (qint64 sent = 0; ok && sent < kSize;) {
                const ssize_t n =
                    ::send(c, _body.constData() + sent, size_t(kSize - sent), MSG_NOSIGNAL);
                ok = n > 0;
                sent += n > 0 ? n : 0;
            }
            ::close(c);
        }
    }

    QByteArray _body;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// Timed from launch to exit, so curl's process start-up is part of its figure. Returns -1 on a 120
// s time-out, a non-zero exit, or an output file that is not exactly kSize bytes.
double curlSeconds(const QString& url, const QString& out) {
    QProcess curl;
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, url});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    const double s = double(t.nsecsElapsed()) / 1e9;
    return QFile(out).size() == kSize ? s : -1;
}

// The previous round's folder is removed so every round starts without an earlier file in it. An
// event loop runs until the item's status is done or error, or until 120 s pass. Timing starts
// before add(), so setting up the request is counted. The result is -1 unless the item ended as
// done and its saved file has exactly kSize bytes.
double serviceSeconds(const QString& url, const QString& folder) {
    QDir(folder).removeRecursively();
    ks::DownloadService service;
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    const int id = service.add(url, folder);
    QObject::connect(&service, &QAbstractItemModel::dataChanged, &loop, [&] {
        const auto* item = service.item(id);
        if (item &&
            (item->status == QLatin1String("done") || item->status == QLatin1String("error")))
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const double s = double(t.nsecsElapsed()) / 1e9;
    const auto* item = service.item(id);
    if (!item || item->status != QLatin1String("done") || QFile(item->savedPath).size() != kSize)
        return -1;
    return s;
}

} // namespace

// Exits with status 1 when curl is missing, since the figure is a ratio against it, and on the
// first failed round. The ratio is best curl time over best service time, so 0.95 means the
// service reached 95 % of curl's throughput.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::printf("curl is not installed: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir;
    LoopbackServer server;
    const QString url = QStringLiteral("http://127.0.0.1:%1/file.bin").arg(server.port());
    double bestCurl = 1e9;
    double bestOurs = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double c = curlSeconds(url, dir.filePath(QStringLiteral("curl.bin")));
        const double o = serviceSeconds(url, dir.filePath(QStringLiteral("ours")));
        if (c < 0 || o < 0) {
            std::printf("round %d failed (curl %.3f s, ours %.3f s)\n", round + 1, c, o);
            return 1;
        }
        std::printf("round %d: curl %.3f s, download service %.3f s\n", round + 1, c, o);
        bestCurl = std::min(bestCurl, c);
        bestOurs = std::min(bestOurs, o);
    }
    const double mb = double(kSize) / (1024.0 * 1024.0);
    const double ratio = bestCurl / bestOurs;
    std::printf("200 MB over loopback: curl %.0f MB/s, download service %.0f MB/s\n", mb / bestCurl,
                mb / bestOurs);
    std::printf("throughput ratio vs curl: %.2f (goal >= 0.90) %s\n", ratio,
                ratio >= 0.9 ? "OK" : "BELOW GOAL");
    return 0;
}
