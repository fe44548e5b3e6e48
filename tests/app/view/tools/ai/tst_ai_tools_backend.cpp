/*
 * Starts a Python model server and a Python bridge backend as child processes, waits for each to
 * write its port into a file in the temporary folder, then connects a BackendClient to the backend
 * and drives two AI tool view models through it. initTestCase must run first, because it builds
 * the environment, the processes and the client that both tests borrow through context().
 * cleanupTestCase releases the client before the connection and stops the processes last. The
 * translation test turns streaming on and records each distinct partial text, while the summary
 * test turns streaming off and summarises a three-page PDF it writes itself.
 */
#include "ai_doc_summary_tool.h"
#include "ai_translate_tool.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/settings/settings.h"
#include "platform/fake/fake_shell.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

namespace {

// Polls the file every 50 ms until it holds non-blank text or timeoutMs has passed, and returns
// the trimmed text or an empty string. A file that is missing or still empty means the server is
// not listening yet, so the loop keeps waiting. QTest::qWait keeps the event loop running between
// polls.
QString readWhenWritten(const QString& path, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(f.readAll()).trimmed();
            if (!text.isEmpty())
                return text;
        }
        QTest::qWait(50);
    }
    return {};
}

// A process that is already stopped is left alone. Otherwise it is asked to end and given 5 s,
// then killed and given 2 s more.
void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

} // namespace

// The translator (streaming) and the summary of a PDF written here, talking to the reference
// backend, which talks to the stand-in model service of the tour: what the screens show is
// what came through the whole way.
class TstAiToolsBackend : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    test::ScopedEnv _env;
    std::unique_ptr<test::OwnSettings> _settings;
    QProcess _model;
    QProcess _backend;
    StreamSubscriber _subscriber;
    std::unique_ptr<RpcConnection> _connection;
    std::unique_ptr<BackendClient> _client;
    TimerSource* _timers = TimerSource::system();
    platform::fake::FakeShell _shell;

    // Builds the context each tool screen takes from the shared client, timers and shell plus the
    // tool key and a title, leaving the last four fields default.
    ToolScreenContext context(const QString& key) {
        return ToolScreenContext{*_client, *_timers, _shell, key, QStringLiteral("工具"),
                                 {},       {},       {},     {}};
    }

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        _env.setPrivateFolders(_dir.path());
        _settings = std::make_unique<test::OwnSettings>();
        const QString python = QStringLiteral("python3");
        // The model server gets as its argument the file to write its port into, which
        // readWhenWritten then waits on.
        _model.start(python, {QStringLiteral(KS_SCRIPTS_DIR "/fake_model_server.py"),
                              _dir.filePath("model-port")});
        const QString modelPort = readWhenWritten(_dir.filePath("model-port"), 20000);
        QVERIFY2(!modelPort.isEmpty(), "the model service did not start");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every inherited KESTROVA_ variable is dropped, so settings on the machine running the
        // test cannot steer the backend; only the values inserted below reach it.
        for (const QString& key : env.keys())
            if (key.startsWith(QStringLiteral("KESTROVA_")))
                env.remove(key);
        env.insert("KESTROVA_BRIDGE_DIR", _dir.filePath("bridge"));
        env.insert("KESTROVA_BACKEND_DATA", _dir.filePath("data"));
        env.insert("KESTROVA_BRIDGE_PORT", "0");
        env.insert("KESTROVA_AI_BASE_URL", "http://127.0.0.1:" + modelPort + "/v1");
        env.insert("KESTROVA_AI_MODEL", "tour-model");
        _backend.setProcessEnvironment(env);
        // The backend's stderr goes straight to the test's stderr, so a backend failure shows up
        // in the test log.
        _backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _backend.start(python, {QStringLiteral(KS_CORE_DIR "/kestrova_bridge_server.py")});
        QVERIFY2(!readWhenWritten(_dir.filePath("bridge/tcp_port.txt"), 30000).isEmpty(),
                 "the backend did not start");
        // The same bridge folder is set for this process before the connection and client are
        // created, so both sides use the folder the backend wrote tcp_port.txt into.
        _env.set("KESTROVA_BRIDGE_DIR", _dir.filePath("bridge"));
        _connection = std::make_unique<RpcConnection>(_subscriber);
        _client = std::make_unique<BackendClient>(*_connection, _subscriber, nullptr,
                                                  _dir.filePath("app"));
    }
    // The client was built on *_connection, so it is destroyed first; the processes are stopped
    // only after nothing on this side uses them.
    void cleanupTestCase() {
        _client.reset();
        _connection.reset();
        stop(_backend);
        stop(_model);
    }

    void translationStreamsIntoTheOutput() {
        KSSettings::setAiStream(true);
        AiTranslateTool tool(context("toolAiTranslate"));
        tool.setInput("早上好！");
        QStringList seen;
        // Adds each new non-empty stream text and skips repeats, so seen ends up holding the
        // distinct stages the text passed through.
        connect(&tool, &AiToolBase::streamChanged, this, [&] {
            if (!tool.streamText().isEmpty() &&
                (seen.isEmpty() || seen.last() != tool.streamText()))
                seen << tool.streamText();
        });
        tool.run();
        QTRY_VERIFY_WITH_TIMEOUT(!tool.busy(), 60000);
        QCOMPARE(tool.error(), QString());
        const QString reply = "Good morning! The Kestrova workbench reads your documents locally.";
        QCOMPARE(tool.result(), reply);
        // The reply came in several growing parts before the answer.
        QVERIFY2(seen.size() >= 2, qPrintable(seen.join(" | ")));
        // Every stage must be a prefix of the final reply, for example "Good morning!" before the
        // full sentence.
        for (const QString& s : seen)
            QVERIFY(reply.startsWith(s));
    }

    void summaryOfAMultiPagePdf() {
        // With streaming off the summary arrives as one result rather than in parts.
        KSSettings::setAiStream(false);
        const QString file = _dir.filePath("minutes.pdf");
        {
            // The writer and painter live in this inner block, so the PDF is finished on disk
            // before the tool opens it.
            QPdfWriter pdf(file);
            QPainter painter(&pdf);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(14);
            painter.setFont(font);
            const QStringList pages{"Budget approved at the spring meeting", "Launch moves to May",
                                    "Next review one week before launch"};
            for (int i = 0; i < pages.size(); ++i) {
                // A new page is started only between strings, so three strings give exactly three
                // pages, which documentInfo must report as "3 页".
                if (i > 0)
                    pdf.newPage();
                painter.drawText(QPointF(400, 800), pages.at(i));
            }
        }
        AiDocSummaryTool tool(context("toolDocSummary"));
        tool.loadFile(file);
        // loadFile finishes asynchronously, so the test waits up to 20 s for the name to appear.
        QTRY_COMPARE_WITH_TIMEOUT(tool.documentName(), QString("minutes.pdf"), 20000);
        QVERIFY2(tool.documentInfo().contains("3 页"), qPrintable(tool.documentInfo()));
        tool.run();
        QTRY_VERIFY_WITH_TIMEOUT(!tool.busy(), 60000);
        QCOMPARE(tool.error(), QString());
        QCOMPARE(tool.result(), QString("1. 预算已在春季会议上获批。\n2. 产品发布推迟到五月。\n3. "
                                        "下次评审定在发布前一周。"));
    }
};

QTEST_MAIN(TstAiToolsBackend)
#include "tst_ai_tools_backend.moc"
