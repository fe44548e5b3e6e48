// The secret store against a real Secret Service: a gnome-keyring daemon started unlocked on
// the private session bus of the test, with its keyrings in a temporary folder.

#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "platform/linux/secret_protector_linux.h"
#include "secrets_test_support.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;
using platform::LinuxSecretProtector;

namespace {

// Returns the sealed bytes as Base64, the text form kept in secrets.dat, or an empty string when
// protect fails, so tests can write entries just as the store would.
QString protectWith(LinuxSecretProtector& protector, const QByteArray& plain) {
    const auto result = protector.protect(std::string_view(plain.constData(), plain.size()));
    return result.ok ? QString::fromLatin1(QByteArray::fromStdString(result.bytes).toBase64())
                     : QString();
}

// The compact JSON form; roundTrip shows the store writes its file in exactly this form.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// One gnome-keyring daemon serves the whole run, started in initTestCase; the temporary folder,
// environment, settings owner and log capture are rebuilt for each test so no file or cached value
// carries over.
class TstSecrets : public QObject {
    Q_OBJECT

    test::KeyringDaemon _keyring;
    QTemporaryDir* _dir = nullptr;
    test::ScopedEnv* _env = nullptr;
    // Replacing it in the middle of a test stands for a restart of the app: the new owner reads
    // the secrets file again.
    std::unique_ptr<test::OwnSettings> _own;
    test::AppLogCapture* _log = nullptr;

