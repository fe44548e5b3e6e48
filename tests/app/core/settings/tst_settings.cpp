/*
 * Tests KSSettings, the per-user JSON settings file kept in Kestrova/settings.json under
 * LOCALAPPDATA, or under APPDATA when LOCALAPPDATA is not set. Each test points both variables
 * into a fresh temporary folder and only then builds a new OwnSettings, so the path resolves
 * inside it and no value carries over between tests. The slots cover defaults that need no file,
 * the first save, file and folder modes, type checks on read, what becomes of a file that cannot
 * be parsed or saved, key order, and how the proxy settings turn into a rule and an HTTP client's
 * proxy.
 */
#include "app/core/settings/settings.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace ks;

class TstSettings : public QObject {
    Q_OBJECT

    QTemporaryDir* _dir = nullptr;
    // Created in init and deleted in cleanup, like _dir.
    test::ScopedEnv* _env = nullptr;
    std::unique_ptr<test::OwnSettings> _own;

    QString settingsPath() const { return _dir->filePath("local/Kestrova/settings.json"); }
    // Makes the folder first, since nothing has saved yet; the file must be written before the
    // first read so the store loads these bytes.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An empty array when the file does not exist.
    QByteArray readFile() {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        _dir = new QTemporaryDir;
        _env = new test::ScopedEnv;
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _env->set("APPDATA", _dir->filePath("roaming"));
        // Built after the variables are set, because appDataIsTheFallbackFolder shows the path is
        // fixed when the owner is built.
        _own = std::make_unique<test::OwnSettings>();
    }
    void cleanup() {
        delete _env;
        delete _dir;
        _own.reset();
    }

    void noFileGivesDefaultsAndFirstSetCreatesFile() {
        QCOMPARE(KSSettings::blurHide(), true);
        QCOMPARE(KSSettings::everythingAutoStart(), false);
        QCOMPARE(KSSettings::coreDir(), QString("core/"));
        QCOMPARE(KSSettings::appearance(), QString("跟随系统"));
        QCOMPARE(KSSettings::voiceAsrProvider(), QString("百度语音"));
        QCOMPARE(KSSettings::aiMaxTokens(), 4096);
        QCOMPARE(KSSettings::aiTemperature(), 0.7);
        QCOMPARE(KSSettings::svcLatencyPort(), 53);
        QVERIFY(KSSettings::svcWeatherUrl().endsWith("/v1/forecast"));
        QVERIFY(KSSettings::svcGeocodeUrl().endsWith("/v1/search"));
        QCOMPARE(KSSettings::weatherCity(), QString());
        QVERIFY(KSSettings::svcIpFallbackUrl().endsWith("/ip"));
        QVERIFY(KSSettings::svcIpGeoUrl().endsWith("/json"));
        QVERIFY(KSSettings::svcSpeedDlUrl().endsWith("/__down?bytes=5000000"));
        QVERIFY(KSSettings::svcSpeedUlUrl().endsWith("/__up"));
        // Defaults come without a file; reading alone creates none.
        QVERIFY(!QFile::exists(settingsPath()));

        KSSettings::setBlurHide(false);
        QCOMPARE(KSSettings::filePath(), settingsPath());
        // Only the key that was set is written, not the defaults.
        QCOMPARE(readFile(), QByteArray(R"({"blur_hide":false})"));
        QCOMPARE(KSSettings::blurHide(), false);
    }

