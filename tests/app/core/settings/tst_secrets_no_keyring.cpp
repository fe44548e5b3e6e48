// The secret store where no Secret Service answers: no session bus at all, a bus without the
// service (and nothing that could start one), and a service that never replies.

#include "app/core/settings/secrets.h"
#include "platform/fake/secret_protector_fake.h"
#include "platform/linux/secret_protector_linux.h"
#include "secrets_test_support.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

using namespace ks;

namespace {

// Owns the Secret Service's name and never reads a message: every call to it hangs.
const char* kSilentService = R"(
import dbus, sys
bus = dbus.SessionBus()
bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print("ready", flush=True)
sys.stdin.read()
)";

// A well-formed version-1 value (random bytes) as the keyring-backed protector would write it.
QString wellFormedStoredValue() {
    QByteArray sealed(1 + 12 + 8 + 16, 'x');
    sealed[0] = 1;
    return QString::fromLatin1(sealed.toBase64());
}

} // namespace

class TstSecretsNoKeyring : public QObject {
    Q_OBJECT

    QTemporaryDir* _dir = nullptr;
    test::ScopedEnv* _env = nullptr;
    std::unique_ptr<test::OwnSettings> _own;
    test::AppLogCapture* _log = nullptr;

    QString secretsPath() const { return _dir->filePath("local/Kestrova/secrets.dat"); }

    // set() with the service out of reach: the entry before stays, byte for byte, and one
    // encrypt error says why without the value.
    void checkSetKeepsPreviousEntry(const QString& expectedReason) {
        const QJsonObject previous{{"ai_api_key", wellFormedStoredValue()},
                                   {"baidu_asr_api_key", wellFormedStoredValue()}};
        const QByteArray before = QJsonDocument(previous).toJson(QJsonDocument::Compact);
        QVERIFY(test::writeBytes(secretsPath(), before));

        KSScrets::set("unprotectable-new-value");
        QCOMPARE(test::readBytes(secretsPath()), before);
        const QStringList lines = _log->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("DPAPI encrypt error: "), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(expectedReason), qPrintable(lines[0]));
        QVERIFY(!lines[0].contains("unprotectable-new-value"));
    }

private slots:
    void init() {
        _dir = new QTemporaryDir;
        _env = new test::ScopedEnv;
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _env->unset("APPDATA");
        _own = std::make_unique<test::OwnSettings>();
        _log = new test::AppLogCapture;
    }

    void cleanup() {
        delete _log;
        delete _env;
        delete _dir;
        _own.reset();
    }

    // First: once this process has reached a bus, it keeps that connection.
    void noSessionBusAtAll() {
        test::ScopedEnv bus;
        bus.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + _dir->filePath("no-bus-here"));
        checkSetKeepsPreviousEntry("no Secret Service is reachable");
    }

    void busWithoutSecretService() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run under dbus-run-session with no_activation_bus.conf (ctest does)");
        checkSetKeepsPreviousEntry("no Secret Service is reachable");
    }

    void firstSetWithoutServiceStoresNothing() {
        KSScrets::set("nothing-to-store");
        QCOMPARE(test::readBytes(secretsPath()), QByteArray("{}"));
        QCOMPARE(_log->linesStartingWith("DPAPI encrypt error: ").size(), 1);
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
    }

    void getWithoutServiceIsEmpty() {
        QVERIFY(test::writeBytes(
            secretsPath(),
            QJsonDocument(QJsonObject{{"ai_api_key", wellFormedStoredValue()}}).toJson()));
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        const QStringList lines = _log->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("DPAPI decrypt error: no Secret Service is reachable"),
                 qPrintable(lines[0]));
    }

    void fakeProtectorStandsInForTests() {
        auto fake = std::make_unique<platform::FakeSecretProtector>();
        platform::FakeSecretProtector* probe = fake.get();
        _own = std::make_unique<test::OwnSettings>(std::move(fake));
        KSScrets::set("fake-protected-value");
        QCOMPARE(KSScrets::get("ai_api_key"), QString("fake-protected-value"));
        QVERIFY(!test::readBytes(secretsPath()).contains("fake-protected-value"));

        probe->protectError = "scripted failure";
        KSScrets::set("another-value");
        QCOMPARE(_log->lines(), QStringList{"DPAPI encrypt error: scripted failure"});
        QCOMPARE(KSScrets::get("ai_api_key"), QString("fake-protected-value"));
        QCOMPARE(probe->protectCalls, 2);
    }

    // Last: the silent service keeps the name until it is killed.
    void silentServiceTimesOut() {
        QProcess silent;
        silent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        silent.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        silent.start("/usr/bin/python3", {"-c", kSilentService});
        QVERIFY2(silent.waitForStarted(5000), qPrintable(silent.errorString()));
        const auto stop = qScopeGuard([&] {
            silent.kill();
            silent.waitForFinished(3000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(silent.canReadLine() || silent.state() == QProcess::NotRunning,
                                 10000);
        QCOMPARE(silent.readLine().trimmed(), QByteArray("ready"));

        platform::LinuxSecretProtector protector("master", std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        const auto result = protector.protect("value");
        QVERIFY(!result.ok);
        QVERIFY2(result.error.find("did not answer within 300 ms") != std::string::npos,
                 result.error.c_str());
        // Well before the bus's own 25-second call limit would have ended it.
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TstSecretsNoKeyring)
#include "tst_secrets_no_keyring.moc"
