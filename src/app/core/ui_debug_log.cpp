#include "app/core/ui_debug_log.h"

#include "app/core/paths.h"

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
};

OpenLog& openLog() {
    static OpenLog log;
    return log;
}

} // namespace

QString UiDebugLog::filePath() {
    return Paths::joinFile(Paths::temp(), QStringLiteral("ks_ui_debug.log"));
}

void UiDebugLog::append(const QString& text) {
    const QString path = filePath();
    const QByteArray line =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text + u'\n').toUtf8();
    OpenLog& log = openLog();
    QMutexLocker lock(&log.mutex);
    // Diagnostics only: a failure to write is deliberately ignored.
    if (log.file.fileName() != path || !log.file.isOpen() || !QFile::exists(path)) {
        log.file.close();
        QDir().mkpath(QFileInfo(path).absolutePath());
        log.file.setFileName(path);
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    if (log.file.write(line) != line.size() || !log.file.flush())
        log.file.close();
}

} // namespace ks
