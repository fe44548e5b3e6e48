// The whole program in folders of its own, run until both processes are up (logs written,
// capsule socket listening, backend started): every file it made in its home, runtime and
// temporary folders is readable by this user alone (0600), every folder enterable by this user
// alone (0700). A socket may carry the owner's execute bit as well (0700 or 0600): what keeps
// others out of it is that nobody else may write to it, and the peer is checked on connect.
// Left out: the shader caches the system's graphics driver and Qt's scene graph keep in the
// cache folder by their own rules; they hold compiled shaders, nothing of the user's.
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

const char* const kNotOurs[] = {"home/.cache/mesa_shader_cache", "home/.cache/qtshadercache-"};

bool isNotOurs(const QString& relative) {
    for (const char* prefix : kNotOurs)
        if (relative.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Everything below `root`, folders included, without following links.
QStringList everythingBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Why `path` is not private, or nothing when it is.
QString whyNotPrivate(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {}; // gone since it was listed (a lock file, a socket being replaced)
    const unsigned mode = st.st_mode & 07777;
    const QString octal = QString::number(mode, 8);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("owned by uid %1").arg(st.st_uid);
    if (S_ISDIR(st.st_mode))
        return mode == 0700 ? QString() : QStringLiteral("folder with mode %1").arg(octal);
    if (S_ISREG(st.st_mode))
        return mode == 0600 ? QString() : QStringLiteral("file with mode %1").arg(octal);
    if (S_ISSOCK(st.st_mode))
        return (mode & 077) == 0 && (mode & 0600) == 0600
                   ? QString()
                   : QStringLiteral("socket with mode %1").arg(octal);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("neither file, folder nor socket (mode %1)").arg(octal);
}

} // namespace

class TstPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void everythingTheProgramWritesIsPrivate() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString root = QDir(tmp.path()).canonicalPath();
        QProcessEnvironment env = ks::test::isolatedProgramEnvironment(root);
        // The folders the test made for the program are the test's, not the program's.
        const QStringList preMade = everythingBelow(root);
        const QSet<QString> before(preMade.begin(), preMade.end());

        QProcess desk;
        desk.setProcessEnvironment(env);
        desk.setProcessChannelMode(QProcess::ForwardedChannels);
        desk.start(KS_DESK_EXE, {});
        QVERIFY(desk.waitForStarted(10000));
        auto stop = qScopeGuard([&] {
            desk.terminate();
            if (!desk.waitForFinished(10000)) {
                desk.kill();
                desk.waitForFinished(5000);
            }
        });
        QFile log(QDir(root).filePath("ks_debug.log"));
        const auto logText = [&] {
            if (!log.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray all = log.readAll();
            log.close();
            return all;
        };
        // Both processes have made their windows and channels, and the capsule has connected
        // and said it is ready.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("OnCreate done, main window ready"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Capsule process OnCreate done"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Capsule process ready"), 60000);

        QStringList made;
        QStringList faults;
        for (const QString& path : everythingBelow(root)) {
            if (before.contains(path) || isNotOurs(QDir(root).relativeFilePath(path)))
                continue;
            made << QDir(root).relativeFilePath(path);
            const QString why = whyNotPrivate(path);
            if (!why.isEmpty())
                faults << QDir(root).relativeFilePath(path) + QStringLiteral(": ") + why;
        }
        qInfo("checked: %s", qPrintable(made.join(QStringLiteral(", "))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        QVERIFY(made.contains("ks_debug.log"));
    }
};

QTEST_GUILESS_MAIN(TstPrivateFiles)
#include "tst_private_files.moc"
