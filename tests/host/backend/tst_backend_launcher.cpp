#include "host/backend/backend_give_up_notice.h"
#include "host/backend/backend_launcher.h"
#include "host/capsule_link/capsule_outbox.h"
#include "host/debug_log.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace ks;

namespace {

// Stands in for the Python interpreter: records where it ran, the bridge folder it was told
// about and its arguments, one file per start, then exits.
const char kFakeInterpreter[] = R"(#!/bin/sh
out="$KS_FAKE_RECORD_DIR/$$"
{ pwd -P; printf '%s\n' "$KESTROVA_BRIDGE_DIR"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$out.tmp"
mv "$out.tmp" "$out.rec"
)";

// A backend that records its start like the one above, then fails at once.
const char kCrashingInterpreter[] = R"(#!/bin/sh
out="$KS_FAKE_RECORD_DIR/$$"
{ pwd -P; printf '%s\n' "$KESTROVA_BRIDGE_DIR"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$out.tmp"
mv "$out.tmp" "$out.rec"
exit 3
)";

// A backend that records its start and then runs until it is killed.
const char kLongRunningInterpreter[] = R"(#!/bin/sh
out="$KS_FAKE_RECORD_DIR/$$"
{ pwd -P; printf '%s\n' "$KESTROVA_BRIDGE_DIR"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$out.tmp"
mv "$out.tmp" "$out.rec"
exec sleep 60
)";

// Records the arguments it was called with, in place of the system's pkill.
const char kFakePkill[] = R"(#!/bin/sh
printf '%s\n' "$@" > "$KS_FAKE_RECORD_DIR/pkill.tmp"
mv "$KS_FAKE_RECORD_DIR/pkill.tmp" "$KS_FAKE_RECORD_DIR/pkill.args"
)";

struct Start {
    QString cwd;
    QString bridgeDir;
    QStringList arguments;
};

quint16 closedPort() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

class TstBackendLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    QString _root;    // canonical path of the temporary tree
    QString _records; // where the fake interpreter records its starts
    test::ScopedEnv _env;
    quint16 _closed[3] = {};
    // The search path the test started with; tests above replace it.
    const QString _systemPath = qEnvironmentVariable("PATH");

    // An executable folder at <root>/A/B/bin with the backend at <root>/A/core.
    QString makeTree() {
        writeFile(_root + "/A/core/kestrova_bridge_server.py", "# stand-in\n");
        QDir().mkpath(_root + "/A/B/bin");
        return _root + "/A/core";
    }

    BackendLauncher::Options options() const {
        BackendLauncher::Options o;
        o.exeDir = _root + "/A/B/bin";
        o.bridgePorts = {_closed[0], _closed[1]};
        o.sensePort = _closed[2];
        o.probeTimeoutMs = 2000;
        return o;
    }

    QList<Start> starts(const QStringList& arguments = {}) const {
        QList<Start> result;
        const QStringList names = QDir(_records).entryList({"*.rec"}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (!arguments.isEmpty()) {
                QFile f(QDir(_records).filePath(name));
                if (!f.open(QIODevice::ReadOnly) ||
                    !f.readAll().endsWith(arguments.join(u'\n').toUtf8() + '\n'))
                    continue;
            }
            QFile f(QDir(_records).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            if (lines.size() < 3)
                continue;
            lines.removeLast(); // after the final line feed
            Start s{lines.takeFirst(), lines.takeFirst(), lines};
            result.append(s);
        }
        return result;
    }

    static QStringList argumentsOf(const QList<Start>& list) {
        QStringList all;
        for (const Start& s : list)
            all.append(s.arguments.join(u' '));
        all.sort();
        return all;
    }

    QByteArray debugLog() const {
        QFile f(_root + "/ks_debug.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        QVERIFY(_tmp.isValid());
        _root = QFileInfo(_tmp.path()).canonicalFilePath() + "/" + QTest::currentTestFunction() +
                QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(_root));
        _records = _root + "/records";
        QVERIFY(QDir().mkpath(_records));
        _env.set("KS_FAKE_RECORD_DIR", _records);
        _env.set("TMPDIR", _root);
        _env.unset("KESTROVA_BRIDGE_DIR");
        DebugLog::close();
        // Real backends may run on this machine; the tests use ports known to be closed.
        for (quint16& port : _closed) {
            port = closedPort();
            QVERIFY(port != 0);
        }
    }

    void cleanup() { DebugLog::close(); }

    void noCoreFolderStartsNothing() {
        QDir().mkpath(_root + "/A/B/bin");
        BackendLauncher launcher(options());
        launcher.ensureBackends();
        QVERIFY(launcher.status().coreDir.isEmpty());
        QVERIFY(launcher.status().started.isEmpty());
        QVERIFY(!qEnvironmentVariableIsSet("KESTROVA_BRIDGE_DIR"));
        QVERIFY(
            debugLog().contains(" | [Kestrova] core/ not found next to exe - backends skipped\n"));
    }

    // Nothing answers and core holds no interpreter: both programs start with the bare name,
    // found on the search path, in the core folder, and see the published bridge folder.
    void nothingRunningStartsBothWithBareName() {
        const QString core = makeTree();
        const QString bin = _root + "/fakebin";
        writeFile(bin + "/python3", kFakeInterpreter, true);
        _env.set("PATH", bin + u':' + qEnvironmentVariable("PATH"));

        BackendLauncher launcher(options());
        launcher.ensureBackends();
        const auto& status = launcher.status();
        QCOMPARE(status.coreDir, core);
        QCOMPARE(qEnvironmentVariable("KESTROVA_BRIDGE_DIR"), core + "/bridge");
        QVERIFY(!status.bridgeRunning);
        QVERIFY(!status.senseRunning);
        QCOMPARE(status.interpreter, QString("python3"));
        QCOMPARE(status.started.size(), 2);

        QTRY_COMPARE(starts().size(), 2);
        for (const Start& s : starts()) {
            QCOMPARE(s.cwd, core);
            QCOMPARE(s.bridgeDir, core + "/bridge");
        }
        QCOMPARE(argumentsOf(starts()),
                 (QStringList{"-m sense.runner --run", "kestrova_bridge_server.py"}));
    }

    void bridgeRunningStartsOnlySense() {
        const QString core = makeTree();
        const QString venvPython = core + "/.venv/bin/python3";
        writeFile(venvPython, kFakeInterpreter, true);
        QTcpServer bridge;
        QVERIFY(bridge.listen(QHostAddress::LocalHost, 0));
        BackendLauncher::Options o = options();
        o.bridgePorts = {_closed[0], bridge.serverPort()};

        BackendLauncher launcher(o);
        launcher.ensureBackends();
        QVERIFY(launcher.status().bridgeRunning);
        QVERIFY(!launcher.status().senseRunning);
        QCOMPARE(launcher.status().interpreter, venvPython);
        QCOMPARE(launcher.status().started, QList<QStringList>{BackendLauncher::senseArguments()});
        QTRY_COMPARE(starts().size(), 1);
        QCOMPARE(starts().first().arguments, BackendLauncher::senseArguments());
        QCOMPARE(starts().first().cwd, core);
    }

    // A port file left behind names a closed port while the bridge listens on 18785: the
    // bridge counts as running and is not started a second time.
    void stalePortFileWithBridgeOn18785() {
        const QString core = makeTree();
        writeFile(core + "/bridge/tcp_port.txt", QByteArray::number(_closed[0]) + "\r\n");
        writeFile(core + "/runtime/python3", kFakeInterpreter, true);
        QTcpServer bridge;
        if (!bridge.listen(QHostAddress::LocalHost, 18785))
            QSKIP("port 18785 is in use on this machine; the test needs it free");
        BackendLauncher::Options o = options();
        o.bridgePorts = {_closed[1], 18785};

        BackendLauncher launcher(o);
        launcher.ensureBackends();
        QCOMPARE(launcher.status().portFileValue, int(_closed[0]));
        QVERIFY(launcher.status().bridgeRunning);
        QCOMPARE(launcher.status().started, QList<QStringList>{BackendLauncher::senseArguments()});
        QTRY_COMPARE(starts().size(), 1);
        QCOMPARE(starts().first().arguments, BackendLauncher::senseArguments());
    }

    // The port named in the port file is enough on its own.
    void portFileNamesTheRunningBridge() {
        const QString core = makeTree();
        QTcpServer bridge;
        QVERIFY(bridge.listen(QHostAddress::LocalHost, 0));
        QTcpServer sense;
        QVERIFY(sense.listen(QHostAddress::LocalHost, 0));
        writeFile(core + "/bridge/tcp_port.txt", QByteArray::number(bridge.serverPort()) + "\n");
        BackendLauncher::Options o = options();
        o.sensePort = sense.serverPort();

        BackendLauncher launcher(o);
        launcher.ensureBackends();
        QVERIFY(launcher.status().bridgeRunning);
        QVERIFY(launcher.status().senseRunning);
        QVERIFY(launcher.status().interpreter.isEmpty());
        QVERIFY(launcher.status().started.isEmpty());
    }

    // A missing interpreter is logged and not retried; the host carries on.
    void missingInterpreterStartsNothing() {
        makeTree();
        _env.set("PATH", _root + "/empty-bin");
        BackendLauncher launcher(options());
        launcher.ensureBackends();
        QCOMPARE(launcher.status().interpreter, QString("python3"));
        QVERIFY(launcher.status().started.isEmpty());
        QVERIFY(debugLog().contains("[KS] backend: could not start"));
    }

    // The kill command goes to a stand-in found first on the search path: the test must not
    // end programs the user runs.
    void fileSearchProgramEndedOnlyWhereShipped() {
        writeFile(_root + "/fakebin/pkill", kFakePkill, true);
        _env.set("PATH", _root + "/fakebin:" + _systemPath);
        const QString args = _records + "/pkill.args";
        QVERIFY(!BackendLauncher::endShippedFileSearch(_root));
        QVERIFY(!BackendLauncher::endShippedFileSearch(QString()));
        writeFile(_root + "/data/everything/Everything.exe", "MZ");
        QVERIFY(!QFileInfo::exists(args));
        QVERIFY(BackendLauncher::endShippedFileSearch(_root));
        QTRY_VERIFY(QFileInfo::exists(args));
        QFile f(args);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only this user's programs of exactly that name.
        QCOMPARE(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{"-KILL", "-U", QString::number(::getuid()), "-x", "Everything.exe"}));
        QVERIFY(debugLog().contains("[KS] file-search program ended"));
    }

    void restartPausesDouble_data() {
        QTest::addColumn<int>("restart");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << 0 << 1000;
        QTest::newRow("second") << 1 << 2000;
        QTest::newRow("third") << 2 << 4000;
        QTest::newRow("sixth") << 5 << 32000;
        QTest::newRow("capped") << 6 << 60000;
        QTest::newRow("far beyond") << 1000 << 60000;
    }
    void restartPausesDouble() {
        QFETCH(int, restart);
        QFETCH(int, expected);
        QCOMPARE(BackendLauncher::restartDelayMs(restart, 1000, 60000), expected);
    }

    // A backend killed from outside is started again, and the restart is logged.
    void killedBackendIsRestarted() {
        makeTree();
        writeFile(_root + "/fakebin/python3", kLongRunningInterpreter, true);
        _env.set("PATH", _root + "/fakebin:" + _systemPath);
        BackendLauncher::Options o = options();
        o.restartBaseMs = 10;
        BackendLauncher launcher(o);
        QSignalSpy gaveUp(&launcher, &BackendLauncher::gaveUp);
        launcher.ensureBackends();
        const QStringList bridge = BackendLauncher::bridgeArguments();
        QTRY_COMPARE(starts(bridge).size(), 1);
        // The record is named after the program's pid.
        bool ok = false;
        qint64 pid = 0;
        for (const QString& name : QDir(_records).entryList({"*.rec"}, QDir::Files)) {
            QFile f(QDir(_records).filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (f.readAll().endsWith(bridge.join(u'\n').toUtf8() + '\n'))
                pid = QFileInfo(name).baseName().toLongLong(&ok);
        }
        QVERIFY(ok && pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(starts(bridge).size(), 2, 10000);
        QVERIFY(debugLog().contains("[KS] backend: restart 1 of "));
        QCOMPARE(starts(BackendLauncher::senseArguments()).size(), 1);
        QCOMPARE(gaveUp.size(), 0);
    }

    // A backend that fails at every start: restarted until it has crashed five times within
    // the window, then left down with a single notice for both programs.
    void backendThatKeepsCrashingIsGivenUp() {
        makeTree();
        writeFile(_root + "/fakebin/python3", kCrashingInterpreter, true);
        _env.set("PATH", _root + "/fakebin:" + _systemPath);
        BackendLauncher::Options o = options();
        o.restartBaseMs = 1;
        o.restartMaxMs = 8;
        BackendLauncher launcher(o);
        QSignalSpy gaveUp(&launcher, &BackendLauncher::gaveUp);
        launcher.ensureBackends();
        const QByteArray given = "crashed 5 times within 60 s, not restarted again";
        QTRY_COMPARE_WITH_TIMEOUT(debugLog().count(given), 2, 20000);
        QCOMPARE(starts(BackendLauncher::bridgeArguments()).size(), 5);
        QCOMPARE(starts(BackendLauncher::senseArguments()).size(), 5);
        QCOMPARE(debugLog().count("[KS] backend: restart 4 of "), 2);
        QCOMPARE(debugLog().count("[KS] backend: restart 5 of "), 0);
        QCOMPARE(gaveUp.size(), 1);
    }

    // Both programs exit at once at every start: once both have been given up, the capsule
    // has been sent exactly one notice, a failed status that stays up for a while.
    void givingUpSendsOneCapsuleNotice() {
        makeTree();
        writeFile(_root + "/fakebin/python3", kCrashingInterpreter, true);
        _env.set("PATH", _root + "/fakebin:" + _systemPath);
        BackendLauncher::Options o = options();
        o.restartBaseMs = 1;
        o.restartMaxMs = 8;
        BackendLauncher launcher(o);
        CapsuleCommandQueue capsule;
        QObject owner;
        BackendGiveUpNotice::connect(launcher, capsule, &owner);
        launcher.ensureBackends();
        const QByteArray given = "crashed 5 times within 60 s, not restarted again";
        QTRY_COMPARE_WITH_TIMEOUT(debugLog().count(given), 2, 20000);
        // Nothing is left to restart, so nothing more can come.
        QCoreApplication::processEvents();
        const std::vector<std::string> sent = capsule.takeAll();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent.front(), BackendGiveUpNotice::command());
        const QJsonObject notice =
            QJsonDocument::fromJson(QByteArray::fromStdString(sent.front())).object();
        QCOMPARE(notice.value("cmd").toString(), QString("render"));
        QCOMPARE(notice.value("type").toString(), QString("status"));
        QCOMPARE(notice.value("success").toBool(true), false);
        QVERIFY(notice.value("duration").toInt() > 0);
        QVERIFY(!notice.value("text").toString().isEmpty());
    }

    // The ports the programs are told to take are the ones looked for.
    void portsFollowTheEnvironment_data() {
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("sense");
        QTest::addColumn<QList<quint16>>("bridgePorts");
        QTest::addColumn<int>("sensePort");
        using Ports = QList<quint16>;
        QTest::newRow("unset") << QString() << QString() << Ports{18100, 18785} << 18786;
        QTest::newRow("free ports") << "0"
                                    << "0" << Ports{} << 0;
        QTest::newRow("named ports") << "20100"
                                     << " 20786 " << Ports{20100} << 20786;
        QTest::newRow("no ports") << "x"
                                  << "70000" << Ports{18100, 18785} << 18786;
    }
    void portsFollowTheEnvironment() {
        QFETCH(QString, bridge);
        QFETCH(QString, sense);
        QFETCH(QList<quint16>, bridgePorts);
        QFETCH(int, sensePort);
        for (const auto& [name, value] :
             {std::pair{"KESTROVA_BRIDGE_PORT", bridge}, std::pair{"KESTROVA_SENSE_PORT", sense}}) {
            if (value.isNull())
                _env.unset(name);
            else
                _env.set(name, value);
        }
        const BackendLauncher::Options o = BackendLauncher::optionsFromEnvironment();
        QCOMPARE(o.bridgePorts, bridgePorts);
        QCOMPARE(int(o.sensePort), sensePort);
    }

    // The pauses the host uses out of the box: 1 s doubling to a minute, given up after five
    // crashes within a minute.
    void defaultPausesAndLimits() {
        const BackendLauncher::Options o;
        QCOMPARE(o.restartBaseMs, 1000);
        QCOMPARE(o.restartMaxMs, 60000);
        QCOMPARE(o.crashesBeforeGivingUp, 5);
        QCOMPARE(o.crashWindowMs, 60000);
    }

    // A program that ends by itself with success chose to stop: not restarted.
    void cleanExitIsNotRestarted() {
        makeTree();
        writeFile(_root + "/fakebin/python3", kFakeInterpreter, true);
        _env.set("PATH", _root + "/fakebin:" + _systemPath);
        BackendLauncher::Options o = options();
        o.restartBaseMs = 1;
        BackendLauncher launcher(o);
        launcher.ensureBackends();
        QTRY_COMPARE(debugLog().count("ended (exit code 0)"), 2);
        QVERIFY(!debugLog().contains("will be restarted"));
        QCOMPARE(starts().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstBackendLauncher)
#include "tst_backend_launcher.moc"
