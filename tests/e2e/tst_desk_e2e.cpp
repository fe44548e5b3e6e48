// The whole program on a real X server with a window manager, the way a user meets it: the
// reference agent backend started by the program itself, keys typed with xdotool, files opened
// through the desktop's opener and the capsule drawn by its own process. A small loopback
// model service stands in for the language model so chat turns finish.
#include "support/fake_http_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// Answers OpenAI-style chat completions on 127.0.0.1: the launcher's intent question at once
// with "无匹配", a chat turn after a pause long enough to see the progress pill.
class FakeModelService {
public:
    static constexpr int kChatDelayMs = 2500;
    static constexpr const char* kReply = "会议纪要已整理好";

    bool listen() {
        _http.respondWith([this](const ks::test::FakeHttpServer::Request& r) {
            const QJsonArray messages = QJsonDocument::fromJson(r.body)["messages"].toArray();
            const QString system =
                messages.isEmpty() ? QString() : messages.first()["content"].toString();
            const bool intent = system.contains(QStringLiteral("意图路由器"));
            QString user;
            for (const QJsonValue& v : messages)
                if (v["role"].toString() == QLatin1String("user"))
                    user = v["content"].toString();
            if (!intent)
                chatTurns << user;
            const QString content = intent ? QStringLiteral("无匹配") : QString::fromUtf8(kReply);
            const QJsonObject reply{
                {"model", "fake"},
                {"choices",
                 QJsonArray{QJsonObject{
                     {"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}}}};
            return ks::test::FakeHttpServer::Answer{
                200, QJsonDocument(reply).toJson(QJsonDocument::Compact),
                intent ? 0 : kChatDelayMs};
        });
        return _http.listen();
    }
    QString baseUrl() const { return _http.base() + QStringLiteral("/v1"); }
    // The user messages of chat turns (not intent questions) seen so far.
    QStringList chatTurns;

private:
    ks::test::FakeHttpServer _http;
};

bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(from).relativeFilePath(path);
        // Port files and byte-code of other runs stay behind.
        if (rel.startsWith(QLatin1String("bridge")) || rel.contains(QLatin1String("__pycache__")))
            continue;
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(to + '/' + rel))
                return false;
        } else if (!QFile::copy(path, to + '/' + rel)) {
            return false;
        }
    }
    return true;
}

// Pixels in `area` close to `colour`.
int countNear(const QImage& img, const QRect& area, QColor colour, int tolerance = 40) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance)
                ++n;
        }
    return n;
}

} // namespace

