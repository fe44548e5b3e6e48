/*
 * Test helpers for settings that hold secrets. They capture the app's log lines, run a private
 * keyring daemon as the Secret Service on the session bus, and scan files for secrets stored in
 * plain form. AppLogCapture installs a global Qt message handler that keeps messages of one
 * logging category in a mutex-guarded list and passes every message on to the handler installed
 * before it. KeyringDaemon must be started before secret storage is used, and it stops its process
 * when destroyed.
 */
#include "secrets_test_support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>
#include <csignal>
#include <sys/prctl.h>

namespace ks::test {

namespace {
// Shared by the handler and the capture object. The handler runs on whichever thread logs, which
// is why access goes through the mutex.
QMutex gMutex;
QStringList gLines;
QtMessageHandler gPrevious = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "kestrova.app") {
        QMutexLocker lock(&gMutex);
        gLines.append(message);
    }
    // Every message is passed on to the previously installed handler, so the test output stays
    // unchanged.
    if (gPrevious)
        gPrevious(type, context, message);
}
} // namespace

AppLogCapture::AppLogCapture() {
    clear();
    // The list is cleared before the handler is installed, so only messages logged after
    // construction are kept.
    gPrevious = qInstallMessageHandler(handler);
}

AppLogCapture::~AppLogCapture() {
    // Puts back whichever handler was in place before this capture.
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
}

// Returns a copy taken under the lock, so callers can iterate over it while logging goes on.
QStringList AppLogCapture::lines() const {
    QMutexLocker lock(&gMutex);
    return gLines;
}

QStringList AppLogCapture::linesStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines()) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

void AppLogCapture::clear() {
    QMutexLocker lock(&gMutex);
    gLines.clear();
}

KeyringDaemon::~KeyringDaemon() {
    // Asks the daemon to end and waits 3 seconds, killing it if it is still alive. It then waits
    // one more second so the process is reaped.
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(1000);
    }
}

// Returns an empty string on success, otherwise the reason the daemon could not be brought up.
QString KeyringDaemon::start() {
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("no session bus: run under dbus-run-session (ctest does)");
    // If the service were already registered, the wait below would pass at once without this
    // daemon being the one that answers.
    if (bus.interface()->isServiceRegistered(service))
        return QStringLiteral(
            "a Secret Service already runs on this bus; run under dbus-run-session");
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        return QStringLiteral("gnome-keyring-daemon is missing (scripts/deps.sh installs it)");
    const QString home = _home.path();
    QDir().mkpath(home + "/data");
    QDir().mkpath(home + "/run");
    // The runtime directory must be accessible only to its owner, as the XDG base directory rules
    // require.
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    _process.setProcessEnvironment(env);
    // Gone with the test even if it crashes; a keyring left behind would outlive the bus.
    _process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the login keyring's password from stdin, so no prompt is ever needed.
    _process.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!_process.waitForStarted(5000))
        return _process.errorString();
    // The password goes to stdin, and the channel is then closed so the daemon sees the end of
    // input.
    _process.write("test-keyring-password");
    _process.waitForBytesWritten(3000);
    _process.closeWriteChannel();
    QDeadlineTimer deadline(10000);
    // Polls for up to 10 seconds, handling events in 50 ms slices and sleeping 20 ms between
    // tries.
    while (!bus.interface()->isServiceRegistered(service)) {
        if (deadline.hasExpired())
            return QStringLiteral("the keyring daemon did not register on the bus");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return {};
}

// Reads every file under each root, hidden ones included. A path is reported once if any plain
// value appears in it as UTF-8, as UTF-16 in native byte order, or as base64 of its UTF-8.
QStringList filesHoldingPlaintext(const QStringList& roots, const QStringList& plains,
                                  QStringList* scanned) {
    QStringList found;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // scanned is optional; when given, it receives every path visited, whether it matched
            // or not.
            if (scanned)
                *scanned << path;
            const QByteArray bytes = readBytes(path);
            for (const QString& plain : plains) {
                const QByteArray utf8 = plain.toUtf8();
                const QByteArray utf16(reinterpret_cast<const char*>(plain.utf16()),
                                       plain.size() * 2);
                if (bytes.contains(utf8) || bytes.contains(utf16) ||
                    bytes.contains(utf8.toBase64())) {
                    found << path;
                    // One match is enough, so the remaining values are not checked for this file.
                    break;
                }
            }
        }
    }
    return found;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    // Parent directories are created first, and the result is true only when the whole buffer was
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QJsonObject readJsonObject(const QString& path) {
    // An unreadable file, bad JSON and a root that is not an object all give an empty object.
    return QJsonDocument::fromJson(readBytes(path)).object();
}

} // namespace ks::test
