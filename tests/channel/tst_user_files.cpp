// The per-user files of both process roles: where the diagnostic logs go, that every file and
// folder the program makes there is the user's alone, that a planted link or FIFO is refused,
// the UI log's rotation and the capsule socket's folder.
#include "app/core/log/ui_debug_log.h"
#include "channel/capsule_frame.h"
#include "channel/user_files.h"
#include "host/debug_log.h"
#include "host/window/wm_log.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ks;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the calls write to stderr while it runs.
QByteArray captureStderr(const QString& file, const std::function<void()>& run) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return readAll(file);
}

// The three diagnostic logs, each written once.
void writeEveryLog(const QString& text) {
    DebugLog::close();
    DebugLog::line(text.toStdString());
    WmLog::size(10, 20, platform::Rect{1, 2, 3, 4});
    UiDebugLog::append(text);
}

} // namespace

class TstUserFiles : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    test::ScopedEnv _env;

    QString root() const {
        return _tmp.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // Nothing named by a variable: the fallbacks decide.
    void clearTemporaryVariables() {
        for (const char* name : {"TEMP", "TMP", "TMPDIR", "XDG_RUNTIME_DIR"})
            _env.unset(name);
    }

private slots:
    void init() {
        QVERIFY(_tmp.isValid());
        QVERIFY(QDir().mkpath(root()));
        _env.set("HOME", root() + "/home");
    }
    void cleanup() { DebugLog::close(); }

    void logFolderChoice_data() {
        QTest::addColumn<QStringList>("set"); // NAME=relative folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("TEMP first") << QStringList{"TEMP=a", "TMP=b", "TMPDIR=c"} << "a";
        QTest::newRow("then TMP") << QStringList{"TMP=b", "TMPDIR=c", "XDG_RUNTIME_DIR=run"} << "b";
        QTest::newRow("then TMPDIR") << QStringList{"TMPDIR=c", "XDG_RUNTIME_DIR=run"} << "c";
        QTest::newRow("runtime folder") << QStringList{"XDG_RUNTIME_DIR=run"} << "run/kestrova";
        QTest::newRow("runtime folder missing")
            << QStringList{"XDG_RUNTIME_DIR=gone"} << "home/.cache/kestrova";
        QTest::newRow("nothing set") << QStringList{} << "home/.cache/kestrova";
    }
    void logFolderChoice() {
        QFETCH(QStringList, set);
        QFETCH(QString, expected);
        clearTemporaryVariables();
        QVERIFY(QDir().mkpath(root() + "/run"));
        for (const QString& pair : set) {
            const QString name = pair.section(u'=', 0, 0);
            _env.set(name.toLatin1().constData(), root() + u'/' + pair.section(u'=', 1));
        }
        QCOMPARE(UserFiles::logFolder(), root() + u'/' + expected);
        // Never the shared temporary folder on its own.
        QVERIFY(!UserFiles::logFolder().startsWith(QStringLiteral("/tmp/ks")));
    }

    // Everything the logs and the capsule socket make without a variable naming a folder:
    // files 0600, folders 0700, also the ~/.cache the program had to make itself.
    void everyFileTheProgramMakesIsPrivate() {
        clearTemporaryVariables();
        const QString run = root() + "/run";
        QVERIFY(QDir().mkpath(run));
        QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        _env.set("XDG_RUNTIME_DIR", run);
        writeEveryLog("typed text");
        _env.unset("XDG_RUNTIME_DIR");
        writeEveryLog("typed text");
        _env.set("TMPDIR", root() + "/tmp");
        QVERIFY(QDir().mkpath(root() + "/tmp"));
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const QString socket = capsuleLinkName();
        QCOMPARE(QFileInfo(socket).absolutePath(),
                 root() + QStringLiteral("/tmp/kestrova-%1").arg(::geteuid()));
        QVERIFY2(server.listen(socket), qPrintable(server.errorString()));

        QStringList seen;
        for (const QString& top : {run, root() + "/home", root() + "/tmp"}) {
            QDirIterator it(top,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const mode_t mode = modeOf(path);
                seen.append(path.mid(root().size() + 1));
                if (S_ISDIR(mode))
                    QVERIFY2((mode & 0777) == 0700, qPrintable(path));
                else if (S_ISSOCK(mode))
                    QVERIFY2((mode & 077) == 0, qPrintable(path));
                else
                    QVERIFY2(S_ISREG(mode) && (mode & 0777) == 0600, qPrintable(path));
            }
        }
        seen.sort();
        const QString sock = QStringLiteral("tmp/kestrova-%1").arg(::geteuid());
        QCOMPARE(seen, (QStringList{"home/.cache", "home/.cache/kestrova",
                                    "home/.cache/kestrova/ks_debug.log",
                                    "home/.cache/kestrova/ks_ui_debug.log",
                                    "home/.cache/kestrova/ks_wm.log", "run/kestrova",
                                    "run/kestrova/ks_debug.log", "run/kestrova/ks_ui_debug.log",
                                    "run/kestrova/ks_wm.log", sock, sock + "/Kestrova_Capsule"}));
        QVERIFY(readAll(run + "/kestrova/ks_debug.log").endsWith(" | typed text\n"));
        QVERIFY(readAll(run + "/kestrova/ks_ui_debug.log").endsWith(" typed text\n"));
        QVERIFY(readAll(run + "/kestrova/ks_wm.log").endsWith(" WM_SIZE 10x20 rect=1,2,3,4\n"));
    }

    // A link planted at a log's path is not followed: its target stays untouched, the link
    // stays a link, and the refusal is reported once however many lines are refused.
    void linkAtALogPathIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("debug") << "ks_debug.log";
        QTest::newRow("wm") << "ks_wm.log";
        QTest::newRow("ui") << "ks_ui_debug.log";
    }
    void linkAtALogPathIsRefused() {
        QFETCH(QString, name);
        clearTemporaryVariables();
        _env.set("TEMP", root());
        const QString target = root() + "/victim";
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.close();
        QVERIFY(QFile::link(target, root() + u'/' + name));
        const QByteArray err = captureStderr(root() + "/stderr", [] {
            writeEveryLog("secret");
            writeEveryLog("secret");
        });
        QCOMPARE(readAll(target), QByteArray());
        QVERIFY(S_ISLNK(modeOf(root() + u'/' + name)));
        QCOMPARE(err.count(QFile::encodeName(root() + u'/' + name)), 1);
        QVERIFY(err.contains("symbolic link"));
    }

    // A FIFO would block a writer until someone reads it; another user's file or an old log
    // that others could read are handled too.
    void plantedOrLooseFiles() {
        const QString fifo = root() + "/fifo.log";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(UserFiles::openPrivateAppend(fifo), -1);
        const QString loose = root() + "/loose.log";
        QFile f(loose);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old\n");
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(loose).constData(), 0644), 0);
        const int fd = UserFiles::openPrivateAppend(loose);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "new\n", 4), ssize_t(4));
        UserFiles::closeDescriptor(fd);
        QCOMPARE(modeOf(loose) & 0777, mode_t(0600));
        QCOMPARE(readAll(loose), QByteArray("old\nnew\n"));
    }

    void privateFolderChecks() {
        const QString loose = root() + "/loose";
        QVERIFY(QDir().mkpath(loose));
        QCOMPARE(::chmod(QFile::encodeName(loose).constData(), 0755), 0);
        QVERIFY(UserFiles::ensurePrivateFolder(loose));
        QCOMPARE(modeOf(loose) & 0777, mode_t(0700));
        const QString link = root() + "/link";
        QVERIFY(QFile::link(loose, link));
        QVERIFY(!UserFiles::ensurePrivateFolder(link));
        const QString file = root() + "/file";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!UserFiles::ensurePrivateFolder(file));
        QVERIFY(!UserFiles::ensurePrivateFolder(file + "/below"));
        if (::geteuid() == 0) {
            // Another user's folder under the name: refused, not taken over.
            const QString theirs = root() + "/theirs";
            QVERIFY(QDir().mkpath(theirs));
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
            QVERIFY(!UserFiles::ensurePrivateFolder(theirs));
        }
    }

    // The UI log keeps one older copy: the file that grew past the limit becomes .1, the
    // copy before it is gone.
    void uiLogRotatesKeepingOneOldCopy() {
        clearTemporaryVariables();
        _env.set("TEMP", root());
        const QString log = root() + "/ks_ui_debug.log";
        UiDebugLog::append("first");
        // With its time stamp this brings the file to just under the limit.
        const QString big(int(UiDebugLog::kRotateBytes) - 60, u'x');
        UiDebugLog::append(big);
        QCOMPARE(readAll(log).count('\n'), 2);
        QVERIFY(!QFile::exists(log + ".1"));
        UiDebugLog::append("after the limit");
        QVERIFY(readAll(log + ".1").endsWith(big.toUtf8() + '\n'));
        QCOMPARE(readAll(log + ".1").count('\n'), 2);
        QVERIFY(readAll(log).endsWith(" after the limit\n"));
        QCOMPARE(readAll(log).count('\n'), 1);
        UiDebugLog::append(big); // goes over: "after the limit" becomes the old copy
        UiDebugLog::append("again over the limit"); // over again: the big line does
        QVERIFY(readAll(log + ".1").endsWith(big.toUtf8() + '\n'));
        QCOMPARE(readAll(log + ".1").count('\n'), 1);
        QVERIFY(readAll(log).endsWith(" again over the limit\n"));
        QCOMPARE(readAll(log).count('\n'), 1);
        QCOMPARE(QDir(root()).entryList({"ks_ui_debug.log*"}, QDir::Files).size(), 2);
        QCOMPARE(modeOf(log) & 0777, mode_t(0600));
        QCOMPARE(modeOf(log + ".1") & 0777, mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TstUserFiles)
#include "tst_user_files.moc"