class TstDeskE2e : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    QString _shots;
    QProcess _wm;
    QProcess _desk;
    FakeModelService _model;
    QString _report;

    // The backend's sound source for voice input, when espeak-ng and PocketSphinx are here.
    bool _canSpeak = false;

    QString path(const QString& rel) const { return _tmp.filePath(rel); }
    // Writes the backend's sound source: `text` spoken `times` times, or silence for "-".
    bool speak(const QString& text, int times = 1) {
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral(KS_SPOKEN_WAV_SCRIPT), path("voice.wav"),
                                            text, QString::number(times)});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    // The capsule commands the host passed on since `from`, as its log shows them.
    QByteArray capsuleSent(qsizetype from) const { return hostLog().mid(from); }
    // The first whole line of `text` that holds `needle`, or nothing.
    static QByteArray lineWith(const QByteArray& text, const QByteArray& needle) {
        const qsizetype at = text.indexOf(needle);
        if (at < 0)
            return {};
        const qsizetype start = text.lastIndexOf('\n', at) + 1;
        const qsizetype end = text.indexOf('\n', at);
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    // Presses the launcher's microphone (left of the apps button at the bar's right end).
    void pressMicrophone() {
        const qsizetype from = uiLog().size();
        QVERIFY(xdotool({"mousemove", "1242", "286", "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(uiLog().indexOf("[voice] AI BUTTON PRESSED", from) >= 0, 10000);
    }
    QByteArray readAll(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray hostLog() const { return readAll(path("tmp/ks_debug.log")); }
    QByteArray uiLog() const { return readAll(path("tmp/ks_ui_debug.log")); }

    bool xdotool(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    QImage shot(const QString& name) {
        const QString file = _shots + '/' + name + ".png";
        QProcess p;
        p.start(QStringLiteral("import"), {"-window", "root", file});
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return {};
        qInfo("screenshot: %s", qPrintable(file));
        return QImage(file);
    }

    // Brings the launcher forward with the hotkey and waits until it was asked for the focus.
    void summonLauncher() {
        const qsizetype from = hostLog().size();
        QVERIFY(xdotool({"key", "ctrl+space"}));
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().indexOf("[KS] WM_HOTKEY: id=1", from) >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().indexOf("ForceForeground: level", from) >= 0, 10000);
        // The search field takes the focus once the launcher is drawn.
        QTest::qWait(600);
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X server");
        for (const char* tool : {"openbox", "xdotool", "import", "python3"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("needs %1").arg(tool)));
        QVERIFY(_tmp.isValid());
        _shots = QStringLiteral(KS_E2E_SHOT_DIR);
        QDir().mkpath(_shots);

        // The program as installed: the executable with core/ beside it, so the backend's
        // port files live in this test's folder and nobody else's backend is used.
        for (const char* dir :
             {"app", "home/Documents", "home/.config", "home/.local/share", "run", "tmp", "bin"})
            QVERIFY(QDir().mkpath(path(dir)));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::copy(QStringLiteral(KS_DESK_EXE), path("app/kestrova_desk")));
        QVERIFY(QFile::setPermissions(path("app/kestrova_desk"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(copyTree(QStringLiteral(KS_CORE_DIR), path("app/core")));
        QFile doc(path("home/Documents/quarterly-report-2026.txt"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("Q4 numbers\n");
        doc.close();
        // The desktop's opener, as the program finds it on PATH: it only writes down what it
        // was asked to open.
        QFile opener(path("bin/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$KS_E2E_OPENED\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(_model.listen());
        // Voice input hears a WAV file instead of the microphone, a test aid of the backend.
        _canSpeak = !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() &&
                    QDir(QStringLiteral("/usr/share/pocketsphinx/model/en-us")).exists() &&
                    speak(QStringLiteral("-"));

        _wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(_wm.waitForStarted(5000));
        QTest::qWait(500);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "TEMP",
                                 "KESTROVA_BRIDGE_DIR", "KESTROVA_CAPSULE", "XDG_DOCUMENTS_DIR"})
            env.remove(name);
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("home/.config"));
        env.insert("XDG_DATA_HOME", path("home/.local/share"));
        env.insert("XDG_CACHE_HOME", path("home/.cache"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        env.insert("TMPDIR", path("tmp"));
        env.insert("PATH", path("bin") + ':' + env.value("PATH"));
        env.insert("KESTROVA_BRIDGE_PORT", "0");
        env.insert("KESTROVA_AI_BASE_URL", _model.baseUrl());
        env.insert("KS_E2E_OPENED", path("opened.txt"));
        if (_canSpeak)
            env.insert("KESTROVA_VOICE_SOURCE_WAV", path("voice.wav"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        _desk.setProcessEnvironment(env);
        _desk.setProcessChannelMode(QProcess::MergedChannels);
        _desk.setStandardOutputFile(path("desk.log"));
        _desk.start(path("app/kestrova_desk"), {});
        QVERIFY(_desk.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().contains("Capsule process ready"), 30000);
        // Past the splash, with the backend's port file written.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path("app/core/bridge/tcp_port.txt")), 30000);
        QTest::qWait(2000);
        QVERIFY(xdotool({"mousemove", "960", "540"}));
    }

    void cleanupTestCase() {
        if (qEnvironmentVariableIsSet("KS_E2E_KEEP")) {
            _tmp.setAutoRemove(false);
            qInfo("kept %s", qPrintable(_tmp.path()));
        }
        if (_desk.state() != QProcess::NotRunning) {
            _desk.terminate();
            if (!_desk.waitForFinished(5000))
                _desk.kill();
            _desk.waitForFinished(3000);
        }
        if (_wm.state() != QProcess::NotRunning) {
            _wm.terminate();
            if (!_wm.waitForFinished(3000))
                _wm.kill();
        }
    }

    void init() {
        if (_desk.state() != QProcess::Running)
            QFAIL(readAll(path("desk.log")).right(3000).constData());
    }

    void cleanup() {
        if (QTest::currentTestFailed()) {
            qWarning("host log tail:\n%s", hostLog().right(4000).constData());
            qWarning("ui log tail:\n%s", uiLog().right(3000).constData());
        }
    }

    // Ctrl+Space, a file name, Enter: the file goes to the desktop's opener.
    void typedFileNameOpensTheFile() {
        summonLauncher();
        shot(QStringLiteral("e2e-01-launcher"));
        QVERIFY(xdotool({"type", "--delay", "40", "quarterly"}));
        QTest::qWait(1500);
        shot(QStringLiteral("e2e-02-file-result"));
        QVERIFY(xdotool({"key", "Return"}));
        const QString expected = path("home/Documents/quarterly-report-2026.txt");
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readAll(path("opened.txt"))).trimmed(),
                                  expected, 10000);
    }

    // Escape folds the launcher away, and so does the user going to another program once the
    // launcher has been up for a moment.
    void escapeAndFocusLossFoldTheLauncher() {
        summonLauncher();
        qsizetype from = hostLog().size();
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().indexOf("[KS] hideOffScreen", from) >= 0, 10000);

        summonLauncher();
        QTest::qWait(1700); // past the grace period after placement
        from = hostLog().size();
        QWindow other;
        other.setTitle(QStringLiteral("Another program"));
        other.setGeometry(100, 100, 300, 200);
        other.show();
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(other.isActive(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().indexOf("[KS] hideOffScreen", from) >= 0, 10000);
    }

    // A sentence and Enter: the turn reaches the backend and its model; the capsule shows the
    // work in progress and then the reply's pill.
    void sentenceRunsAChatTurnWithCapsuleProgress() {
        summonLauncher();
        const qsizetype uiFrom = uiLog().size();
        const qsizetype hostFrom = hostLog().size();
        const QString sentence = QStringLiteral("summarize the meeting notes please");
        QVERIFY(xdotool({"type", "--delay", "30", sentence}));
        QVERIFY(xdotool({"key", "Return"}));

        QTRY_VERIFY_WITH_TIMEOUT(uiLog().indexOf("[capsule] render progress", uiFrom) >= 0 ||
                                     uiLog().indexOf("[capsule] render executing", uiFrom) >= 0,
                                 10000);
        QTest::qWait(500);
        const QImage progress = shot(QStringLiteral("e2e-03-capsule-progress"));
        QTRY_VERIFY_WITH_TIMEOUT(_model.chatTurns.contains(sentence), 10000);

        // The reply itself comes as the answer, whose pill shows its first line beside the tick.
        QTRY_VERIFY_WITH_TIMEOUT(uiLog().indexOf("[capsule] render answer", uiFrom) >= 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(hostLog().mid(hostFrom).contains(R"("done":true)"), 15000);
        QTest::qWait(700);
        const QImage outcome = shot(QStringLiteral("e2e-04-capsule-success"));
        const QByteArray sent = hostLog().mid(hostFrom);
        QVERIFY2(sent.contains(R"("type":"answer")") && sent.contains(R"("done":true)"),
                 sent.right(2000).constData());

        // The pill at the top centre: the spinner's cyan while working, the green tick after.
        const QRect pill((1920 - 340) / 2, 0, 340, 56);
        QVERIFY(!outcome.isNull());
        QVERIFY2(countNear(outcome, pill, QColor(0x22, 0xc5, 0x5e)) > 60,
                 "no success badge in the capsule");
        QVERIFY(!progress.isNull());
        QCOMPARE(countNear(progress, pill, QColor(0x22, 0xc5, 0x5e)), 0);
    }

    // The microphone: the backend records (here: a spoken WAV at a microphone's pace) and
    // recognises it; the capsule listens with a live level, then shows the recognised text.
    // Silence gives the backend's own reason in the capsule and as a toast; the capsule's stop
    // button ends a long recording early.
    void microphoneRecognisesSpeechIntoTheCapsule() {
        if (!_canSpeak)
            QSKIP("needs espeak-ng, python3-pocketsphinx and pocketsphinx-en-us");
        QVERIFY(speak(QStringLiteral("open the calculator")));
        summonLauncher();
        qsizetype from = hostLog().size();
        pressMicrophone();
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains(R"("listening":true)"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains(R"("cmd":"update_voice")"), 10000);
        QTest::qWait(600);
        const QImage listening = shot(QStringLiteral("e2e-05-capsule-listening"));
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains("正在识别..."), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains(R"("type":"status")"), 20000);
        QTest::qWait(700);
        const QImage heard = shot(QStringLiteral("e2e-06-capsule-recognised"));
        const QByteArray sent = capsuleSent(from);
        const QByteArray statusLine = lineWith(sent, R"("type":"status")");
        QVERIFY2(statusLine.contains("calculator") && statusLine.contains(R"("success":true)"),
                 sent.right(3000).constData());
        const QRect pill((1920 - 340) / 2, 0, 340, 56);
        QVERIFY(!listening.isNull() && !heard.isNull());
        // Listening: the cyan dot and level bars; recognised: the green tick.
        QVERIFY(countNear(listening, pill, QColor(0x22, 0xd3, 0xee), 90) > 0);
        QVERIFY2(countNear(heard, pill, QColor(0x22, 0xc5, 0x5e)) > 60, "no success badge");

        // Silence: the backend's reason, in the capsule's status and as the toast.
        QVERIFY(speak(QStringLiteral("-")));
        QTest::qWait(5500); // the status above folds first
        summonLauncher();
        from = hostLog().size();
        pressMicrophone();
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains("语音识别：未识别到语音内容"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains(R"("text":"未识别到语音内容")"), 5000);

        // A long recording, ended by the capsule's own stop button at the pill's right end.
        QVERIFY(speak(QStringLiteral("open the calculator"), 12));
        QTest::qWait(5500);
        summonLauncher();
        from = hostLog().size();
        pressMicrophone();
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).count(R"("cmd":"update_voice")") >= 32, 15000);
        QVERIFY(!capsuleSent(from).contains("正在识别..."));
        QVERIFY(xdotool({"mousemove", "1102", "28", "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(uiLog().contains("[voice] stop pressed on the capsule"), 5000);
        // Far sooner than the twelve sentences (about 20 s) or the backend's limit (12 s).
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains("正在识别..."), 3000);
        // Then the outcome, whatever it is: what a stopped recording heard is recognised in
        // the backend's own tests; here a busy machine may take the launcher's 15 s to decode.
        QTRY_VERIFY_WITH_TIMEOUT(capsuleSent(from).contains(R"("type":"status")"), 15000);
    }
};

QTEST_MAIN(TstDeskE2e)
#include "tst_desk_e2e.moc"
