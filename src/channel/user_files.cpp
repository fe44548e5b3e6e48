#include "channel/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <mutex>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ks::UserFiles {

namespace {

QString firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

#ifndef Q_OS_WIN
// Once per path: a log that is refused on every line must not flood the terminal.
void reportRefusedOnce(const QString& path, const char* why) {
    static std::mutex mutex;
    static QSet<QString> reported;
    std::lock_guard lock(mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    std::fprintf(stderr, "kestrova: refused %s: %s\n", qUtf8Printable(path), why);
}
#endif

} // namespace

QString logFolder() {
    const QString named = firstSet({"TEMP", "TMP", "TMPDIR"});
    if (!named.isEmpty())
        return named;
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    // The system temporary folder is shared by every user of the machine.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("kestrova"));
        if (ensurePrivateFolder(folder))
            return folder;
    }
    const QString cache = QDir(QDir::homePath()).filePath(QStringLiteral(".cache/kestrova"));
    ensurePrivateFolder(cache);
    return cache;
#endif
}

bool ensurePrivateFolder(const QString& path) {
#ifdef Q_OS_WIN
    return QDir().mkpath(path);
#else
    // Missing folders above are made 0700 as well (as for ~/.cache on a fresh account);
    // existing ones are left as they are.
    QStringList missing;
    for (QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo::exists(p) && !p.isEmpty() && p != QStringLiteral("/");
         p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString& p : missing)
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        reportRefusedOnce(path, "not a folder of this user");
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
#endif
}

int openPrivateAppend(const QString& path) {
#ifdef Q_OS_WIN
    return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                    _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking only for the open itself: a FIFO planted at the path must not hang us.
    const int fd =
        ::open(native.constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            reportRefusedOnce(path, "it is a symbolic link");
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        reportRefusedOnce(path, "not a regular file of this user");
        ::close(fd);
        return -1;
    }
    // A log written by an earlier version may still be readable by others.
    if ((st.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
#endif
}

void closeDescriptor(int fd) {
    if (fd < 0)
        return;
#ifdef Q_OS_WIN
    ::_close(fd);
#else
    ::close(fd);
#endif
}

std::FILE* openPrivateAppendStream(const QString& path) {
    const int fd = openPrivateAppend(path);
    if (fd < 0)
        return nullptr;
#ifdef Q_OS_WIN
    std::FILE* f = ::_fdopen(fd, "a");
#else
    std::FILE* f = ::fdopen(fd, "a");
#endif
    if (!f)
        closeDescriptor(fd);
    return f;
}

} // namespace ks::UserFiles
