#include "app/core/backend/bridge_port.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/settings/settings.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/log/ui_debug_log.h"
#include "app/viewmodel/chat_vm.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

// JSON text written with single quotes, which keeps the tests readable.
QByteArray j(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

struct Outcome {
    bool done = false;
    RpcCallResult result;
};

std::shared_ptr<Outcome> call(RpcConnection& c, const QString& method,
                              const QVariantMap& params = {},
                              RpcConnection::Timeout timeout = std::nullopt) {
    auto out = std::make_shared<Outcome>();
    c.call(method, params, timeout, nullptr, [out](const RpcCallResult& r) {
        out->done = true;
        out->result = r;
    });
    return out;
}

// Records the notifications of one method.
class Recorder : public QObject {
public:
    QList<QVariantMap> seen;
    void onNotify(const QVariantMap& params) { seen << params; }
};

} // namespace

class TstRpcConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;

    // Waits until the backend has seen `count` requests in all.
    bool waitForRequests(int count) {
        return QTest::qWaitFor([&] { return _rig->backend.requests().size() >= count; }, 5000);
    }
    QByteArray uiLog() const {
        QFile f(UiDebugLog::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
    }
    void cleanup() { _rig.reset(); }

    void requestLineHasMembersInProtocolOrder() {
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.respond("m.one", {{"ok", true}});
        auto a = call(_rig->connection, "m.one");
        auto b = call(_rig->connection, "m.two", {{"text", "青梭 \"x\""}});
        QTRY_VERIFY(a->done && b->done);
        QCOMPARE(_rig->backend.requests().at(0).line,
                 j("{'jsonrpc':'2.0','id':1,'method':'m.one','params':{}}"));
        QCOMPARE(_rig->backend.requests().at(1).line,
                 QString("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"m.two\","
                         "\"params\":{\"text\":\"青梭 \\\"x\\\"\"}}")
                     .toUtf8());
        // The response object is handed over whole, "jsonrpc" and "id" included.
        QCOMPARE(a->result.response->value("id").toInt(), 1);
        QCOMPARE(a->result.response->value("jsonrpc").toString(), QString("2.0"));
        QCOMPARE(a->result.response->value("ok").toBool(), true);
        // An unknown method's protocol error is handed over unchanged as well.
        QCOMPARE(b->result.response->value("error").toMap().value("code").toInt(), -32601);
    }

    void idsStartAtOneAndContinueAfterReconnect() {
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.respond("m", {{"ok", true}});
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m");
        QTRY_VERIFY(a->done && b->done);
        _rig->backend.closeClients();
        QTRY_VERIFY(!_rig->connection.isConnected());
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(c->done);
        QVERIFY(c->result.response);
        QCOMPARE(_rig->backend.connectionsAccepted(), 2);
        QList<int> ids;
        for (const auto& r : _rig->backend.requests())
            ids << r.id.toInt();
        QCOMPARE(ids, QList<int>({1, 2, 3}));
        QCOMPARE(_rig->backend.requests().at(2).client, 2);
    }

    void responsesInOneChunkInAnyOrder() {
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m");
        QVERIFY(waitForRequests(2));
        const auto reqs = _rig->backend.requests();
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[1].id, {{"who", "second"}}) +
                              _rig->backend.responseLine(reqs[0].id, {{"who", "first"}}));
        QTRY_VERIFY(a->done && b->done);
        QCOMPARE(a->result.response->value("who").toString(), QString("first"));
        QCOMPARE(b->result.response->value("who").toString(), QString("second"));
    }

    void responseSplitOverChunksAndCrLf_data() {
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("three-byte pieces cut through characters") << 3 << QByteArray("\n");
        QTest::newRow("single bytes, CR LF") << 1 << QByteArray("\r\n");
        QTest::newRow("whole line, CR LF") << 4096 << QByteArray("\r\n");
    }
    void responseSplitOverChunksAndCrLf() {
        QFETCH(int, pieceSize);
        QFETCH(QByteArray, eol);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        _rig->backend.setLineEnding(eol);
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        const QString reply = QString::fromUtf8("本地执行 · 数据不出域");
        _rig->backend.sendInPieces(
            _rig->backend.responseLine(_rig->backend.requests()[0].id, {{"reply", reply}}),
            pieceSize, 2);
        QTRY_VERIFY(a->done);
        QCOMPARE(a->result.response->value("reply").toString(), reply);
    }

    // A line that never ends must not grow the buffer without bound: past the limit the
    // waiting calls fail with a clear error, the connection is dropped, the next call
    // connects afresh.
    void overlongLineFailsTheCallsAndDropsTheConnection() {
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m");
        QVERIFY(waitForRequests(2));
        QSignalSpy connected(&_rig->backend, &FakeBackend::clientConnected);
        const QByteArray piece(1024 * 1024, 'x');
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropping the connection: a line "
                                                              "is longer than"));
        for (qsizetype sent = 0; sent <= RpcConnection::kMaxLineBytes; sent += piece.size())
            _rig->backend.sendRaw(piece);
        QTRY_VERIFY_WITH_TIMEOUT(a->done && b->done, 20000);
        for (const auto& o : {a, b}) {
            QVERIFY(!o->result.response);
            QCOMPARE(o->result.error, QString("answer too long (over 32 MiB in one line)"));
        }
        _rig->backend.respond("n", {{"result", "ok"}});
        auto c = call(_rig->connection, "n");
        QTRY_VERIFY(c->done);
        QVERIFY(c->result.response);
        QCOMPARE(connected.count(), 1);
    }

    void unknownIdIgnoredUnlessItCarriesAMethod() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        _rig->backend.sendRaw(
            j("{'jsonrpc':'2.0','id':999,'ok':true}\n"
              "{'jsonrpc':'2.0','id':998,'method':'x.event','params':{'n':1}}\n"));
        QTRY_COMPARE(rec.seen.size(), 1);
        QCOMPARE(rec.seen[0].value("n").toInt(), 1);
        QVERIFY(!a->done);
        QCOMPARE(_rig->connection.pendingCount(), 1);
        _rig->backend.reply(_rig->backend.requests()[0], {{"ok", true}});
        QTRY_VERIFY(a->done);
    }

    void notificationsNeedObjectParams() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.respond("m", {{"ok", true}});
        auto a = call(_rig->connection, "m");
        QTRY_VERIFY(a->done);
        _rig->backend.notify("x.event", QVariantList{1, 2});
        _rig->backend.notify("x.event", QVariant());
        _rig->backend.notify("x.event", QString("text"));
        _rig->backend.sendRaw("[1,2]\n42\n\n   \n");
        _rig->backend.notify("x.event", QVariantMap{{"last", true}});
        QTRY_COMPARE(rec.seen.size(), 1);
        QCOMPARE(rec.seen[0], QVariantMap({{"last", true}}));
    }

    void malformedLinesAreDroppedAndTheNextOneWorks() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        _rig->backend.sendRaw("{not json\n");
        // Malformed UTF-8 decodes with replacement characters instead of losing the line.
        _rig->backend.sendRaw(j("{'method':'x.event','params':{'t':'a") + char(0xff) +
                              QByteArray("b\"}}\n"));
        _rig->backend.reply(_rig->backend.requests()[0], {{"ok", true}});
        QTRY_VERIFY(a->done);
        QVERIFY(a->result.response);
        QTRY_COMPARE(rec.seen.size(), 1);
        QCOMPARE(rec.seen[0].value("t").toString(), QString("a\uFFFDb"));
    }

    void portChangeResetsWaitingCallsAndReconnects() {
        FakeBackend other;
        QVERIFY(other.start());
        other.respond("m", {{"from", "other"}});
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m", {}, std::chrono::milliseconds(60000));
        QVERIFY(waitForRequests(2));
        _rig->connection.configure(_rig->backend.port()); // same port: nothing happens
        QVERIFY(_rig->connection.isConnected());
        _rig->connection.configure(other.port());
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(a->done && b->done && c->done);
        QCOMPARE(a->result.error, QString("connection reset"));
        QCOMPARE(b->result.error, QString("connection reset"));
        QVERIFY(!a->result.response && !a->result.raised);
        QCOMPARE(c->result.response->value("from").toString(), QString("other"));
        QCOMPARE(other.requests().at(0).id.toInt(), 3);
    }

    void portFileChangeBetweenCallsThroughCallRpc() {
        FakeBackend other;
        QVERIFY(other.start());
        other.respond("m", {{"from", "other"}});
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.hold("m");
        std::optional<QVariantMap> first{QVariantMap{{"unset", true}}}, second;
        bool firstDone = false, secondDone = false;
        vm.callRpc("m", {}, std::nullopt, this, [&](const auto& r) {
            first = r;
            firstDone = true;
        });
        QVERIFY(waitForRequests(1));
        // The backend restarted elsewhere and rewrote its port file.
        _rig->backend.writeTcpPortFile(QByteArray::number(other.port()));
        vm.callRpc("m", {}, std::nullopt, this, [&](const auto& r) {
            second = r;
            secondDone = true;
        });
        QTRY_VERIFY(firstDone && secondDone);
        QVERIFY(!first);
        QCOMPARE(second->value("from").toString(), QString("other"));
        QCOMPARE(_rig->connection.port(), int(other.port()));
    }

    void closeFailsWaitingCallsAndTrailingLineOnlyCompletesARequest() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m");
        auto c = call(_rig->connection, "m");
        QVERIFY(waitForRequests(3));
        const auto reqs = _rig->backend.requests();
        // A notification cut short by the close is never dispatched; a request's answer is.
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[0].id, {{"n", 1}}));
        _rig->backend.sendRaw(j("{'method':'x.event','params':{}}\n"));
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[2].id, {{"n", 3}}).trimmed());
        _rig->backend.closeClients();
        QTRY_VERIFY(a->done && b->done && c->done);
        QCOMPARE(a->result.response->value("n").toInt(), 1);
        QCOMPARE(c->result.response->value("n").toInt(), 3);
        QVERIFY(!b->result.response);
        QCOMPARE(b->result.error, QString("connection closed"));
        QCOMPARE(rec.seen.size(), 1);
        QVERIFY(!_rig->connection.isConnected());
        QCOMPARE(_rig->connection.pendingCount(), 0);
    }

    void trailingNotificationWithoutLfIsNotDispatched() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        _rig->backend.sendRaw(j("{'method':'x.event','params':{}}"));
        _rig->backend.closeClients();
        QTRY_VERIFY(a->done);
        QCOMPARE(a->result.error, QString("connection closed"));
        QCOMPARE(rec.seen.size(), 0);
    }

    void abruptDropFailsWaitingCallsAndNextCallReconnects() {
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        _rig->backend.abortClients();
        QTRY_VERIFY(a->done);
        QVERIFY(!a->result.response && !a->result.raised);
        QVERIFY(a->result.error == "connection closed" || a->result.error == "connection reset");
        _rig->backend.respond("m", {{"ok", true}});
        auto b = call(_rig->connection, "m");
        QTRY_VERIFY(b->done);
        QVERIFY(b->result.response);
    }

    void timeoutYieldsNothingAndALateAnswerIsIgnored() {
        Recorder rec;
        _rig->subscriber.on("x.event", &rec, &Recorder::onNotify);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("slow");
        auto a = call(_rig->connection, "slow", {}, std::chrono::milliseconds(50));
        auto patient = call(_rig->connection, "slow");
        QTRY_VERIFY(a->done);
        QCOMPARE(a->result.error, QString("RPC slow timeout"));
        QCOMPARE(_rig->connection.pendingCount(), 1);
        // The late answer matches nothing pending and has no method: dropped.
        const auto reqs = _rig->backend.requests();
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[0].id, {{"late", true}}));
        _rig->backend.reply(reqs[1], {{"ok", true}});
        QTRY_VERIFY(patient->done);
        QVERIFY(patient->result.response);
        QCOMPARE(rec.seen.size(), 0);
    }

    void connectFailureIsRaisedAndTakesNoId() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        _rig->connection.configure(deadPort);
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m"); // waits for the same attempt
        QTRY_VERIFY(a->done && b->done);
        QVERIFY(a->result.raised && b->result.raised);
        QVERIFY(!a->result.error.isEmpty());
        QCOMPARE(_rig->connection.lastId(), 0);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.respond("m", {{"ok", true}});
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(c->done);
        QCOMPARE(_rig->backend.requests().at(0).id.toInt(), 1);
    }

    void callRpcLogsAndNeverRaises() {
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.respond("m.ok", {{"ok", true}});
        std::optional<QVariantMap> got;
        bool done = false;
        vm.callRpc("m.ok", {}, std::nullopt, this, [&](const auto& r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(got);
        QVERIFY(uiLog().contains(
            QString("[callRpc] m.ok port=%1 result={").arg(_rig->backend.port()).toUtf8()));
        QVERIFY(uiLog().contains(j("'ok':true")));

        // Nothing listens any more: the failure becomes an EXCEPTION line and no response.
        const quint16 port = _rig->backend.port();
        _rig->backend.stop();
        _rig->backend.writeTcpPortFile(QByteArray::number(port));
        QTRY_VERIFY(!_rig->connection.isConnected());
        done = false;
        vm.callRpc("m.dead", {}, std::nullopt, this, [&](const auto& r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!got);
        QVERIFY(uiLog().contains("[callRpc] m.dead EXCEPTION: "));
    }

    void callRpcLogsNullWhenTheCallYieldsNothing() {
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.hold("m");
        bool done = false;
        vm.callRpc("m", {}, std::chrono::milliseconds(30), this, [&](const auto& r) {
            QVERIFY(!r);
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(uiLog().contains(
            QString("[callRpc] m port=%1 result=null").arg(_rig->backend.port()).toUtf8()));
    }

    void resultIsDroppedWhenTheContextIsGone() {
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.respond("m", {{"ok", true}}, 20);
        auto* screen = new QObject;
        bool called = false;
        vm.callRpc("m", {}, std::nullopt, screen, [&](const auto&) { called = true; });
        delete screen;
        auto after = call(_rig->connection, "m");
        QTRY_VERIFY(after->done);
        QVERIFY(!called);
    }

    void rpcFailsOnTimeoutWhileCallRpcKeepsWaiting() {
        ChatVm vm(_rig->connection, _rig->subscriber);
        vm.setRpcTimeout(std::chrono::milliseconds(100));
        _rig->backend.hold("slow");
        QString error;
        bool patientDone = false;
        std::optional<QVariantMap> patient{QVariantMap{}};
        vm.callRpc("slow", {}, std::nullopt, this, [&](const auto& r) {
            patient = r;
            patientDone = true;
        });
        vm.rpc(
            "slow", {}, this, [](const QVariantMap&) { QFAIL("no answer expected"); },
            [&](const QString& e) { error = e; });
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 1);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 1);
        QTRY_COMPARE(error, QString("连接失败"));
        // The handlers come off again once the strict call is over.
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 0);
        QVERIFY(!patientDone);
        _rig->backend.closeClients();
        QTRY_VERIFY(patientDone);
        QVERIFY(!patient);
    }

    void rpcRaisesTheErrorMember_data() {
        QTest::addColumn<QVariantMap>("members");
        QTest::addColumn<QString>("expected"); // empty: success
        QTest::newRow("text error") << QVariantMap{{"ok", false}, {"error", "坏了"}} << "坏了";
        QTest::newRow("object with message")
            << QVariantMap{{"error",
                            QVariantMap{{"code", -32601}, {"message", "Method not found"}}}}
            << "Method not found";
        QTest::newRow("object without message")
            << QVariantMap{{"error", QVariantMap{{"code", 5}}}} << QString(j("{'code':5}"));
        QTest::newRow("null error is no error")
            << QVariantMap{{"error", QVariant::fromValue(nullptr)}, {"ok", true}} << QString();
        QTest::newRow("ok:false without error succeeds") << QVariantMap{{"ok", false}} << QString();
    }
    void rpcRaisesTheErrorMember() {
        QFETCH(QVariantMap, members);
        QFETCH(QString, expected);
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.respond("m", members);
        bool done = false;
        QString error;
        vm.rpc(
            "m", {}, this, [&](const QVariantMap&) { done = true; },
            [&](const QString& e) {
                error = e;
                done = true;
            });
        QTRY_VERIFY(done);
        QCOMPARE(error, expected);
    }

    void tokenGoesWithTheFirstRequestOfEveryConnection() {
        const QByteArray token = QByteArray(32, 'k').toHex();
        _rig->backend.requireToken(token);
        _rig->backend.respond("m", {{"ok", true}});
        _rig->connection.configure(_rig->backend.port());
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m");
        QTRY_VERIFY(a->done && b->done);
        QVERIFY(a->result.response && b->result.response);
        _rig->backend.closeClients();
        QTRY_VERIFY(!_rig->connection.isConnected());
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(c->done);
        QVERIFY(c->result.response);

        const auto reqs = _rig->backend.requests();
        QCOMPARE(reqs.size(), 3);
        QCOMPARE(reqs[0].line,
                 j("{'jsonrpc':'2.0','id':1,'method':'m','params':{},'token':'") + token + "\"}");
        QCOMPARE(reqs[1].token, QString());
        QCOMPARE(reqs[2].client, 2);
        QCOMPARE(reqs[2].token, QString::fromLatin1(token));
        QCOMPARE(_rig->backend.rejectedClients(), 0);
    }

    void rejectedTokenFailsLikeNoBackend() {
        const QByteArray stale("a-token-from-another-run");
        _rig->backend.requireToken("the-token-of-this-run");
        _rig->backend.writeTokenFile(stale + "\n");
        _rig->backend.respond("m", {{"ok", true}});
        ChatVm vm(_rig->connection, _rig->subscriber);
        std::optional<QVariantMap> got{QVariantMap{}};
        bool done = false;
        vm.callRpc("m", {}, std::nullopt, this, [&](const auto& r) {
            got = r;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!got);
        QString error;
        vm.rpc(
            "m", {}, this, [](const QVariantMap&) { QFAIL("the backend refused us"); },
            [&](const QString& e) { error = e; });
        QTRY_COMPARE(error, QString("连接失败"));
        QCOMPARE(_rig->backend.rejectedClients(), 2);
        QVERIFY(_rig->backend.requests().isEmpty());
        QVERIFY(!uiLog().contains(stale));
    }

    void noPortOrUnreadableTokenFailsWithoutConnecting_data() {
        QTest::addColumn<bool>("withPort");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("no port file, no setting") << false << "no agent backend";
        QTest::newRow("token file unreadable") << true << "token";
    }
    void noPortOrUnreadableTokenFailsWithoutConnecting() {
        QFETCH(bool, withPort);
        QFETCH(QString, errorPart);
        _rig->backend.writeTokenFile(" \n");
        if (withPort)
            _rig->connection.configure(_rig->backend.port());
        else
            _rig->connection.configure(BridgePort::kNoPort);
        auto a = call(_rig->connection, "m");
        QTRY_VERIFY(a->done);
        QVERIFY(a->result.raised);
        QVERIFY2(a->result.error.contains(errorPart), qPrintable(a->result.error));
        QVERIFY(!a->result.response);
        QTest::qWait(50);
        QCOMPARE(_rig->backend.connectionsAccepted(), 0);
    }

    void rpcRaisesTheConnectFailure() {
        ChatVm vm(_rig->connection, _rig->subscriber);
        _rig->backend.stop();
        QString error;
        vm.rpc(
            "m", {}, this, [](const QVariantMap&) {}, [&](const QString& e) { error = e; });
        QTRY_VERIFY(!error.isEmpty());
        QVERIFY(error != "连接失败");
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
    }
};

QTEST_GUILESS_MAIN(TstRpcConnection)
#include "tst_rpc_connection.moc"