    QString secretsPath() const { return _dir->filePath("local/Kestrova/secrets.dat"); }
    void writeSecrets(const QJsonObject& object) {
        QVERIFY(test::writeBytes(secretsPath(), compact(object)));
    }

private slots:
    void initTestCase() {
        // Fails the whole run when no private keyring could be started, rather than falling back
        // to a Secret Service already on the bus.
        const QString failure = _keyring.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void init() {
        _dir = new QTemporaryDir;
        _env = new test::ScopedEnv;
        // Both variables are set before OwnSettings is built, so the store's folders land inside
        // this test's temporary folder.
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        _env->set("APPDATA", _dir->filePath("roaming"));
        _own = std::make_unique<test::OwnSettings>();
        // Made last, so it records only what the test's own calls log.
        _log = new test::AppLogCapture;
    }

    void cleanup() {
        delete _log;
        delete _env;
        delete _dir;
        _own.reset();
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("ascii") << "sk-test-0123456789abcdef";
        QTest::newRow("unicode") << QString::fromUtf8("密钥-ключ-🔑");
        QTest::newRow("quotes and newline") << "a \"b\"\n\\c";
        QTest::newRow("long") << QString(5000, u'k');
    }
    void roundTrip() {
        QFETCH(QString, value);
        // set() stores under ai_api_key, the name get() is asked for below.
        KSScrets::set(value);
        QCOMPARE(KSScrets::get("ai_api_key"), value);
        QCOMPARE(KSSettings::aiApiKey(), value);

        const QByteArray file = test::readBytes(secretsPath());
        const QJsonObject object = QJsonDocument::fromJson(file).object();
        // Only the key that was set is written; nothing else appears in the file.
        QCOMPARE(object.keys(), QStringList{"ai_api_key"});
        QCOMPARE(file, compact(object));
        const QByteArray sealed =
            QByteArray::fromBase64(object["ai_api_key"].toString().toLatin1());
        QCOMPARE(sealed.at(0), char(LinuxSecretProtector::kFormatVersion));
        // Layout of the sealed value: one version byte, a 12-byte nonce, ciphertext as long as the
        // UTF-8 value, and a 16-byte tag. For the ascii row, 24 bytes of text give 1 + 12 + 24 +
        // 16 = 53 bytes.
        QCOMPARE(sealed.size(), qsizetype(1 + 12 + value.toUtf8().size() + 16));

        // A new process: the cache comes from the file and the key from the Secret Service.
        _own = std::make_unique<test::OwnSettings>();
        QCOMPARE(KSScrets::get("ai_api_key"), value);
        // A successful round trip, reload included, logs nothing.
        QCOMPARE(_log->lines(), QStringList());
    }

    void eachProtectionUsesAFreshNonce() {
        KSScrets::set("same-value");
        const QString first = test::readJsonObject(secretsPath())["ai_api_key"].toString();
        KSScrets::set("same-value");
        const QString second = test::readJsonObject(secretsPath())["ai_api_key"].toString();
        // Checked so that two empty results cannot pass as two different values.
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
    }

    void emptySetRemovesOnlyTheAiKey() {
        LinuxSecretProtector protector;
        writeSecrets({{"baidu_asr_api_key", protectWith(protector, "asr-api")}});
        KSScrets::set("to-be-removed");
        // QJsonObject lists its keys sorted, so the expected list is alphabetical whatever order
        // the file was written in.
        QCOMPARE(test::readJsonObject(secretsPath()).keys(),
                 QStringList({"ai_api_key", "baidu_asr_api_key"}));
        // An empty value deletes ai_api_key instead of storing an empty sealed value, and the
        // other entry stays readable.
        KSScrets::set("");
        QCOMPARE(test::readJsonObject(secretsPath()).keys(), QStringList{"baidu_asr_api_key"});
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        QCOMPARE(KSSettings::baiduAsrApiKey(), QString("asr-api"));
        QCOMPARE(_log->lines(), QStringList());
    }

    void speechKeysAreReadFromTheFile() {
        LinuxSecretProtector protector;
        // The file is written after init built the store, so the store reads it no sooner than the
        // first lookup.
        writeSecrets({{"baidu_asr_api_key", protectWith(protector, "asr-api-key")},
                      {"baidu_asr_secret_key", protectWith(protector, "asr-secret-key")}});
        QCOMPARE(KSSettings::baiduAsrApiKey(), QString("asr-api-key"));
        QCOMPARE(KSSettings::baiduAsrSecretKey(), QString("asr-secret-key"));
        QCOMPARE(KSSettings::aiApiKey(), QString());
    }

    void getCreatesNoFile() {
        // An unknown name such as x also gives an empty string.
        for (const char* name : {"ai_api_key", "baidu_asr_api_key", "baidu_asr_secret_key", "x"})
            QCOMPARE(KSScrets::get(name), QString());
        QCOMPARE(KSSettings::aiApiKey(), QString());
        QVERIFY(!QFile::exists(secretsPath()));
        // Reading never creates the file, nor even its folder.
        QVERIFY(!QDir(_dir->filePath("local/Kestrova")).exists());
        QCOMPARE(_log->lines(), QStringList());
    }

    void emptyStoredFormIsEmptyWithoutError() {
        // An empty stored string counts as no value, not as damaged data, so nothing is logged.
        writeSecrets({{"ai_api_key", ""}});
        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        QCOMPARE(_log->lines(), QStringList());
    }

    void unreadableValueIsEmpty_data() {
        QTest::addColumn<QString>("kind");
        // Each kind damages one part of a good sealed value or replaces it outright; each must
        // read as empty with exactly one decrypt error.
        for (const char* kind : {"not base64", "too short", "unknown version", "flipped version",
                                 "flipped nonce", "flipped ciphertext", "flipped tag",
                                 "truncated tag", "other master key", "invalid utf-8"})
            QTest::newRow(kind) << kind;
    }
    void unreadableValueIsEmpty() {
        QFETCH(QString, kind);
        LinuxSecretProtector mine;
        // A good value made with this user's protector; most kinds below change one byte of it.
        const QString good = protectWith(mine, "tamper-target-value");
        QByteArray sealed = QByteArray::fromBase64(good.toLatin1());
        QString stored;
        if (kind == "not base64") {
            stored = "@@ this is not base64 @@";
        } else if (kind == "too short") {
            stored = QByteArray("\x01short").toBase64();
        } else if (kind == "unknown version") {
            sealed[0] = 2; // a later format this build does not know
        } else if (kind == "flipped version") {
            sealed[0] = char(sealed[0] ^ 0x80);
        } else if (kind == "flipped nonce") {
            // Index 3 lies in the nonce, bytes 1 to 12, and index 14 in the ciphertext, which
            // starts at byte 13; the last byte belongs to the tag.
            sealed[3] = char(sealed[3] ^ 0x01);
        } else if (kind == "flipped ciphertext") {
            sealed[14] = char(sealed[14] ^ 0x01);
        } else if (kind == "flipped tag") {
            sealed[sealed.size() - 1] = char(sealed[sealed.size() - 1] ^ 0x01);
        } else if (kind == "truncated tag") {
            sealed.chop(1);
        } else if (kind == "other master key") {
            // What another user's key made: a master key this user's store does not use.
            LinuxSecretProtector other("other-user-master");
            stored = protectWith(other, "tamper-target-value");
        } else if (kind == "invalid utf-8") {
            // These bytes are not valid UTF-8, so the value opens under the right key yet must
            // still read as empty with one decrypt error.
            stored = protectWith(mine, QByteArray("\xff\xfe\xc3", 3));
        }
        // Kinds that set stored directly skip this; the rest store the changed sealed bytes.
        if (stored.isEmpty())
            stored = QString::fromLatin1(sealed.toBase64());
        writeSecrets({{"ai_api_key", stored}});
        // Kept to show below that a failed read leaves the file untouched.
        const QByteArray before = test::readBytes(secretsPath());

        QCOMPARE(KSScrets::get("ai_api_key"), QString());
        const QStringList lines = _log->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("DPAPI decrypt error: "), qPrintable(lines[0]));
        // The log line names the failure but never the plaintext.
        QVERIFY(!lines[0].contains("tamper-target-value"));
        QCOMPARE(test::readBytes(secretsPath()), before);
    }

