/*
 * Tests RpcConnection against an in-process FakeBackend, set up in a fresh BackendRig for each
 * test function. Each request goes out as one JSON line with its members in the order jsonrpc, id,
 * method, params, and a token only on a connection's first request. Answers come back as lines
 * matched to waiting calls by id. The call helper stores each RpcCallResult in a shared Outcome
 * that tests poll with QTRY. The cases cover lines that are split, reordered, malformed or too
 * long, notifications passed to the StreamSubscriber, and waiting calls ending on timeout, close,
 * reset, port change or failed connect, with ids counting on across reconnects.
 */
#include "app/core/backend/bridge_port.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/settings/settings.h"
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
    // Swaps every single quote for a double quote, so text containing a real single quote cannot
    // be written this way.
    return QByteArray(text).replace('\'', '"');
}

struct Outcome {
    bool done = false;
    RpcCallResult result;
};

// The Outcome is shared with the callback so it outlives this function. nullptr is passed as the
// context object.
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
    // Every params map delivered, in order of arrival.
    QList<QVariantMap> seen;
    void onNotify(const QVariantMap& params) { seen << params; }
};

} // namespace

class TstRpcConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;

    // Waits until the backend has seen `count` requests in all.
    bool waitForRequests(int count) {
        // The backend keeps requests from all its connections in one list, so this counts across
        // reconnects.
        return QTest::qWaitFor([&] { return _rig->backend.requests().size() >= count; }, 5000);
    }

