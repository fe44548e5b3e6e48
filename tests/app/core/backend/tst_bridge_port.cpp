/*
 * Tests how BridgePort finds the backend's TCP port, its token and the HTTP port file by searching
 * a list of candidate bridge folders. The order is the folder named by the environment variable,
 * then beside the executable, then the working directory, then an upward walk from the executable
 * that checks core/bridge and bridge at each level. init gives each test function and data row a
 * fresh temporary directory, environment scope and settings, and cleanup removes them, so no file
 * or variable carries over. getPort reads the files anew on every call. tokenFor takes the token
 * only from the folder whose port file named the chosen port.
 */
#include "app/core/backend/bridge_port.h"
#include "app/core/settings/settings.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ks;

// Folders of a fake install: the executable sits nine levels below the temporary root, so
// the eight-step walk upwards stays inside it.
class TstBridgePort : public QObject {
    Q_OBJECT

    QTemporaryDir* _dir = nullptr;
    // Recreated for every test and row in init, and deleted in cleanup.
    test::ScopedEnv* _env = nullptr;
    std::unique_ptr<test::OwnSettings> _own;

    // Cleaned so that the expected paths built on it compare as plain strings.
    QString root() const { return QDir::cleanPath(_dir->path()); }
    // Nine levels below the root (a to h, then bin), so the eight-step walk never leaves the
    // temporary directory.
    QString exe() const { return root() + "/a/b/c/d/e/f/g/h/bin"; }
    QString cwd() const { return root() + "/cwd"; }
    // Maps a short place name to its folder. An unknown name maps to an empty suffix, which gives
    // the root itself.
    QString folder(const QString& place) const {
        static const QHash<QString, QString> places = {
            {"env", "/envbridge"},
            {"exe", "/a/b/c/d/e/f/g/h/bin/bridge"},
            {"cwd", "/cwd/bridge"},
            {"exeCore", "/a/b/c/d/e/f/g/h/bin/core/bridge"},
            {"up1Core", "/a/b/c/d/e/f/g/h/core/bridge"},
            {"up1", "/a/b/c/d/e/f/g/h/bridge"},
            {"up7", "/a/b/bridge"},
            {"up8", "/a/bridge"},
        };
        return root() + places.value(place);
    }
    // Creates the folder first, so any place can be given a file in any order.
    void put(const QString& place, const QString& name, const QByteArray& content) {
        QDir().mkpath(folder(place));
        QFile f(folder(place) + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void init() {
        _dir = new QTemporaryDir;
        _env = new test::ScopedEnv;
        _env->set("LOCALAPPDATA", _dir->filePath("local"));
        // Unset by default, so only rows that set it use the env folder.
        _env->unset("KESTROVA_BRIDGE_DIR");
        // Made after LOCALAPPDATA points into the temporary folder, so each test starts with
        // settings of its own.
        _own = std::make_unique<test::OwnSettings>();
        // The executable and working folders must exist. The bridge folders under them are created
        // only by put.
        QDir().mkpath(exe());
        QDir().mkpath(cwd());
    }
    void cleanup() {
        delete _env;
        delete _dir;
        _own.reset();
    }

    void candidatesComeInSearchOrder() {
        _env->set("KESTROVA_BRIDGE_DIR", folder("env"));
        const QStringList c = BridgePort::candidateFolders(exe(), cwd());
        // The first six are env, exe's bridge and cwd's bridge, followed by the walk from the
        // executable's folder. That walk repeats exe's bridge as its second entry, so duplicates
        // are kept.
        QCOMPARE(c.mid(0, 6), QStringList({folder("env"), folder("exe"), folder("cwd"),
                                           folder("exeCore"), folder("exe"), folder("up1Core")}));
        // Three fixed folders plus two per step for eight steps: 3 + 16 = 19.
        QCOMPARE(c.size(), 3 + 16);
        // The last candidate is the seventh parent's bridge. The eighth parent, /a, is never
        // searched.
        QCOMPARE(c.last(), folder("up7"));
        QVERIFY(!c.contains(folder("up8")));
    }

    void walkUpStopsAtTheRoot() {
        // The root has no parent, so the walk gives only its two entries. One level below gives
        // four.
        QCOMPARE(BridgePort::walkUpBridgeDirs("/"), QStringList({"/core/bridge", "/bridge"}));
        QCOMPARE(BridgePort::walkUpBridgeDirs("/x"),
                 QStringList({"/x/core/bridge", "/x/bridge", "/core/bridge", "/bridge"}));
    }

    void portFilePrecedence_data() {
        QTest::addColumn<QString>("envValue");  // "" unset, "-" set but empty, else a place
        QTest::addColumn<QStringList>("files"); // "place=content"
        QTest::addColumn<int>("setting");       // -1: not set
        QTest::addColumn<int>("expected");

        QTest::newRow("env wins over every other folder")
            << "env" << QStringList{"env=1111", "exe=2222", "cwd=3333"} << -1 << 1111;
        QTest::newRow("empty env variable is ignored")
            << "-" << QStringList{"exe=2222"} << -1 << 2222;
        QTest::newRow("env folder without a file")
            << "env" << QStringList{"cwd=3333"} << -1 << 3333;
        QTest::newRow("white space and CR LF trimmed")
            << "env" << QStringList{"env= 4444 \r\n", "exe=2222"} << -1 << 4444;
        // A port of 0, above 65535, or not a number is skipped, and the search moves on to the
        // next folder instead of stopping.
        QTest::newRow("zero skipped") << "env" << QStringList{"env=0", "exe=2222"} << -1 << 2222;
        QTest::newRow("above 65535 skipped")
            << "env" << QStringList{"env=65536", "exe=2222"} << -1 << 2222;
        QTest::newRow("letters skipped")
            << "env" << QStringList{"env=abc", "exe=2222"} << -1 << 2222;
        // The whole trimmed text must be a number, so 12ab is rejected rather than read as 12.
        QTest::newRow("number with letters skipped")
            << "" << QStringList{"exe=12ab", "cwd=3333"} << -1 << 3333;
        QTest::newRow("negative skipped") << "" << QStringList{"exe=-5", "cwd=3333"} << -1 << 3333;
        QTest::newRow("65535 accepted") << "" << QStringList{"exe=65535"} << -1 << 65535;
        QTest::newRow("exe before cwd") << "" << QStringList{"cwd=3333", "exe=2222"} << -1 << 2222;
        QTest::newRow("cwd before core folder")
            << "" << QStringList{"exeCore=5555", "cwd=3333"} << -1 << 3333;
        QTest::newRow("core folder before parent")
            << "" << QStringList{"up1=6666", "exeCore=5555"} << -1 << 5555;
        QTest::newRow("parent core before parent bridge")
            << "" << QStringList{"up1=6666", "up1Core=7777"} << -1 << 7777;
        QTest::newRow("eighth step still searched") << "" << QStringList{"up7=8888"} << -1 << 8888;
        // The eighth parent's file is ignored, so the setting's 4321 is used.
        QTest::newRow("ninth step is not") << "" << QStringList{"up8=9999"} << 4321 << 4321;
        // When every file is invalid, the setting is the fallback.
        QTest::newRow("all invalid then setting")
            << "env" << QStringList{"env=0", "exe=70000", "cwd=x"} << 4321 << 4321;
        // No well-known fallback port: whatever listened there would be trusted.
        QTest::newRow("no file, no setting") << "" << QStringList{} << -1 << BridgePort::kNoPort;
        // The setting is range-checked like a file, so 0 and 70000 both give kNoPort.
        QTest::newRow("setting zero") << "" << QStringList{} << 0 << BridgePort::kNoPort;
        QTest::newRow("setting out of range")
            << "" << QStringList{} << 70000 << BridgePort::kNoPort;
        // 9876 from the setting is returned like any other in-range value.
        QTest::newRow("former default is not special") << "" << QStringList{} << 9876 << 9876;
    }
    void portFilePrecedence() {
        QFETCH(QString, envValue);
        QFETCH(QStringList, files);
        QFETCH(int, setting);
        QFETCH(int, expected);
        // "-" sets the variable to an empty string, which must behave as if it were unset.
        if (envValue == "-")
            _env->set("KESTROVA_BRIDGE_DIR", "");
        else if (!envValue.isEmpty())
            _env->set("KESTROVA_BRIDGE_DIR", folder(envValue));
        // The env folder always exists, which covers a named folder that holds no port file.
        QDir().mkpath(folder("env"));
        for (const QString& file : files) {
            const int eq = file.indexOf('=');
            put(file.left(eq), "tcp_port.txt", file.mid(eq + 1).toUtf8());
        }
        // The setting is written only for rows that give one. The fresh settings from init leave
        // it unset otherwise.
        if (setting >= 0)
            KSSettings::setBridgeHttpPort(setting);
        QCOMPARE(BridgePort::getPort(exe(), cwd()), expected);
    }

    // Changing or removing the file changes the next result, so no value is cached between calls.
    void portIsReadAnewEachTime() {
        put("exe", "tcp_port.txt", "2222");
        QCOMPARE(BridgePort::getPort(exe(), cwd()), 2222);
        put("exe", "tcp_port.txt", "2223");
        QCOMPARE(BridgePort::getPort(exe(), cwd()), 2223);
        QFile::remove(folder("exe") + "/tcp_port.txt");
        QCOMPARE(BridgePort::getPort(exe(), cwd()), BridgePort::kNoPort);
    }

    // The token that counts is the one beside the port file naming the port connected to.
    void tokenBesideThePortFileUsed_data() {
        QTest::addColumn<QStringList>("ports");  // "place=port"
        QTest::addColumn<QStringList>("tokens"); // "place=content"
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("state"); // BridgeToken::State
        QTest::addColumn<QByteArray>("value");

        const int absent = int(BridgeToken::State::absent);
        const int present = int(BridgeToken::State::present);
        const int unreadable = int(BridgeToken::State::unreadable);
        // A 64-character value that must come back unchanged apart from trimming.
        const QString hex(64, 'a');
        QTest::newRow("beside the port file, newline trimmed")
            << QStringList{"exe=2222"} << QStringList{"exe=" + hex + "\n"} << 2222 << present
            << hex.toLatin1();
        QTest::newRow("CR LF and blanks trimmed")
            << QStringList{"exe=2222"} << QStringList{"exe=  tok-1\r\n"} << 2222 << present
            << QByteArray("tok-1");
        // No token file is not an error: the state is absent and the value is empty.
        QTest::newRow("no token file: a backend without tokens")
            << QStringList{"exe=2222"} << QStringList{} << 2222 << absent << QByteArray();
        QTest::newRow("token in another folder does not count")
            << QStringList{"exe=2222"} << QStringList{"cwd=" + hex} << 2222 << absent
            << QByteArray();
        // Both folders hold port and token files. Port 3333 is named by cwd's file, so cwd's token
        // is used even though exe comes earlier in the search.
        QTest::newRow("the folder whose file names the port")
            << QStringList{"exe=2222", "cwd=3333"} << QStringList{"exe=aaa", "cwd=ccc"} << 3333
            << present << QByteArray("ccc");
        // No file names 4321, so no folder's token applies.
        QTest::newRow("port from the setting has no token")
            << QStringList{} << QStringList{"exe=" + hex} << 4321 << absent << QByteArray();
        // Empty after trimming, a tab inside, non-ASCII text and a 5000-character value all make
        // the token unreadable, not absent, with an empty value.
        QTest::newRow("empty token file") << QStringList{"exe=2222"} << QStringList{"exe= \n"}
                                          << 2222 << unreadable << QByteArray();
        QTest::newRow("control characters") << QStringList{"exe=2222"} << QStringList{"exe=ab\tcd"}
                                            << 2222 << unreadable << QByteArray();
        QTest::newRow("not ASCII") << QStringList{"exe=2222"} << QStringList{"exe=令牌"} << 2222
                                   << unreadable << QByteArray();
        QTest::newRow("far too long")
            << QStringList{"exe=2222"} << QStringList{"exe=" + QString(5000, 'a')} << 2222
            << unreadable << QByteArray();
    }
    void tokenBesideThePortFileUsed() {
        QFETCH(QStringList, ports);
        QFETCH(QStringList, tokens);
        QFETCH(int, port);
        QFETCH(int, state);
        QFETCH(QByteArray, value);
        for (const QString& file : ports) {
            const int eq = file.indexOf('=');
            put(file.left(eq), "tcp_port.txt", file.mid(eq + 1).toUtf8());
        }
        for (const QString& file : tokens) {
            const int eq = file.indexOf('=');
            put(file.left(eq), "token", file.mid(eq + 1).toUtf8());
        }
        // Given a port that was already chosen, tokenFor looks for the folder whose port file
        // names that port.
        const BridgeToken token = BridgePort::tokenFor(port, exe(), cwd());
        QCOMPARE(int(token.state), state);
        QCOMPARE(token.value, value);
        // An unreadable token must also carry an error text.
        if (token.state == BridgeToken::State::unreadable)
            QVERIFY(!token.error.isEmpty());
    }

    void unreadableTokenFile() {
        put("exe", "tcp_port.txt", "2222");
        put("exe", "token", "secret");
        // Only the owner's write permission is left, so opening the file for reading should fail.
        QFile::setPermissions(folder("exe") + "/token", QFileDevice::WriteOwner);
        // A user who can read the file anyway cannot produce this case, so the test skips instead
        // of failing.
        if (QFile probe(folder("exe") + "/token"); probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
        const BridgeToken token = BridgePort::tokenFor(2222, exe(), cwd());
        QCOMPARE(token.state, BridgeToken::State::unreadable);
        QVERIFY(token.value.isEmpty());
    }

    void httpPortFileIsTheFirstThatExists() {
        // With no file anywhere, the result is an empty string.
        QCOMPARE(BridgePort::findHttpPortFile(exe(), cwd()), QString());
        // The file's content is neither read nor checked; only its existence counts.
        put("up1", "http_port.txt", "garbage is the caller's business");
        QCOMPARE(BridgePort::findHttpPortFile(exe(), cwd()), folder("up1") + "/http_port.txt");
        // Each later put lands in a folder earlier in the search order, so the result moves there.
        put("cwd", "http_port.txt", "1");
        QCOMPARE(BridgePort::findHttpPortFile(exe(), cwd()), folder("cwd") + "/http_port.txt");
        _env->set("KESTROVA_BRIDGE_DIR", folder("env"));
        put("env", "http_port.txt", "1");
        QCOMPARE(BridgePort::findHttpPortFile(exe(), cwd()), folder("env") + "/http_port.txt");
    }
};

QTEST_GUILESS_MAIN(TstBridgePort)
#include "tst_bridge_port.moc"