    void masterKeyComesFromTheServiceNotTheProcess() {
        LinuxSecretProtector fresh("fresh-master");
        LinuxSecretProtector writer("shared-master");
        const auto sealed = writer.protect("shared value");
        QVERIFY2(sealed.ok, sealed.error.c_str());

        // Unprotecting never makes a key: a name the service does not hold stays unreadable.
        const auto missing = fresh.unprotect(sealed.bytes);
        QVERIFY(!missing.ok);
        QVERIFY2(missing.error.find("no master key") != std::string::npos, missing.error.c_str());

        // A new object with the same name finds the key in the Secret Service, so the key does not
        // live in the writer object.
        LinuxSecretProtector reader("shared-master"); // a second process, as it were
        const auto opened = reader.unprotect(sealed.bytes);
        QVERIFY2(opened.ok, opened.error.c_str());
        QCOMPARE(opened.bytes, std::string("shared value"));
    }

    void unparsableFileIsSetAsideNotLost() {
        const QByteArray broken = "{\"baidu_asr_api_key\": truncat";
        QVERIFY(test::writeBytes(secretsPath(), broken));
        // The broken file reads as empty and exactly one load warning is logged.
        QCOMPARE(KSScrets::get("baidu_asr_api_key"), QString());
        QCOMPARE(_log->linesStartingWith("KSScrets._load: ").size(), 1);

        KSScrets::set("new-key");
        // The first save copies the unparsable bytes unchanged to secrets.dat.unreadable before
        // writing the new file.
        QCOMPARE(test::readBytes(secretsPath() + ".unreadable"), broken);
        QCOMPARE(KSScrets::get("ai_api_key"), QString("new-key"));
        // Only the first save sets the file aside; later ones leave the copy alone.
        KSScrets::set("newer-key");
        QCOMPARE(test::readBytes(secretsPath() + ".unreadable"), broken);
    }

    void saveErrorIsLoggedWithoutTheValue() {
        // A file where the folder belongs: the folder cannot be made, the write fails.
        QVERIFY(test::writeBytes(_dir->filePath("local/Kestrova"), "in the way"));
        KSScrets::set("value-that-cannot-be-saved");
        const QStringList lines = _log->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("KSScrets._save: "), qPrintable(lines[0]));
        QVERIFY(!lines[0].contains("value-that-cannot-be-saved"));
        // The running process keeps it.
        QCOMPARE(KSScrets::get("ai_api_key"), QString("value-that-cannot-be-saved"));
    }

    void noPlaintextInFilesOrLogs() {
        // One ASCII and one non-ASCII canary, so the UTF-8, UTF-16 and Base64 forms searched for
        // differ from one another.
        const QString canaries[] = {QStringLiteral("ks-canary-plain-7f3a9c"),
                                    QString::fromUtf8("金丝雀-明文-密钥")};
        // These calls make the settings file exist, so the scan covers it too.
        KSSettings::setThemeColor("#102030");
        KSSettings::set("ai_provider", "OpenAI");
        KSScrets::set(canaries[0]);
        QCOMPARE(KSSettings::aiApiKey(), canaries[0]);
        // A reload in between shows the value also survives being read back from the file.
        _own = std::make_unique<test::OwnSettings>();
        QCOMPARE(KSScrets::get("ai_api_key"), canaries[0]);
        KSScrets::set(canaries[1]);
        QCOMPARE(KSScrets::get("ai_api_key"), canaries[1]);
        // An error path too: a damaged copy of the entry.
        QJsonObject object = test::readJsonObject(secretsPath());
        // Replaces the last Base64 group of the real entry, so the copy no longer opens; reading
        // it gives the logged error checked at the end.
        object["baidu_asr_api_key"] = object["ai_api_key"].toString().chopped(4) + "AAA=";
        writeSecrets(object);
        _own = std::make_unique<test::OwnSettings>();
        QCOMPARE(KSScrets::get("baidu_asr_api_key"), QString());
        // A settings change made by the reloaded owner, so settings.json is written again before
        // the scan.
        KSSettings::setAnimation(false);
        QVERIFY(QFile::exists(KSSettings::filePath()));
        QVERIFY(QFile::exists(secretsPath()));

        QStringList scanned;
        // The keyring's folder is scanned too, so the value must not lie in plaintext in the
        // Secret Service's own files either.
        const QStringList found = test::filesHoldingPlaintext({_dir->path(), _keyring.home()},
                                                              {canaries[0], canaries[1]}, &scanned);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(", ")));
        // Proves the secrets file was actually looked at, not skipped.
        QVERIFY(scanned.contains(secretsPath()));
        // Nor hidden one layer down, in the decoded bytes of the stored values.
        for (const QJsonValue& stored : test::readJsonObject(secretsPath())) {
            // Base64 hides text from the plain scan, so each stored value is decoded and searched
            // as well.
            const QByteArray decoded = QByteArray::fromBase64(stored.toString().toLatin1());
            for (const QString& canary : canaries)
                QVERIFY(!decoded.contains(canary.toUtf8()));
        }
        QVERIFY(scanned.contains(KSSettings::filePath()));
        // The damaged entry's error makes the log non-empty, so the loop below checks at least one
        // line.
        QVERIFY(!_log->lines().isEmpty()); // the failure above was logged...
        for (const QString& line : _log->lines()) {
            for (const QString& canary : canaries)
                QVERIFY2(!line.contains(canary), qPrintable(line)); // ...without the value
        }
    }
};

QTEST_GUILESS_MAIN(TstSecrets)
#include "tst_secrets.moc"
