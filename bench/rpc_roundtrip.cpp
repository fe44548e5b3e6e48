// Round trip of a backend call against the fake agent backend, next to a raw loopback TCP
// echo of the same bytes in the same run, both driven by this process's event loop.
// Prints p50/p99 per path and the ratio to the raw socket (goal: BackendClient::callRpc within
// 2x at p50). The fake backend answers on the same thread, so its own JSON work is inside the
// call figures; the lines below them time the client's per-call steps alone.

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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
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
    explicit RawEcho(QByteArray line) : _line(std::move(line)) {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = _server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [peer] { peer->write(peer->readAll()), peer->flush(); });
        });
        _client.connectToHost(QHostAddress::LocalHost, _server.serverPort());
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
    const QString text(200, QChar(u'青'));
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

    const auto rawRun = [&](int n) {
        return measure(n, [&](std::function<void()> done) { raw.roundTrip(std::move(done)); });
    };
    const auto callRun = [&](int n) {
        connection.configure(backend.port());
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
    // The three paths take turns in short blocks, so a change in the machine's load during the
    // run (other builds, other tests) weighs on each of them alike.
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
    const Stats rawStats = stats(std::move(rawNs));
    const Stats callStats = stats(std::move(callNs));
    const Stats callRpcStats = stats(std::move(callRpcNs));

    std::printf("round trip of a %lld-byte line, %d rounds each\n", qlonglong(line.size()),
                kRounds);
    report("raw loopback echo", rawStats, rawStats);
    report("RpcConnection::call", callStats, rawStats);
    report("BackendClient::callRpc", callRpcStats, rawStats);
    const Stats searchStats = timeStep([] { (void)BridgePort::getPort(); });
    const Stats portStats = timeStep([&] { (void)client._getPort(); });
    const Stats logStats = timeStep([] { UiDebugLog::append(QStringLiteral("[bench] line")); });
    std::printf("  of which port discovery    p50 %8.1f us (a full search: %.1f us; %d searches "
                "in %d calls)\n",
                portStats.p50, searchStats.p50, client.portSearches(), kWarmUp + kRounds);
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
    std::printf("callRpc / raw at p50: %.2fx (goal: within 2x)\n", callRpcStats.p50 / rawStats.p50);
    return 0;
}
