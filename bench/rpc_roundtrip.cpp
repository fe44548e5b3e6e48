// Round trip of a backend call next to a raw loopback TCP echo of the same bytes in the same
// run. Prints p50/p99 per path and the ratio to the raw socket (goal: BackendClient::callRpc
// within 2x at p50).
//
// Three set-ups, all printed:
// - same thread: the fake agent backend answers on the client's thread and decodes and
//   encodes JSON for every request, while the echo peer only copies bytes; the peer's JSON work
//   is counted as the call's.
// - peers on their own thread, and the same peers in a process of their own (as the real
//   backend is): both peers do comparable work per line; the RPC peer answers with the fake
//   backend's answer prepared once, only the id filled in.
// The client side (request encoding, socket, line reading, answer decoding, port lookup, debug
// log) is the same code in all three.
// The lines at the end time the client's per-call steps alone.

#include "app/core/backend/backend_client.h"
#include "app/core/backend/bridge_port.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/log/ui_debug_log.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace ks;

namespace {

constexpr int kWarmUp = 200;
constexpr int kRounds = 3000;
constexpr int kBlock = 100;

struct Stats {
    double p50 = 0;
    double p99 = 0;
};

Stats stats(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        return ns[size_t(q * double(ns.size() - 1))] / 1000.0;
    };
    return {at(0.50), at(0.99)};
}

// Runs `rounds` sequential round trips; `start` begins one and calls its argument when done.
std::vector<qint64> measure(int rounds, const std::function<void(std::function<void()>)>& start) {
    std::vector<qint64> out;
    out.reserve(size_t(rounds));
    QEventLoop loop;
    QElapsedTimer clock;
    int left = rounds;
    std::function<void()> next;
    next = [&] {
        clock.start();
        start([&] {
            out.push_back(clock.nsecsElapsed());
            if (--left == 0)
                loop.quit();
            else
                next();
        });
    };
    QMetaObject::invokeMethod(&loop, next, Qt::QueuedConnection);
    loop.exec();
    return out;
}

// A loopback echo server and client moving whole lines, the floor any protocol stands on.
class RawEcho {
public:
    // With no `port`, the echo peer runs on this thread; otherwise it is the one at `port`.
    explicit RawEcho(QByteArray line, quint16 port = 0) : _line(std::move(line)) {
        if (port == 0) {
            _server.listen(QHostAddress::LocalHost);
            QObject::connect(&_server, &QTcpServer::newConnection, [this] {
                QTcpSocket* peer = _server.nextPendingConnection();
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [peer] { peer->write(peer->readAll()), peer->flush(); });
            });
            port = _server.serverPort();
        }
        _client.connectToHost(QHostAddress::LocalHost, port);
        _client.waitForConnected(2000);
        _client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&_client, &QTcpSocket::readyRead, [this] {
            _received += _client.readAll();
            if (_received.endsWith('\n') && _done) {
                _received.clear();
                std::exchange(_done, nullptr)();
            }
        });
    }
    void roundTrip(std::function<void()> done) {
        _done = std::move(done);
        _client.write(_line);
        _client.flush();
    }

private:
    QByteArray _line;
    QTcpServer _server;
    QTcpSocket _client;
    QByteArray _received;
    std::function<void()> _done;
};

