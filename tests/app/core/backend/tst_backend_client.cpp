/*
 * Tests for BackendClient against a FakeBackend driven by a BackendRig, which init builds afresh
 * for each case. Helpers wrap the client's callbacks: callRpc returns a shared Outcome that the
 * callback fills, answerOf waits up to five seconds for one, and uiLog reads the debug log file so
 * cases can check what the client logged. Cases cover the lenient callRpc, the strict rpc with its
 * error members and strict-time handlers, notification subscription, how the port is found and
 * cached, and safeRpc's toasts. Answers come back asynchronously, so the steps wait on the event
 * loop with QTRY and qWaitFor.
 */
#include "app/core/backend/backend_client.h"
#include "app/core/backend/bridge_port.h"
#include "app/core/log/ui_debug_log.h"
#include "app/core/settings/settings.h"
#include "support/backend_rig.h"
#include "support/fake_backend.h"
#include "support/toast_recorder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <cstdio>
#include <memory>

using namespace ks;
using test::FakeBackend;

namespace {

// JSON text written with single quotes, which keeps the tests readable.
QByteArray j(const char* text) {
    // Only the quote marks are swapped, so j("{'code':5}") gives {"code":5}; text containing an
    // apostrophe cannot be written this way.
    return QByteArray(text).replace('\'', '"');
}

// What one call through the client ended with.
struct Outcome {
    // done shows that the callback ran at all. response stays empty when it ran with nothing,
    // which is how a failed or timed-out call is told apart from one still pending.
    bool done = false;
    std::optional<QVariantMap> response;
};

// Records the notifications of one method.
class Recorder : public QObject {
public:
    QList<QVariantMap> seen;
    void onNotify(const QVariantMap& params) { seen << params; }
};

QString fromOf(const std::optional<QVariantMap>& answer) {
    // "(nothing)" keeps a missing answer readable when a QCOMPARE against "first" or "other"
    // fails.
    return answer ? answer->value("from").toString() : QString("(nothing)");
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    // Truncate makes a shorter port fully replace a longer one. The result is true only when every
    // byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace

class TstBackendClient : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;

    BackendClient& client() { return _rig->client; }
    bool waitForRequests(FakeBackend& backend, int count) {
        // False after 5000 ms. Used to be sure a held call has reached the backend before the port
        // is moved.
        return QTest::qWaitFor([&] { return backend.requests().size() >= count; }, 5000);
    }
    QByteArray uiLog() const {
        QFile f(UiDebugLog::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::shared_ptr<Outcome> callRpc(const QString& method,
                                     BackendClient::Timeout timeout = std::nullopt) {
        // Shared and captured by value, so the outcome outlives this helper for as long as the
        // callback may still fire; the test object is the callback's context.
        auto out = std::make_shared<Outcome>();
        client().callRpc(method, {}, timeout, this, [out](const std::optional<QVariantMap>& r) {
            out->response = r;
            out->done = true;
        });
        return out;
    }
    // The answer of one callRpc, or nothing.
    std::optional<QVariantMap> answerOf(const QString& method) {
        auto out = callRpc(method);
        if (!QTest::qWaitFor([&] { return out->done; }, 5000))
            return QVariantMap{{"test", "no outcome"}};
        return out->response;
    }

private slots:
    void init() {
        _rig = std::make_unique<test::BackendRig>();
        QVERIFY(_rig->start());
    }
    void cleanup() { _rig.reset(); }

    // ---- callRpc ------------------------------------------------------------------------

    void callRpcLogsAndNeverRaises() {
        _rig->backend.respond("m.ok", {{"ok", true}});
        const std::optional<QVariantMap> got = answerOf("m.ok");
        QVERIFY(got);
        QCOMPARE(got->value("ok").toBool(), true);
        QVERIFY(uiLog().contains(
            QString("[callRpc] m.ok port=%1 result={").arg(_rig->backend.port()).toUtf8()));
        QVERIFY(uiLog().contains(j("'ok':true")));

        // Nothing listens any more: the failure becomes an EXCEPTION line and no response.
        const quint16 port = _rig->backend.port();
        _rig->backend.stop();
        // The port file is rewritten with the same, now closed, port, so the next call goes there
        // and fails.
        _rig->backend.writeTcpPortFile(QByteArray::number(port));
        QTRY_VERIFY(!_rig->connection.isConnected());
        QVERIFY(!answerOf("m.dead"));
        QVERIFY(uiLog().contains("[callRpc] m.dead EXCEPTION: "));
    }

    void callRpcLogsNullWhenTheCallYieldsNothing() {
        _rig->backend.hold("m");
        // A 30 ms timeout on a held method: the callback runs with no response, and the log shows
        // result=null.
        auto out = callRpc("m", std::chrono::milliseconds(30));
        QTRY_VERIFY(out->done);
        QVERIFY(!out->response);
        QVERIFY(uiLog().contains(
            QString("[callRpc] m port=%1 result=null").arg(_rig->backend.port()).toUtf8()));
    }

    void resultIsDroppedWhenTheContextIsGone() {
        _rig->backend.respond("m", {{"ok", true}}, 20);
        auto* screen = new QObject;
        bool called = false;
        client().callRpc("m", {}, std::nullopt, screen, [&](const auto&) { called = true; });
        // The context is deleted while the call is still out, so the callback must not run.
        // answerOf's second call to "m" gives the first answer time to arrive, and the log then
        // counts both calls.
        delete screen;
        QVERIFY(answerOf("m"));
        QVERIFY(!called);
        // The call itself still went into the log.
        QCOMPARE(uiLog().count("[callRpc] m port="), 2);
    }

    // ---- rpc ----------------------------------------------------------------------------

    void rpcFailsOnTimeoutWhileCallRpcKeepsWaiting() {
        Recorder rec;
        client().onDuringStrictCalls("thinking.thinking_step", &rec, &Recorder::onNotify);
        client().onDuringStrictCalls("command.confirm_request", &rec, &Recorder::onNotify);
        // rpc gives up after 100 ms with the fixed failure text. callRpc, given no timeout, keeps
        // waiting on the same held method.
        client().setRpcTimeout(std::chrono::milliseconds(100));
        _rig->backend.hold("slow");
        QString error;
        auto patient = callRpc("slow");
        client().rpc(
            "slow", {}, this, [](const QVariantMap&) { QFAIL("no answer expected"); },
            [&](const QString& e) { error = e; });
        // While the strict call is pending, each handler registered with onDuringStrictCalls is
        // attached to the subscriber exactly once.
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 1);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 1);
        QTRY_COMPARE(error, QString("连接失败"));
        // The handlers come off again once the strict call is over.
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
        QCOMPARE(_rig->subscriber.handlerCount("command.confirm_request"), 0);
        QVERIFY(!patient->done);
        // Only closing the connection ends the patient call: done becomes true with no response.
        _rig->backend.closeClients();
        QTRY_VERIFY(patient->done);
        QVERIFY(!patient->response);
    }

    void rpcRaisesTheErrorMember_data() {
        QTest::addColumn<QVariantMap>("members");
        QTest::addColumn<QString>("expected"); // empty: success
        // Rows: a text error is used as it is, an object gives its message or else its compact
        // JSON, and a null error or a bare ok:false counts as success.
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
        _rig->backend.respond("m", members);
        bool done = false;
        QString error;
        client().rpc(
            "m", {}, this, [&](const QVariantMap&) { done = true; },
            [&](const QString& e) {
                error = e;
                done = true;
            });
        QTRY_VERIFY(done);
        QCOMPARE(error, expected);
    }

    void rpcRaisesTheConnectFailure() {
        Recorder rec;
        client().onDuringStrictCalls("thinking.thinking_step", &rec, &Recorder::onNotify);
        _rig->backend.stop();
        QString error;
        client().rpc(
            "m", {}, this, [](const QVariantMap&) {}, [&](const QString& e) { error = e; });
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 1);
        QTRY_VERIFY(!error.isEmpty());
        // With nothing listening, the error is the connection failure itself, not the fixed text
        // that a timeout or a refusal gives.
        QVERIFY(error != "连接失败");
        QCOMPARE(_rig->subscriber.handlerCount("thinking.thinking_step"), 0);
    }