private slots:
    // A fresh backend and connection for each test function, so ids start at 1 in each.
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
    }
    void cleanup() { _rig.reset(); }

    void requestLineHasMembersInProtocolOrder() {
        // The connection does nothing until configure gives it a port.
        _rig->connection.configure(_rig->backend.port());
        // m.two has no response set, so the fake backend answers it with a method-not-found error.
        _rig->backend.respond("m.one", {{"ok", true}});
        auto a = call(_rig->connection, "m.one");
        auto b = call(_rig->connection, "m.two", {{"text", "青梭 \"x\""}});
        QTRY_VERIFY(a->done && b->done);
        // Member order and compact output are compared byte for byte. params is {} when no params
        // are given.
        QCOMPARE(_rig->backend.requests().at(0).line,
                 j("{'jsonrpc':'2.0','id':1,'method':'m.one','params':{}}"));
        // Non-ASCII text goes out as raw UTF-8, and quotes inside strings are escaped with
        // backslashes.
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
        // Closing from the backend's side leaves the connection disconnected, and the next call
        // opens a second connection.
        _rig->backend.closeClients();
        QTRY_VERIFY(!_rig->connection.isConnected());
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(c->done);
        QVERIFY(c->result.response);
        QCOMPARE(_rig->backend.connectionsAccepted(), 2);
        QList<int> ids;
        for (const auto& r : _rig->backend.requests())
            ids << r.id.toInt();
        // Ids run 1, 2, 3: reconnecting does not reset the counter.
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
        // Both answers arrive in one write and in reverse order. Each must still reach the call
        // with its id.
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[1].id, {{"who", "second"}}) +
                              _rig->backend.responseLine(reqs[0].id, {{"who", "first"}}));
        QTRY_VERIFY(a->done && b->done);
        QCOMPARE(a->result.response->value("who").toString(), QString("first"));
        QCOMPARE(b->result.response->value("who").toString(), QString("second"));
    }

    void responseSplitOverChunksAndCrLf_data() {
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QByteArray>("eol");
        // Three-byte pieces split the UTF-8 of the Chinese text mid-character, so bytes must be
        // held until a full line is there.
        QTest::newRow("three-byte pieces cut through characters") << 3 << QByteArray("\n");
        // Lines ending in CR LF must still parse, delivered one byte at a time or in one piece.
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
        // Made after the first connection is up, so it counts only later connections. A count of
        // one means exactly one reconnect.
        QSignalSpy connected(&_rig->backend, &FakeBackend::clientConnected);
        // One-MiB pieces with no line end, sent until more than kMaxLineBytes have gone out.
        const QByteArray piece(1024 * 1024, 'x');
        // The connection logs a warning when it drops the line. ignoreMessage marks that warning
        // as expected, and the test fails if it is never logged.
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
        // Id 999 matches no call and has no method, so it is dropped. Id 998 matches none either
        // but carries a method, so it is delivered as a notification.
        _rig->backend.sendRaw(
            j("{'jsonrpc':'2.0','id':999,'ok':true}\n"
              "{'jsonrpc':'2.0','id':998,'method':'x.event','params':{'n':1}}\n"));
        QTRY_COMPARE(rec.seen.size(), 1);
        QCOMPARE(rec.seen[0].value("n").toInt(), 1);
        // Neither line touches the waiting call, which stays pending until its real answer comes.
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
        // Params that are a list, null or a string are not delivered. Neither are top-level
        // arrays, bare numbers, or empty and blank lines.
        _rig->backend.notify("x.event", QVariantList{1, 2});
        _rig->backend.notify("x.event", QVariant());
        _rig->backend.notify("x.event", QString("text"));
        _rig->backend.sendRaw("[1,2]\n42\n\n   \n");
        _rig->backend.notify("x.event", QVariantMap{{"last", true}});
        // Only the final notification, whose params are an object, arrives. Once it does, every
        // line before it has been handled.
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
        // The malformed line is skipped without breaking the connection, and the reply after it
        // still completes the call.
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

    // The answer's text, which the logs show, is the line as it arrived when that is valid
    // UTF-8, and the decoded form (replacement characters) when it is not.
    void answerTextIsTheLineOrItsDecodedForm_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("ascii") << QByteArray("ab") << QByteArray("ab");
        QTest::newRow("chinese") << QByteArray("青梭") << QByteArray("青梭");
        // 0xff is not valid UTF-8. It shows as the three bytes EF BF BD, the replacement
        // character.
        QTest::newRow("invalid byte") << QByteArray("a\xff"
                                                    "b")
                                      << QByteArray("a\xef\xbf\xbd"
                                                    "b");
    }
    void answerTextIsTheLineOrItsDecodedForm() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, shown);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        QVERIFY(waitForRequests(1));
        const QByteArray id = QByteArray::number(_rig->backend.requests()[0].id.toInt());
        // The blanks before the newline are sent but do not appear in result.text, so the line is
        // trimmed before it is stored.
        _rig->backend.sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"t\":\"" + value +
                              "\"}  \n");
        QTRY_VERIFY(a->done);
        QVERIFY(a->result.response);
        QCOMPARE(a->result.text, "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"t\":\"" + shown + "\"}");
        QCOMPARE(a->result.response->value("t").toString().toUtf8(), shown);
    }

    void portChangeResetsWaitingCallsAndReconnects() {
        FakeBackend other;
        QVERIFY(other.start());
        other.respond("m", {{"from", "other"}});
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.hold("m");
        auto a = call(_rig->connection, "m");
        // The 60-second timeout on b shows that a reset ends calls while their own timer is still
        // running.
        auto b = call(_rig->connection, "m", {}, std::chrono::milliseconds(60000));
        QVERIFY(waitForRequests(2));
        _rig->connection.configure(_rig->backend.port()); // same port: nothing happens
        QVERIFY(_rig->connection.isConnected());
        // A different port drops the connection and fails both waiting calls with connection
        // reset, before the next call connects to the other backend.
        _rig->connection.configure(other.port());
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(a->done && b->done && c->done);
        QCOMPARE(a->result.error, QString("connection reset"));
        QCOMPARE(b->result.error, QString("connection reset"));
        QVERIFY(!a->result.response && !a->result.raised);
        QCOMPARE(c->result.response->value("from").toString(), QString("other"));
        // The first request to the other backend gets id 3, counting on after a and b.
        QCOMPARE(other.requests().at(0).id.toInt(), 3);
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
        // The last answer has no line end. On close it still completes c, because it matches a
        // waiting request.
        _rig->backend.sendRaw(_rig->backend.responseLine(reqs[2].id, {{"n", 3}}).trimmed());
        _rig->backend.closeClients();
        QTRY_VERIFY(a->done && b->done && c->done);
        QCOMPARE(a->result.response->value("n").toInt(), 1);
        QCOMPARE(c->result.response->value("n").toInt(), 3);
        QVERIFY(!b->result.response);
        QCOMPARE(b->result.error, QString("connection closed"));
        // The complete notification line sent before the close was dispatched once.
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
        // A notification with no line end is dropped on close, unlike a request's answer.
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
        // An abort may surface as either a close or a reset, so either error text is accepted.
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
        // A 50 ms timeout; the patient call has none.
        auto a = call(_rig->connection, "slow", {}, std::chrono::milliseconds(50));
        auto patient = call(_rig->connection, "slow");
        QTRY_VERIFY(a->done);
        // The timeout error text names the method.
        QCOMPARE(a->result.error, QString("RPC slow timeout"));
        // The timed-out call leaves the pending set, so only the patient call remains.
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
        // Listens on a free port and then closes it, which gives a port where the connect should
        // be refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        _rig->connection.configure(deadPort);
        auto a = call(_rig->connection, "m");
        auto b = call(_rig->connection, "m"); // waits for the same attempt
        QTRY_VERIFY(a->done && b->done);
        // raised is set for these connect failures, and not for the close and reset cases above.
        QVERIFY(a->result.raised && b->result.raised);
        QVERIFY(!a->result.error.isEmpty());
        // Nothing was sent, so no id was used: lastId stays 0, and the first request that goes out
        // later is id 1.
        QCOMPARE(_rig->connection.lastId(), 0);
        _rig->connection.configure(_rig->backend.port());
        _rig->backend.respond("m", {{"ok", true}});
        auto c = call(_rig->connection, "m");
        QTRY_VERIFY(c->done);
        QCOMPARE(_rig->backend.requests().at(0).id.toInt(), 1);
    }

    void tokenGoesWithTheFirstRequestOfEveryConnection() {
        // 32 bytes as hex give a 64-character token.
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
        // The token is the last member of the first request line on a connection.
        QCOMPARE(reqs[0].line,
                 j("{'jsonrpc':'2.0','id':1,'method':'m','params':{},'token':'") + token + "\"}");
        // The second request on the same connection carries no token.
        QCOMPARE(reqs[1].token, QString());
        QCOMPARE(reqs[2].client, 2);
        // The new connection's first request carries the token again.
        QCOMPARE(reqs[2].token, QString::fromLatin1(token));
        QCOMPARE(_rig->backend.rejectedClients(), 0);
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
        // Both rows write a token file holding only blanks. Only the row with a port gets far
        // enough to read it and fail on the token.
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
        // A short wait gives any late connection attempt time to reach the backend before the
        // check that none was accepted.
        QTest::qWait(50);
        QCOMPARE(_rig->backend.connectionsAccepted(), 0);
    }
};

QTEST_GUILESS_MAIN(TstRpcConnection)
#include "tst_rpc_connection.moc"