    // The settings hold what the user chose: the file and the folders made for it are the
    // user's alone, and a file left readable by an older version is tightened on the next save.
    void theFileAndItsFoldersAreTheUsersAlone() {
        // Keeps only the permission bits of st_mode; -1 when stat fails, so a missing path never
        // matches an expected mode.
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                         : -1;
        };
        KSSettings::setBlurHide(false);
        QCOMPARE(mode(settingsPath()), 0600);
        QCOMPARE(mode(_dir->filePath("local/Kestrova")), 0700);
        // Every folder the save had to make, local included, is owner-only.
        QCOMPARE(mode(_dir->filePath("local")), 0700);
        // Loosens the file to 0644 so the next save has to tighten it back.
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
        KSSettings::setBlurHide(true);
        QCOMPARE(mode(settingsPath()), 0600);
        QCOMPARE(KSSettings::blurHide(), true);
    }

    void appDataIsTheFallbackFolder() {
        _env->unset("LOCALAPPDATA");
        // A process started without LOCALAPPDATA.
        _own = std::make_unique<test::OwnSettings>();
        QCOMPARE(_own->settings.filePath(), _dir->filePath("roaming/Kestrova/settings.json"));
        KSSettings::setThemeColor("#112233");
        QCOMPARE(KSSettings::filePath(), _dir->filePath("roaming/Kestrova/settings.json"));
        QVERIFY(QFile::exists(_dir->filePath("roaming/Kestrova/settings.json")));
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void valueWrittenBeforeStartIsRead() {
        writeFile(R"({"blur_hide":false,"ai_temperature":1,"proxy_port":8080})");
        QCOMPARE(KSSettings::blurHide(), false);
        QCOMPARE(KSSettings::getDouble(), 1.0);
        // A whole number for ai_temperature reads as 1.0, and proxy_port as an int.
        QCOMPARE(KSSettings::proxyPort(), 8080);
    }

    void wrongTypesReadAsDefault() {
        // Each value has the wrong JSON type: a string for a bool, 2.5 for an integer, a number
        // for a string, text for a double.
        writeFile(R"({"blur_hide":"no","ai_max_tokens":2.5,"core_dir":7,"ai_temperature":"hot"})");
        QCOMPARE(KSSettings::blurHide(), true);
        // 2.5 is not a whole number, so the default 4096 is returned.
        QCOMPARE(KSSettings::aiMaxTokens(), 4096);
        QCOMPARE(KSSettings::coreDir(), QString("core/"));
        QCOMPARE(KSSettings::aiTemperature(), 0.7);
    }

    void badFileKeepsDefaultsAndIsNotOverwrittenUntilSet_data() {
        QTest::addColumn<QByteArray>("content");
        // Broken JSON, an array, a bare string and an empty file all count as unreadable: none is
        // a JSON object.
        QTest::newRow("not json") << QByteArray("{blur_hide: nope");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("string") << QByteArray("\"blur_hide\"");
        QTest::newRow("empty") << QByteArray("");
    }
    // What could not be read is kept beside the new file (and the log says where), so one
    // bad read does not cost the user the settings in it.
    void badFileKeepsDefaultsAndIsNotOverwrittenUntilSet() {
        QFETCH(QByteArray, content);
        writeFile(content);
        // ignoreMessage also fails the test when the warning is never emitted, so the read must
        // log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^KSSettings load: "));
        QCOMPARE(KSSettings::blurHide(), true);
        QCOMPARE(KSSettings::aiModel(), QString("gpt-4o"));
        // Reading leaves the bad file as it was; only a save touches it.
        QCOMPARE(readFile(), content);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^KSSettings save: the unreadable settings file "
                                                "was kept as .*settings\\.json\\.unreadable$"));
        KSSettings::setAiModel("qwen2.5");
        // The new file holds only the key just set; nothing from the unreadable file is carried
        // over.
        QCOMPARE(readFile(), QByteArray(R"({"ai_model":"qwen2.5"})"));
        QFile aside(settingsPath() + ".unreadable");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        // Set aside once: the next change just saves.
        KSSettings::setAiModel("qwen3");
        QCOMPARE(readFile(), QByteArray(R"({"ai_model":"qwen3"})"));
    }

    // When no copy can be made the file is left alone and the change stays in memory.
    void unreadableFileThatCannotBeKeptIsNotReplaced() {
        writeFile("{broken");
        // A folder where the copy would go makes the copy fail.
        QVERIFY(QDir().mkpath(settingsPath() + ".unreadable/x"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^KSSettings load: "));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^KSSettings save: the unreadable settings file "
                                                "could not be kept"));
        KSSettings::setAiModel("qwen2.5");
        // The unreadable file is kept because no copy exists, while the new value is still served
        // from memory.
        QCOMPARE(readFile(), QByteArray("{broken"));
        QCOMPARE(KSSettings::aiModel(), QString("qwen2.5"));
    }

    void fileKeepsInsertionOrderAndLoadedValues() {
        writeFile(R"({"cap_clock":false})");
        KSSettings::setSysProxy(true);
        KSSettings::setManualProxy("127.0.0.1");
        KSSettings::setSysProxy(false);
        // Keys keep the order they were first stored in, the loaded cap_clock first; sys_proxy
        // keeps its place when changed from true to false, and manual_proxy is appended, so the
        // file is not sorted.
        QCOMPARE(readFile(),
                 QByteArray(R"({"cap_clock":false,"sys_proxy":false,"manual_proxy":"127.0.0.1"})"));
        // Nothing but the final file is left in the folder.
        QCOMPARE(QDir(QFileInfo(settingsPath()).absolutePath()).entryList(QDir::Files),
                 QStringList{"settings.json"});
    }

    void saveFailureKeepsValueInMemory() {
        // A file where the folder should be makes every save fail.
        QFile blocker(_dir->filePath("local/Kestrova"));
        // local must exist before the blocker can be created, since opening a file makes no parent
        // folders.
        QDir().mkpath(_dir->filePath("local"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The save fails, yet the value is still returned from memory.
        KSSettings::setAnimation(false);
        QCOMPARE(KSSettings::animation(), false);
    }

    void proxyRules_data() {
        QTest::addColumn<bool>("sys");
        QTest::addColumn<QString>("manual");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("rule");
        QTest::newRow("off") << false << "10.0.0.1" << 8080 << "DIRECT";
        QTest::newRow("on but empty") << true << "" << 8080 << "DIRECT";
        // A port of zero or below falls back to 7890, as the negative row shows too.
        QTest::newRow("port 0 means 7890") << true << "10.0.0.1" << 0 << "PROXY 10.0.0.1:7890";
        QTest::newRow("negative port") << true << "10.0.0.1" << -3 << "PROXY 10.0.0.1:7890";
        QTest::newRow("port given") << true << "proxy.lan" << 3128 << "PROXY proxy.lan:3128";
        // A manual address that already holds a colon is used unchanged and the port setting is
        // ignored.
        QTest::newRow("colon used unchanged")
            << true << "10.0.0.1:1080" << 3128 << "PROXY 10.0.0.1:1080";
    }
    void proxyRules() {
        QFETCH(bool, sys);
        QFETCH(QString, manual);
        QFETCH(int, port);
        QFETCH(QString, rule);
        KSSettings::setSysProxy(sys);
        KSSettings::setManualProxy(manual);
        KSSettings::setProxyPort(port);
        QCOMPARE(KSSettings::proxyRule(), rule);
        // Parent of the client, so the client goes when the slot ends.
        QObject owner;
        QNetworkAccessManager* client = KSSettings::createHttpClient(&owner);
        const QNetworkProxy proxy = client->proxy();
        // DIRECT must give a client with no proxy; otherwise an HTTP proxy whose host and port
        // rebuild the same rule.
        if (rule == "DIRECT") {
            QCOMPARE(proxy.type(), QNetworkProxy::NoProxy);
        } else {
            QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
            QCOMPARE(QString("PROXY %1:%2").arg(proxy.hostName()).arg(proxy.port()), rule);
        }
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
