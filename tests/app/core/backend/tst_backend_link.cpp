/*
 * Runs the real reference backend as a python3 child process, with its bridge and data folders
 * inside a temporary directory, and drives the program's connection, client and chat view model
 * against it. initTestCase starts the backend and waits for its port file. It then points the
 * program's own environment at the same bridge folder and builds the RpcConnection, BackendClient
 * and ChatVm chain, each built on the one before. cleanupTestCase deletes them in reverse. The
 * test functions share that one backend and client, so the token test writes the real token back
 * before it checks its own result.
 */
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/settings/settings.h"
#include "app/viewmodel/chat_vm.h"
#include "support/own_settings.h"
#include "support/test_env.h"
#include "support/toast_recorder.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

// The backend link against the real reference backend, started from the build's core folder
// as the host would, with private bridge and data folders. The backend turns away every
// connection that does not present the token it writes beside its port file, so each call
// that succeeds here shows that the program presents it.
class TstBackendLink : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Environment changes for the program's side, as opposed to the child's environment, which is
    // built separately on a QProcessEnvironment.
    test::ScopedEnv _env;
    // Created only after LOCALAPPDATA points into the temporary folder, and reset last in
    // cleanupTestCase.
    std::unique_ptr<test::OwnSettings> _own;
    QProcess _backend;
    // Shared by the connection and the client. As a plain member it is destroyed only after
    // cleanupTestCase has deleted both.
    StreamSubscriber _subscriber;
    // Deleted in cleanupTestCase in reverse order of construction, view model first, because each
    // object is built on the one before it.
    RpcConnection* _connection = nullptr;
    BackendClient* _client = nullptr;
    ChatVm* _vm = nullptr;

    // The folder the backend writes its port files and token to. The same path is given to the
    // child and to the program.
    QString bridge() const { return _dir.filePath("bridge"); }
    // True only if the file opened and every byte was written. Truncate keeps a longer earlier
    // token from leaving a tail behind.
    bool writeToken(const QByteArray& content) {
        QFile f(bridge() + "/token");
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(content) == content.size();
    }
    // Failure message for checks that wait on the backend: at most the last 4000 bytes of its
    // standard error. Reading consumes that output, so a later failure shows only newer text.
    QString failureContext() {
        return QString::fromUtf8(_backend.readAllStandardError().right(4000));
    }

