#include "app/core/log/ui_debug_log.h"

#include "app/core/log/local_clock_text.h"
#include "app/core/paths.h"
#include "channel/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ks {

namespace {

// The file stays open between lines: every backend call writes one, and opening the file
// each time cost more than the call itself. A changed folder, a file that is no longer the
// one at the path (removed or moved away) or a failed write reopens it.
struct OpenLog {
    QMutex mutex;
    QFile file;
    QString folder; // the log folder `path` was made from
    QString path;
    qint64 size = 0;
#ifdef Q_OS_UNIX
    dev_t device = 0;
    ino_t inode = 0;
#endif
    LocalClockText clock;
};

OpenLog& openLog() {
    static OpenLog log;
    return log;
}

bool openAt(OpenLog& log, const QString& path) {
    log.file.close();
    log.path = path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = UserFiles::openPrivateAppend(path);
    if (fd < 0)
        return false;
    if (!log.file.open(fd, QIODevice::WriteOnly | QIODevice::Append,
                       QFileDevice::AutoCloseHandle)) {
        UserFiles::closeDescriptor(fd);
        return false;
    }
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        log.device = st.st_dev;
        log.inode = st.st_ino;
    }
#endif
    log.size = log.file.size();
    return true;
}

// Whether the open file is still the one the path names: one stat, not a file-info object.
bool stillAtPath(const OpenLog& log) {
#ifdef Q_OS_UNIX
    struct stat st {};
    const QByteArray native = QFile::encodeName(log.path);
    return ::stat(native.constData(), &st) == 0 && st.st_dev == log.device &&
           st.st_ino == log.inode;
#else
    return QFile::exists(log.path);
#endif
}

} // namespace

QString UiDebugLog::filePath() {
    return Paths::joinFile(UserFiles::logFolder(), QStringLiteral("ks_ui_debug.log"));
}

void UiDebugLog::append(const QString& text) {
    appendUtf8(text.toUtf8());
}

void UiDebugLog::appendUtf8(const QByteArray& text) {
    const QString folder = UserFiles::logFolder();
    OpenLog& log = openLog();
    QMutexLocker lock(&log.mutex);
    QByteArray line = log.clock.now();
    line.reserve(line.size() + text.size() + 2);
    line += ' ';
    line += text;
    line += '\n';
    // Diagnostics only: a failure to write is deliberately ignored.
    if (log.folder != folder || !log.file.isOpen() || !stillAtPath(log)) {
        log.folder = folder;
        if (!openAt(log, Paths::joinFile(folder, QStringLiteral("ks_ui_debug.log"))))
            return;
    }
    // Every keystroke lands here: one older copy is kept, never more.
    if (log.size > 0 && log.size + line.size() > kRotateBytes) {
        log.file.close();
        const QString old = log.path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(log.path, old);
        if (!openAt(log, log.path))
            return;
    }
    if (log.file.write(line) != line.size() || !log.file.flush()) {
        log.file.close();
        return;
    }
    log.size += line.size();
}

} // namespace ks
