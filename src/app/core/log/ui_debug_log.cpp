#include "app/core/log/ui_debug_log.h"

#include "app/core/log/local_clock_text.h"
#include "app/core/paths.h"
#include "channel/user_files.h"
#include "platform/file_gone_watch.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <memory>
#include <optional>
#include <utility>

namespace ks {

namespace {

// The file stays open between lines: every backend call writes one, and opening the file
// each time cost more than the call itself. A changed folder, a file that is no longer the
// one at the path (removed, moved away or replaced) or a failed write reopens it. Where the
// system keeps a queue of changes to the file and its folder, a line reads that queue instead
// of looking the path up (the lookup cost as much as the write). Each line is one write to the descriptor, with no buffer of ours in between, so a line logged
// just before a crash is in the file.
struct OpenLog {
    QMutex mutex;
    int fd = -1;
    // What the log folder was worked out from, and the folder `path` was made from.
    QByteArray folderKey;
    QString folder;
    QString path;
    QByteArray nativePath;
    qint64 size = 0;
    std::optional<platform::FileIdentity> identity;
    std::unique_ptr<platform::FileGoneWatch> watch;
    LocalClockText clock;
};

OpenLog& openLog() {
    static OpenLog log;
    return log;
}

void closeLog(OpenLog& log) {
    UserFiles::closeDescriptor(std::exchange(log.fd, -1));
    log.identity.reset();
    log.watch.reset();
}

bool openAt(OpenLog& log, const QString& path) {
    closeLog(log);
    log.path = path;
    log.nativePath = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = UserFiles::openPrivateAppend(path);
    if (fd < 0)
        return false;
    log.fd = fd;
    log.identity = platform::identityOf(fd);
    log.watch = std::make_unique<platform::FileGoneWatch>(log.nativePath.constData());
    log.size = QFileInfo(path).size();
    return true;
}

// Whether the open file is still the one the path names: the watch's word, or where there is
// no watch one stat (not a file-info object).
bool stillAtPath(OpenLog& log) {
    if (log.watch && log.watch->active())
        return !log.watch->gone();
    return log.identity && platform::identityAt(log.nativePath.constData()) == log.identity;
}

} // namespace

QString UiDebugLog::filePath() {
    return Paths::joinFile(UserFiles::logFolder(), QStringLiteral("ks_ui_debug.log"));
}

void UiDebugLog::append(const QString& text) {
    appendUtf8(text.toUtf8());
}

void UiDebugLog::appendUtf8(const QByteArray& text) {
    // The folder is worked out again only when a variable it comes from changed or the file
    // has to be opened anew (the fallback folder is checked to be private then, not per line).
    const QByteArray folderKey = UserFiles::logFolderKey();
    OpenLog& log = openLog();
    QMutexLocker lock(&log.mutex);
    QByteArray line = log.clock.now();
    line.reserve(line.size() + text.size() + 2);
    line += ' ';
    line += text;
    line += '\n';
    // Diagnostics only: a failure to write is deliberately ignored.
    if (log.folderKey != folderKey || log.fd < 0 || !stillAtPath(log)) {
        const QString folder = UserFiles::logFolder();
        log.folderKey = folderKey;
        if (log.folder != folder || log.fd < 0 || !stillAtPath(log)) {
            log.folder = folder;
            if (!openAt(log, Paths::joinFile(folder, QStringLiteral("ks_ui_debug.log"))))
                return;
        }
    }
    // Every keystroke lands here: one older copy is kept, never more.
    if (log.size > 0 && log.size + line.size() > kRotateBytes) {
        closeLog(log);
        const QString old = log.path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(log.path, old);
        if (!openAt(log, log.path))
            return;
    }
    if (!platform::writeAll(log.fd, line.constData(), size_t(line.size()))) {
        closeLog(log);
        return;
    }
    log.size += line.size();
}

} // namespace ks
