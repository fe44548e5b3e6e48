// The backend process killed while calls wait on it: the waiting calls fail as a closed
// connection, and the next call finds the restarted backend on its new port through the port
// file it rewrote. The backend is a real child process, killed for real.
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "support/backend_rig.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

// One run of the backend program in tests/app/core/backend/fake_backend_process.cpp.
class BackendProcess {
public:
    bool start(const QString& bridgeDir) {
        _process.setProgram(QStringLiteral(KS_FAKE_BACKEND_PROCESS));
        _process.setArguments({bridgeDir});
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process,
                         [this] { _output += _process.readAllStandardOutput(); });
        _process.start();
        if (!_process.waitForStarted(10000))
            return false;
        if (!QTest::qWaitFor([this] { return _output.contains('\n'); }, 20000))
            return false;
        const QByteArray first = _output.left(_output.indexOf('\n'));
        if (!first.startsWith("ready "))
            return false;
        _port = first.mid(6).toInt();
        return _port > 0;
    }
    // Requests of `method` the backend has read.
    int got(const QByteArray& method) const { return int(_output.count("got " + method + '\n')); }
    void kill() {
        _process.kill();
        _process.waitForFinished(10000);
    }
    int port() const { return _port; }
    qint64 pid() const { return _process.processId(); }

private:
    QProcess _process;
    QByteArray _output;
    int _port = 0;
};

struct Outcome {
    bool done = false;
    RpcCallResult result;
};

} // namespace

class TstBackendRestart : public QObject {
    Q_OBJECT

private slots:
    void killedBackendFailsTheWaitingCallsAndTheNextCallFindsItsSuccessor() {
        test::BackendRig rig;
        const QString bridge = rig.dir.filePath("core/bridge");
        QVERIFY(QDir().mkpath(bridge));
        rig.env.set("KESTROVA_BRIDGE_DIR", bridge);

        BackendProcess first;
        QVERIFY(first.start(bridge));
        const auto whoami = [&rig, this]() -> std::optional<QVariantMap> {
            bool done = false;
            std::optional<QVariantMap> answer;
            rig.client.callRpc("whoami", {}, std::nullopt, this,
                               [&](const std::optional<QVariantMap>& r) {
                                   answer = r;
                                   done = true;
                               });
            if (!QTest::qWaitFor([&] { return done; }, 20000))
                return QVariantMap{{"test", "no outcome"}};
            return answer;
        };
        std::optional<QVariantMap> answer = whoami();
        QVERIFY(answer);
        QCOMPARE(answer->value("pid").toLongLong(), first.pid());

        // Three calls wait, one of each kind: the connection's own, callRpc and the strict rpc.
        auto raw = std::make_shared<Outcome>();
        rig.connection.call("hold", {}, std::nullopt, nullptr, [raw](const RpcCallResult& r) {
            raw->result = r;
            raw->done = true;
        });
        bool lenientDone = false;
        std::optional<QVariantMap> lenient = QVariantMap{{"test", "not yet"}};
        rig.client.callRpc("hold", {}, std::nullopt, this,
                           [&](const std::optional<QVariantMap>& r) {
                               lenient = r;
                               lenientDone = true;
                           });
        QString strictError;
        bool strictOk = false;
        rig.client.rpc(
            "hold", {}, this, [&](const QVariantMap&) { strictOk = true; },
            [&](const QString& error) { strictError = error; });
        // Killed only once it has read all three, so the kernel closes the connection in
        // order rather than resetting it over unread bytes.
        QVERIFY(QTest::qWaitFor([&] { return first.got("hold") == 3; }, 20000));
        QCOMPARE(rig.connection.pendingCount(), 3);
        first.kill();

        QVERIFY(QTest::qWaitFor([&] { return raw->done && lenientDone && !strictError.isEmpty(); },
                                20000));
        QVERIFY(!raw->result.response);
        QVERIFY(!raw->result.raised);
        QCOMPARE(raw->result.error, QString("connection closed"));
        QVERIFY(!lenient);
        QCOMPARE(strictError, QString("连接失败"));
        QVERIFY(!strictOk);
        QVERIFY(!rig.connection.isConnected());

        // Its successor starts on another port (the old one is kept taken meanwhile) and
        // rewrites the port file; the next call goes there without being told.
        QTcpServer blocker;
        blocker.listen(QHostAddress::LocalHost, quint16(first.port()));
        BackendProcess second;
        QVERIFY(second.start(bridge));
        QVERIFY(second.port() != first.port());
        const qint64 idsBefore = rig.connection.lastId();
        answer = whoami();
        QVERIFY(answer);
        QCOMPARE(answer->value("pid").toLongLong(), second.pid());
        QCOMPARE(rig.connection.port(), second.port());
        QVERIFY(rig.connection.isConnected());
        // Ids keep counting across the reconnect.
        QVERIFY(rig.connection.lastId() > idsBefore);
        second.kill();
    }
};

QTEST_GUILESS_MAIN(TstBackendRestart)
#include "tst_backend_restart.moc"