private slots:
    void initTestCase() {
        // With no python3 on the search path, the whole test case is skipped rather than failed.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // KS_BUILD_DIR is a string literal joined to the script path by literal concatenation at
        // compile time.
        const QString script = QStringLiteral(KS_BUILD_DIR "/core/kestrova_bridge_server.py");
        QVERIFY2(QFile::exists(script), qPrintable(script));

        // The child inherits the system environment, with the bridge and data folders moved into
        // the temporary directory.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTROVA_BRIDGE_DIR", bridge());
        env.insert("KESTROVA_BACKEND_DATA", _dir.filePath("data"));
        // Any free port: other backends may be running on this machine.
        env.insert("KESTROVA_BRIDGE_PORT", "0");
        // Keeps the child from writing bytecode caches beside the script in the build tree.
        env.insert("PYTHONDONTWRITEBYTECODE", "1");
        // Removing the model endpoint variables leaves the backend with no model, which
        // chatTurnWithoutAModelReportsTheBackendsError relies on.
        for (const char* name :
             {"KESTROVA_AI_BASE_URL", "KESTROVA_AI_MODEL", "KESTROVA_AI_API_KEY"})
            env.remove(name);
        _backend.setProcessEnvironment(env);
        _backend.setWorkingDirectory(_dir.path());
        _backend.start(python, {script});
        QVERIFY2(_backend.waitForStarted(5000), qPrintable(_backend.errorString()));
        // The port file appearing is the readiness signal. The wait is up to 15 seconds, and the
        // backend's stderr is shown if the file never comes.
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(bridge() + "/tcp_port.txt"); }, 15000),
                 qPrintable(failureContext()));

        // The program side reads the bridge folder from its own process environment, set here to
        // the folder the child writes to. TEMP and LOCALAPPDATA also move into the temporary
        // folder.
        _env.set("KESTROVA_BRIDGE_DIR", bridge());
        _env.set("TEMP", _dir.filePath("tmp"));
        _env.set("LOCALAPPDATA", _dir.filePath("local"));
        _own = std::make_unique<test::OwnSettings>();
        // Built only after the environment is set, so that everything these objects read from it
        // already points at the test folders.
        _connection = new RpcConnection(_subscriber);
        _client = new BackendClient(*_connection, _subscriber);
        _vm = new ChatVm(*_client);
    }

    void cleanupTestCase() {
        delete _vm;
        delete _client;
        delete _connection;
        // Terminates first and kills only if the backend has not exited within five seconds.
        if (_backend.state() != QProcess::NotRunning) {
            _backend.terminate();
            if (!_backend.waitForFinished(5000)) {
                _backend.kill();
                _backend.waitForFinished(2000);
            }
        }
        _own.reset();
    }

    void bridgeReadyThroughThePortFile() {
        QFile portFile(bridge() + "/tcp_port.txt");
        QVERIFY(portFile.open(QIODevice::ReadOnly));
        // Parsed as trimmed text to int, so "53124\n" gives 53124.
        const int port = portFile.readAll().trimmed().toInt();
        // The client resolves its port from the same file, so the two values must agree.
        QCOMPARE(_client->_getPort(), port);
        // An empty optional once done is true means the call failed, and the failure context then
        // shows the backend's stderr.
        std::optional<QVariantMap> response;
        bool done = false;
        _client->callRpc("bridge.ready", {}, std::chrono::milliseconds(10000), this,
                         [&](const auto& r) {
                             response = r;
                             done = true;
                         });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(response, qPrintable(failureContext()));
        QCOMPARE(response->value("ok").toBool(), true);
        QCOMPARE(response->value("status").toString(), QString("ready"));
        QCOMPARE(response->value("tcp_port").toInt(), port);
        // The answer's id must equal the connection's latest request id, which shows the answer
        // belongs to this call.
        QCOMPARE(response->value("id").toLongLong(), _connection->lastId());
        // The HTTP port file may appear after the TCP one, so its existence is polled.
        QTRY_VERIFY(QFile::exists(bridge() + "/http_port.txt"));
        QCOMPARE(_client->_findHttpPortFile(), bridge() + "/http_port.txt");
    }

    // rpc reports through separate success and error callbacks. error starts as a sentinel that
    // either callback replaces, so the wait ends on either outcome.
    void intentRouteThroughRpc() {
        QVariantMap response;
        QString error = "pending";
        _client->rpc(
            "intent.route", {{"text", "帮我把这段json格式化"}}, this,
            [&](const QVariantMap& r) {
                response = r;
                error.clear();
            },
            [&](const QString& e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(error != "pending", 10000);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(response.value("atom_hint").toString(), QString("json_format"));
        QVERIFY(response.value("confidence").toDouble() >= 0.7);
    }

    void sendOpensTheRecognisedTool() {
        // Goes through the view model instead of the client. The routing result appears as
        // intentMatch and as a final chat message built from the matched intent's name.
        _vm->send("帮我把这段json格式化");
        QTRY_VERIFY_WITH_TIMEOUT(_vm->intentMatch().has_value(), 10000);
        QCOMPARE(_vm->intentMatch()->atomHint, QString("json_format"));
        // The last message must be the fixed prefix followed by the intent name, which shows the
        // view model appended it after routing.
        QCOMPARE(_vm->messages().last().text, "已为您打开工具：" + _vm->intentMatch()->intent);
    }

    void connectionWithoutTheTokenIsClosed() {
        QTcpSocket raw;
        // A raw socket bypasses RpcConnection, so the request goes out with no token.
        raw.connectToHost(QHostAddress::LocalHost, quint16(_client->_getPort()));
        QVERIFY(raw.waitForConnected(5000));
        raw.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"settings.get_all\",\"params\":{}}\n");
        // The backend closes the socket itself, and the wait ends when this side sees it
        // unconnected.
        QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QAbstractSocket::UnconnectedState, 10000);
        const QByteArray answer = raw.readAll();
        // Whatever came back must hold no settings data and must carry the error code -32001.
        QVERIFY2(!answer.contains("\"settings\""), answer.constData());
        QVERIFY2(answer.contains("-32001"), answer.constData());
    }

    void aTokenTheBackendRejectsFailsLikeNoBackend() {
        QFile tokenFile(bridge() + "/token");
        QVERIFY(tokenFile.open(QIODevice::ReadOnly));
        // Kept whole, line end included, so it can be written back unchanged afterwards.
        const QByteArray real = tokenFile.readAll();
        tokenFile.close();
        QVERIFY(!real.trimmed().isEmpty());
        // A well-formed value that is not the backend's token.
        const QByteArray stale = QByteArray(64, '0') + '\n';
        QVERIFY(writeToken(stale));
        // A fresh connection reads the token anew; this one is turned away.
        RpcConnection fresh(_subscriber);
        BackendClient client(fresh, _subscriber);
        // Starts as an empty map, not nullopt, so the final check passes only if the callback
        // really delivered nullopt.
        std::optional<QVariantMap> response{QVariantMap{}};
        bool done = false;
        client.callRpc("bridge.ready", {}, std::chrono::milliseconds(10000), this,
                       [&](const auto& r) {
                           response = r;
                           done = true;
                       });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // The real token goes back before the check, so a failure here does not leave later tests
        // unable to connect.
        QVERIFY(writeToken(real));
        QVERIFY(!response);
    }

    // This backend has no speech recognition and says why, at the top level and in its
    // result: the launcher's toast carries its words.
    void safeRpcShowsTheBackendsOwnReason() {
        // Records the toasts shown while it lives. The test expects exactly one error toast: the
        // label, a colon and the backend's reason.
        test::ToastRecorder toasts;
        bool done = false;
        QString reason;
        _client->safeRpc(
            "voice.recognize", {}, "语音识别", std::chrono::milliseconds(10000), this,
            [&](const auto&) { done = true; },
            [&](const QString& r) {
                reason = r;
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(!reason.isEmpty(), qPrintable(failureContext()));
        QCOMPARE(toasts.errors(), QStringList{"语音识别：" + reason});
    }

    void chatTurnWithoutAModelReportsTheBackendsError() {
        // Earlier tests already added messages to the same view model, so the check counts from
        // this size.
        const qsizetype before = _vm->messages().size();
        _vm->send("你好，今天过得怎么样");
        // The turn is finished once two messages, the user's and the reply, have been added and
        // busy is cleared.
        QTRY_VERIFY_WITH_TIMEOUT(_vm->messages().size() == before + 2 && !_vm->busy(), 15000);
        const ChatMessage& bot = _vm->messages().last();
        // No model endpoint is configured: the backend answers ok:false with a reason.
        QCOMPARE(bot.status, MsgStatus::error);
        QVERIFY(!bot.text.isEmpty());
        // The reply must not begin with the client's connection-failure text. That shows the error
        // came from the backend's own answer, not from a failed link.
        QVERIFY2(!bot.text.startsWith("连接失败"), qPrintable(bot.text));
    }
};

// Runs on a QCoreApplication with no GUI, which still gives the event loop the QTRY waits need.
QTEST_GUILESS_MAIN(TstBackendLink)
#include "tst_backend_link.moc"
