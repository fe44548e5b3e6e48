#include "app/core/log/ui_debug_log.h"

#include "app/core/paths.h"
#include "channel/user_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace ks {

namespace {

// The file stays open between lines: every backend call writes one, and opening the file
// each time cost more than the call itself. A changed folder or a failed write reopens it.
struct OpenLog {
    QMutex mutex;
    QFile file;
    QString path;
    qint64 size = 0;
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
    log.size = log.file.size();
    return true;
}

} // namespace

QString UiDebugLog::filePath() {
    return Paths::joinFile(UserFiles::logFolder(), QStringLiteral("ks_ui_debug.log"));
}

void UiDebugLog::append(const QString& text) {
    const QString path = filePath();
    const QByteArray line =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text + u'\n').toUtf8();
    OpenLog& log = openLog();
    QMutexLocker lock(&log.mutex);
    // Diagnostics only: a failure to write is deliberately ignored.
    if (log.path != path || !log.file.isOpen() || !QFile::exists(path)) {
        if (!openAt(log, path))
            return;
    }
    // Every keystroke lands here: one older copy is kept, never more.
    if (log.size > 0 && log.size + line.size() > kRotateBytes) {
        log.file.close();
        const QString old = path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(path, old);
        if (!openAt(log, path))
            return;
    }
    if (log.file.write(line) != line.size() || !log.file.flush()) {
        log.file.close();
        return;
    }
    log.size += line.size();
}

} // namespace ks