// A line peer in a thread of its own: every line read is answered with `answer(line)`.
class ThreadedPeer {
public:
    using Answer = std::function<QByteArray(const QByteArray&)>;
    explicit ThreadedPeer(Answer answer) : _answer(std::move(answer)) {
        _context.moveToThread(&_thread);
        _thread.start();
        QMetaObject::invokeMethod(
            &_context,
            [this] {
                _server = new QTcpServer(&_context);
                _server->listen(QHostAddress::LocalHost);
                QObject::connect(_server, &QTcpServer::newConnection, &_context, [this] {
                    while (QTcpSocket* peer = _server->nextPendingConnection()) {
                        peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                        auto* buffer = new QByteArray;
                        QObject::connect(peer, &QObject::destroyed, [buffer] { delete buffer; });
                        QObject::connect(peer, &QTcpSocket::disconnected, peer,
                                         &QObject::deleteLater);
                        QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                            *buffer += peer->readAll();
                            qsizetype from = 0, lf;
                            while ((lf = buffer->indexOf('\n', from)) >= 0) {
                                peer->write(_answer(buffer->sliced(from, lf + 1 - from)));
                                from = lf + 1;
                            }
                            buffer->remove(0, from);
                            peer->flush();
                        });
                    }
                });
                _port = _server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedPeer() {
        QMetaObject::invokeMethod(
            &_context, [this] { qDeleteAll(_context.children()); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    quint16 port() const { return _port; }

private:
    Answer _answer;
    QThread _thread;
    QObject _context;
    QTcpServer* _server = nullptr;
    quint16 _port = 0;
};

// The answer the fake backend gives to `bench.echo`, split around its id so a peer can send it
// with any id without JSON work of its own.
struct PreparedAnswer {
    QByteArray head, tail;
    QByteArray with(const QByteArray& request) const {
        // The client writes `{"jsonrpc":"2.0","id":N,...`.
        static const QByteArray key = R"("id":)";
        const qsizetype at = request.indexOf(key) + key.size();
        qsizetype end = at;
        while (end < request.size() && request[end] >= '0' && request[end] <= '9')
            ++end;
        return head + request.sliced(at, end - at) + tail;
    }
};

PreparedAnswer preparedAnswer(const test::FakeBackend& backend, const QString& text) {
    constexpr qint64 kIdMark = 987654321;
    const QByteArray mark = QByteArray::number(kIdMark);
    const QByteArray marked = backend.responseLine(kIdMark, {{"ok", true}, {"echo", text}});
    const qsizetype at = marked.indexOf(mark);
    return {marked.left(at), marked.mid(at + mark.size())};
}

// With `--peers` this program is only the two peers, in a process of their own: it prints the
// echo peer's and the RPC peer's ports and serves until its input is closed.
int servePeers(int argc, char** argv, const QString& text) {
    QCoreApplication app(argc, argv);
    const test::FakeBackend backend;
    const PreparedAnswer prepared = preparedAnswer(backend, text);
    ThreadedPeer rpcPeer([&prepared](const QByteArray& request) { return prepared.with(request); });
    ThreadedPeer echoPeer([](const QByteArray& line) { return line; });
    std::printf("%u %u\n", unsigned(echoPeer.port()), unsigned(rpcPeer.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    return app.exec();
}

// The synchronous steps callRpc adds to every call, timed alone.
Stats timeStep(const std::function<void()>& step) {
    std::vector<qint64> ns;
    ns.reserve(kRounds);
    QElapsedTimer clock;
    for (int i = 0; i < kRounds; ++i) {
        clock.start();
        step();
        ns.push_back(clock.nsecsElapsed());
    }
    return stats(std::move(ns));
}

void report(const char* name, const Stats& s, const Stats& raw) {
    std::printf("%-28s p50 %8.1f us   p99 %8.1f us   p50 ratio %.2fx\n", name, s.p50, s.p99,
                s.p50 / raw.p50);
}

} // namespace

int main(int argc, char** argv) {
    const QString text(200, QChar(u'青'));
    if (argc == 2 && qstrcmp(argv[1], "--peers") == 0)
        return servePeers(argc, argv, text);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    test::ScopedEnv env;
    env.set("TEMP", dir.filePath("tmp"));
    env.set("LOCALAPPDATA", dir.filePath("local"));

    test::FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "fake backend did not start\n");
        return 1;
    }
    env.set("KESTROVA_BRIDGE_DIR", backend.bridgeDir());
    backend.respondWith("bench.echo", [](const test::FakeBackend::Request& r) {
        return std::optional<QVariantMap>(QVariantMap{{"ok", true}, {"echo", r.params["text"]}});
    });

    StreamSubscriber subscriber;
    RpcConnection connection(subscriber);
    BackendClient client(connection, subscriber);
    const QVariantMap params{{"text", text}};

    // The same bytes the call puts on the wire.
    QByteArray line = backend.responseLine(1, {{"ok", true}, {"echo", text}});
    RawEcho raw(line);

    struct Figures {
        Stats raw, call, callRpc;
    };
    // The three paths take turns in short blocks, so a change in the machine's load during the
    // run (other builds, other tests) weighs on each of them alike.
    const auto run = [&](RawEcho& raw, quint16 rpcPort) {
        const auto rawRun = [&](int n) {
            return measure(n, [&](std::function<void()> done) { raw.roundTrip(std::move(done)); });
        };
        const auto callRun = [&](int n) {
            connection.configure(rpcPort);
            return measure(n, [&](std::function<void()> done) {
                connection.call("bench.echo", params, std::nullopt, nullptr,
                                [done](const RpcCallResult&) { done(); });
            });
        };
        const auto callRpcRun = [&](int n) {
            return measure(n, [&](std::function<void()> done) {
                client.callRpc("bench.echo", params, std::nullopt, nullptr,
                               [done](const std::optional<QVariantMap>&) { done(); });
            });
        };
        rawRun(kWarmUp);
        callRun(kWarmUp);
        callRpcRun(kWarmUp);
        std::vector<qint64> rawNs, callNs, callRpcNs;
        for (int done = 0; done < kRounds; done += kBlock) {
            const int n = std::min(kBlock, kRounds - done);
            using Run = std::function<std::vector<qint64>(int)>;
            for (const auto& [run, into] :
                 {std::pair<Run, std::vector<qint64>*>{rawRun, &rawNs},
                  std::pair<Run, std::vector<qint64>*>{callRun, &callNs},
                  std::pair<Run, std::vector<qint64>*>{callRpcRun, &callRpcNs}}) {
                const std::vector<qint64> block = run(n);
                into->insert(into->end(), block.begin(), block.end());
            }
        }
        return Figures{stats(std::move(rawNs)), stats(std::move(callNs)),
                       stats(std::move(callRpcNs))};
    };
    const auto print = [&](const char* title, const Figures& f) {
        std::printf("%s\n", title);
        report("raw loopback echo", f.raw, f.raw);
        report("RpcConnection::call", f.call, f.raw);
        report("BackendClient::callRpc", f.callRpc, f.raw);
    };

    // Same thread: the fake backend's own JSON work is inside the call figures.
    const Figures sameThread = run(raw, backend.port());

    // A bridge folder naming `port`, for callRpc's port lookup.
    QTemporaryDir threadBridge, processBridge;
    const auto bridgeTo = [&env](const QTemporaryDir& bridge, quint16 port) {
        QFile portFile(bridge.filePath(QStringLiteral("tcp_port.txt")));
        if (!portFile.open(QIODevice::WriteOnly) || portFile.write(QByteArray::number(port)) < 0)
            return false;
        env.set("KESTROVA_BRIDGE_DIR", bridge.path());
        return true;
    };

    // Peers on their own thread, each doing one copy of a line per request.
    const PreparedAnswer prepared = preparedAnswer(backend, text);
    Figures ownThread;
    {
        ThreadedPeer rpcPeer(
            [&prepared](const QByteArray& request) { return prepared.with(request); });
        ThreadedPeer echoPeer([](const QByteArray& line) { return line; });
        RawEcho threadedRaw(line, echoPeer.port());
        if (!bridgeTo(threadBridge, rpcPeer.port())) {
            std::fprintf(stderr, "cannot write the peer's port file\n");
            return 1;
        }
        ownThread = run(threadedRaw, rpcPeer.port());
    }

    // The same peers in a process of their own, as the real backend is.
    QProcess peers;
    peers.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peers")});
    const QList<QByteArray> ports = peers.waitForStarted(5000) && peers.waitForReadyRead(5000)
                                        ? peers.readLine().trimmed().split(' ')
                                        : QList<QByteArray>();
    if (ports.size() != 2 || !bridgeTo(processBridge, quint16(ports[1].toUInt()))) {
        std::fprintf(stderr, "the peer process did not start\n");
        peers.kill();
        peers.waitForFinished(2000);
        return 1;
    }
    Figures ownProcess;
    {
        RawEcho processRaw(line, quint16(ports[0].toUInt()));
        ownProcess = run(processRaw, quint16(ports[1].toUInt()));
    }
    peers.closeWriteChannel();
    if (!peers.waitForFinished(3000)) {
        peers.kill();
        peers.waitForFinished(2000);
    }

    std::printf("round trip of a %lld-byte line, %d rounds each\n", qlonglong(line.size()),
                kRounds);
    print("peers on the client's thread (the fake backend decodes and encodes JSON):", sameThread);
    print("peers on their own thread (prepared answer, id filled in):", ownThread);
    print("peers in a process of their own (prepared answer, id filled in):", ownProcess);
    const Stats searchStats = timeStep([] { (void)BridgePort::getPort(); });
    const Stats portStats = timeStep([&] { (void)client._getPort(); });
    const Stats logStats = timeStep([] { UiDebugLog::append(QStringLiteral("[bench] line")); });
    std::printf("  of which port discovery    p50 %8.1f us (a full search: %.1f us; %d searches "
                "in %d calls)\n",
                portStats.p50, searchStats.p50, client.portSearches(), 3 * (kWarmUp + kRounds));
    std::printf("  of which UI debug log line p50 %8.1f us\n", logStats.p50);
    // As on most desktops: no variable names a temporary folder, so the log goes to the
    // user's runtime folder.
    env.unset("TEMP");
    env.unset("TMP");
    env.unset("TMPDIR");
    QDir().mkpath(dir.filePath("runtime"));
    QFile::setPermissions(dir.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.set("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    const Stats fallbackLogStats =
        timeStep([] { UiDebugLog::append(QStringLiteral("[bench] line")); });
    std::printf("  the same, log in the runtime folder p50 %8.1f us\n", fallbackLogStats.p50);
    std::printf("callRpc / raw at p50, peers on the client's thread: %.2fx\n",
                sameThread.callRpc.p50 / sameThread.raw.p50);
    std::printf("callRpc / raw at p50, peers on their own thread: %.2fx\n",
                ownThread.callRpc.p50 / ownThread.raw.p50);
    std::printf("callRpc / raw at p50, peers in their own process: %.2fx (goal: within 2x)\n",
                ownProcess.callRpc.p50 / ownProcess.raw.p50);
    return 0;
}