    void rejectedTokenFailsLikeNoBackend() {
        const QByteArray stale("a-token-from-another-run");
        _rig->backend.requireToken("the-token-of-this-run");
        // The token file holds a stale token the backend will refuse.
        _rig->backend.writeTokenFile(stale + "\n");
        _rig->backend.respond("m", {{"ok", true}});
        QVERIFY(!answerOf("m"));
        QString error;
        client().rpc(
            "m", {}, this, [](const QVariantMap&) { QFAIL("the backend refused us"); },
            [&](const QString& e) { error = e; });
        QTRY_COMPARE(error, QString("连接失败"));
        // Both the callRpc and the rpc were refused before any request was read: two rejected
        // clients and no requests. The rpc reports the same fixed text as a timeout, and the stale
        // token never reaches the log.
        QCOMPARE(_rig->backend.rejectedClients(), 2);
        QVERIFY(_rig->backend.requests().isEmpty());
        QVERIFY(!uiLog().contains(stale));
    }

    // ---- notifications ------------------------------------------------------------------

    void notificationHandlersComeAndGo() {
        Recorder rec;
        client().on("x.event", &rec, &Recorder::onNotify);
        _rig->backend.respond("m", {{"ok", true}});
        QVERIFY(answerOf("m"));
        _rig->backend.notify("x.event", QVariantMap{{"n", 1}});
        QTRY_COMPARE(rec.seen.size(), 1);
        client().off("x.event", &rec, &Recorder::onNotify);
        _rig->backend.notify("x.event", QVariantMap{{"n", 2}});
        // This round trip on the same connection gives the notification sent after off time to
        // arrive before the count is checked.
        QVERIFY(answerOf("m"));
        QCOMPARE(rec.seen.size(), 1);
        QCOMPARE(rec.seen[0].value("n").toInt(), 1);
    }

    // ---- the port -----------------------------------------------------------------------

    void thePortFilesAreNotReadForEveryCall() {
        _rig->backend.respond("m", {{"ok", true}});
        for (int i = 0; i < 5; ++i)
            QVERIFY(answerOf("m"));
        // Five calls, one search: the port found by the first call is cached.
        QCOMPARE(client().portSearches(), 1);
        QCOMPARE(_rig->connection.port(), int(_rig->backend.port()));
    }

    // However the backend's new port becomes known, the next call goes there; a call that
    // waited on the old port yields nothing.
    void theNextCallGoesToTheNewPort_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("port file rewritten in place") << "rewrite";
        QTest::newRow("port file replaced by a rename") << "rename";
        QTest::newRow("KESTROVA_BRIDGE_DIR names another folder") << "env";
        QTest::newRow("a bridge folder that did not exist appears") << "appear";
        QTest::newRow("the working folder becomes one with a bridge folder") << "cwd";
    }
    void theNextCallGoesToTheNewPort() {
        QFETCH(QString, how);
        FakeBackend other;
        QVERIFY(other.start());
        other.respond("m", {{"from", "other"}});
        _rig->backend.respond("m", {{"from", "first"}});
        // This folder does not exist yet; "appear" creates it later, and it is the environment
        // folder for both "appear" and "cwd".
        const QString late = _rig->dir.filePath("late/bridge");
        const auto restoreCwd = qScopeGuard([cwd = QDir::currentPath()] { QDir::setCurrent(cwd); });
        if (how == "appear" || how == "cwd") {
            // No port file anywhere yet: the setting names the first backend.
            _rig->env.set("KESTROVA_BRIDGE_DIR", late);
            // With no port file found, the port comes from the setting, which names the first
            // backend.
            KSSettings::setBridgeHttpPort(_rig->backend.port());
        }
        QCOMPARE(fromOf(answerOf("m")), QString("first"));
        _rig->backend.hold("m");
        auto waiting = callRpc("m");
        // Two requests means the held call was sent before the port moves, so it is the one that
        // gets cut off.
        QVERIFY(waitForRequests(_rig->backend, 2));
        const int searches = client().portSearches();

        const QByteArray newPort = QByteArray::number(other.port());
        if (how == "rewrite") {
            _rig->backend.writeTcpPortFile(newPort);
        } else if (how == "rename") {
            const QString next = _rig->backend.bridgeDir() + "/tcp_port.txt.next";
            QVERIFY(writeFile(next, newPort));
            // rename puts a different file in place of the old one, unlike "rewrite", which writes
            // into the existing file.
            QVERIFY(std::rename(QFile::encodeName(next).constData(),
                                QFile::encodeName(_rig->backend.bridgeDir() + "/tcp_port.txt")
                                    .constData()) == 0);
        } else if (how == "env") {
            _rig->env.set("KESTROVA_BRIDGE_DIR", other.bridgeDir());
        } else if (how == "cwd") {
            const QString work = _rig->dir.filePath("work");
            QVERIFY(QDir().mkpath(work + "/bridge"));
            QVERIFY(writeFile(work + "/bridge/tcp_port.txt", newPort));
            QVERIFY(QDir::setCurrent(work));
        } else {
            QVERIFY(QDir().mkpath(late));
            QVERIFY(writeFile(late + "/tcp_port.txt", newPort));
        }
        // The change is heard from the event loop (an environment or working folder change at
        // once).
        QTRY_COMPARE(client()._getPort(), int(other.port()));
        QCOMPARE(fromOf(answerOf("m")), QString("other"));
        QTRY_VERIFY(waiting->done);
        // The held call on the old port ends with nothing when the connection moves.
        QVERIFY(!waiting->response);
        QCOMPARE(_rig->connection.port(), int(other.port()));
        QVERIFY(client().portSearches() > searches);
        // The call that was cut off counts as a failure and costs one more search; after
        // that the answer is remembered again.
        QCOMPARE(fromOf(answerOf("m")), QString("other"));
        const int after = client().portSearches();
        QCOMPARE(fromOf(answerOf("m")), QString("other"));
        QCOMPARE(fromOf(answerOf("m")), QString("other"));
        QCOMPARE(client().portSearches(), after);
    }

    // Nothing about the port file changed, yet the backend is gone: the failed call makes
    // the next one search again, and that one finds the backend where it came back.
    void aFailedCallSearchesAgain() {
        // Trace: the first call searches (1). After the stop, the next call uses the cached port
        // and fails (still 1), and the one after searches again (2) and fails. Once the backend is
        // back, the following call searches (3) and succeeds, and the answer is then cached.
        _rig->backend.respond("m", {{"ok", true}});
        QVERIFY(answerOf("m"));
        QCOMPARE(client().portSearches(), 1);
        _rig->backend.stop();
        QTRY_VERIFY(!_rig->connection.isConnected());
        QVERIFY(!answerOf("m"));
        QCOMPARE(client().portSearches(), 1);
        QVERIFY(!answerOf("m"));
        QCOMPARE(client().portSearches(), 2);
        // Back on the same port.
        QVERIFY(_rig->backend.start(_rig->connection.port()));
        QVERIFY(answerOf("m"));
        QCOMPARE(client().portSearches(), 3);
        QVERIFY(answerOf("m"));
        QCOMPARE(client().portSearches(), 3);
    }

    void theSameAnswersAsASearchForEveryCall_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("fromFile");
        // Rows: surrounding whitespace is trimmed. A file with 0, letters or 70000 is skipped with
        // a warning and the setting is used, and a setting out of range such as 70000 gives
        // kNoPort.
        QTest::newRow("a port") << QByteArray(" 2345\n") << 0 << 2345 << true;
        QTest::newRow("zero, setting used") << QByteArray("0") << 3456 << 3456 << false;
        QTest::newRow("letters, no setting")
            << QByteArray("abc") << 0 << BridgePort::kNoPort << false;
        QTest::newRow("above 65535, setting out of range")
            << QByteArray("70000") << 70000 << BridgePort::kNoPort << false;
    }
    void theSameAnswersAsASearchForEveryCall() {
        QFETCH(QByteArray, content);
        QFETCH(int, setting);
        QFETCH(int, expected);
        QFETCH(bool, fromFile);
        // The walk upwards starts in a private folder, so nothing of this machine answers.
        BackendClient isolated(_rig->connection, _rig->subscriber, nullptr,
                               _rig->dir.filePath("app/bin"));
        QVERIFY(QDir().mkpath(_rig->dir.filePath("app/bin")));
        _rig->env.set("KESTROVA_BRIDGE_DIR", _rig->dir.filePath("bridge"));
        QVERIFY(QDir().mkpath(_rig->dir.filePath("bridge")));
        QVERIFY(writeFile(_rig->dir.filePath("bridge/tcp_port.txt"), content));
        KSSettings::setBridgeHttpPort(setting);
        if (!fromFile)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skipping port file"));
        QCOMPARE(isolated._getPort(), expected);
        QCOMPARE(isolated._getPort(), expected);
        // Two _getPort calls, one search: the result is cached.
        QCOMPARE(isolated.portSearches(), 1);
        // The setting is read afresh each time.
        KSSettings::setBridgeHttpPort(4567);
        // A port taken from the file stays. Otherwise the new in-range 4567 replaces the earlier
        // 3456 or kNoPort, with no new search counted.
        QCOMPARE(isolated._getPort(), fromFile ? expected : 4567);
    }

    // ---- safeRpc ------------------------------------------------------------------------

    void safeRpcToastsTheBackendsReason_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toast"); // empty: the answer goes to the caller
        // Builds a nested result map, leaving out ok or error when given an invalid QVariant.
        const auto result = [](const QVariant& ok, const QVariant& error) {
            QVariantMap r;
            if (ok.isValid())
                r["ok"] = ok;
            if (error.isValid())
                r["error"] = error;
            return r;
        };
        // The toast is the title, a full-width colon and the reason; an empty title uses the
        // method name. A nested result's error wins over the top-level one, and an empty nested
        // error falls back to the top-level one.
        QTest::newRow("error object")
            << QVariantMap{{"error", QVariantMap{{"message", "boom"}}}} << "标题"
            << "标题：boom";
        QTest::newRow("error text, no title: the method")
            << QVariantMap{{"ok", false}, {"error", "坏了"}} << ""
            << "x.call：坏了";
        QTest::newRow("error object without message")
            << QVariantMap{{"error", QVariantMap{{"code", 5}}}} << "标题"
            << QString("标题：") + j("{'code':5}");
        QTest::newRow("only the result says so")
            << QVariantMap{{"result", result(false, "没有麦克风")}} << "语音识别"
            << "语音识别：没有麦克风";
        QTest::newRow("both say so, the result more exactly")
            << QVariantMap{{"ok", false},
                           {"error", QVariantMap{{"code", -32000}, {"message", "Server error"}}},
                           {"result", result(false, "文件不存在：a.txt")}}
            << "运行"
            << "运行：文件不存在：a.txt";
        QTest::newRow("both say the same")
            << QVariantMap{{"ok", false}, {"error", "不支持"}, {"result", result(false, "不支持")}}
            << "语音识别"
            << "语音识别：不支持";
        QTest::newRow("nested error object")
            << QVariantMap{{"result", result(QVariant(), QVariantMap{{"message", "m"}})}} << "t"
            << "t：m";
        QTest::newRow("nested error empty, top-level error")
            << QVariantMap{{"error", "外层"}, {"result", result(false, "")}} << "t"
            << "t：外层";
        // Null errors, a nested ok:true, a nested ok:false without an error, and a result that is
        // not a map all pass the answer to the caller with no toast.
        QTest::newRow("null error is no error")
            << QVariantMap{{"result", QVariantMap{{"n", 1}}},
                           {"error", QVariant::fromValue(nullptr)}}
            << "标题"
            << "";
        QTest::newRow("nested ok with a null error")
            << QVariantMap{{"result", result(true, QVariant::fromValue(nullptr))}} << "t"
            << "";
        QTest::newRow("nested ok with an error text")
            << QVariantMap{{"result", result(true, "warning only")}} << "t"
            << "";
        QTest::newRow("nested ok:false without error: the caller decides")
            << QVariantMap{{"result", result(false, QVariant())}} << "t"
            << "";
        QTest::newRow("result not a map") << QVariantMap{{"result", "ok:false"}} << "t"
                                          << "";
    }
    void safeRpcToastsTheBackendsReason() {
        QFETCH(QVariantMap, answer);
        QFETCH(QString, title);
        QFETCH(QString, toast);
        test::ToastRecorder toasts;
        _rig->backend.respond("x.call", answer);
        // Each row runs twice. Without a Fail callback, a failure reaches the answer callback as
        // nothing. With one, the reason goes to Fail and the answer callback is not called. Both
        // runs toast, hence two toasts at the end.
        for (const bool withFailed : {false, true}) {
            // The "unset" value starts out true, so a test can check the answer callback was never
            // called.
            std::optional<QVariantMap> got{QVariantMap{{"unset", true}}};
            QString reason;
            bool done = false;
            BackendClient::Fail failed;
            if (withFailed)
                failed = [&](const QString& r) {
                    reason = r;
                    done = true;
                };
            client().safeRpc(
                "x.call", {}, title, std::nullopt, this,
                [&](const std::optional<QVariantMap>& r) {
                    got = r;
                    done = true;
                },
                failed);
            QTRY_VERIFY(done);
            const QString log = QString::fromUtf8(uiLog());
            QVERIFY(log.contains("[voice] rpc=available"));
            QVERIFY(log.contains("[voice] rpc raw resp={"));
            if (toast.isEmpty()) {
                // The whole envelope, with its id, is handed through, not just the result.
                QVERIFY(got && got->value("id").isValid());
                QCOMPARE(got->value("result"), answer.value("result"));
                QVERIFY(!log.contains("envelope error"));
                QVERIFY(toasts.errors().isEmpty());
                continue;
            }
            // The reason is the text after the first full-width colon, so "运行：文件不存在：a.txt" yields
            // "文件不存在：a.txt".
            const QString expectedReason = toast.mid(toast.indexOf("：") + 1);
            QCOMPARE(toasts.errors().last(), toast);
            QVERIFY(log.contains("[voice] envelope error: " + expectedReason));
            if (withFailed) {
                QCOMPARE(reason, expectedReason);
                QVERIFY(got && got->value("unset").toBool());
            } else {
                QVERIFY(!got);
            }
        }
        QCOMPARE(toasts.errors().size(), toast.isEmpty() ? 0 : 2);
    }

    // No answer at all is no backend failure: nothing is shown, the caller gets nothing.
    void safeRpcWithoutABackendShowsNothing() {
        test::ToastRecorder toasts;
        _rig->backend.stop();
        bool done = false;
        // got starts as an empty map, distinct from nullopt, so the check shows the callback
        // really passed nothing.
        std::optional<QVariantMap> got{QVariantMap{}};
        client().safeRpc("x.call", {}, "标题", std::nullopt, this,
                         [&](const std::optional<QVariantMap>& r) {
                             got = r;
                             done = true;
                         });
        QTRY_VERIFY(done);
        QVERIFY(!got);
        QVERIFY(toasts.errors().isEmpty());
        // The missing answer is still logged, as null.
        QVERIFY(uiLog().contains("[voice] rpc raw resp=null"));
    }
};

QTEST_GUILESS_MAIN(TstBackendClient)
#include "tst_backend_client.moc"
