#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {

namespace {

// Once per path: a log that is refused on every line must not flood the terminal.
void reportRefusedOnce(const std::string& path, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(path).second)
        return;
    std::fprintf(stderr, "kestrova: refused %s: %s\n", path.c_str(), why);
}

bool ensurePrivate(const QString& path) {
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
        reportRefusedOnce(path.toStdString(), "not a folder of this user");
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString cacheFolder() {
    return QDir(QDir::homePath()).filePath(QStringLiteral(".cache/kestrova"));
}

} // namespace

bool ensurePrivateFolder(const std::string& path) {
    return ensurePrivate(QString::fromStdString(path));
}

int openPrivateAppend(const std::string& path) {
    // Non-blocking only for the open itself: a FIFO planted at the path must not hang us.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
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
}

void closeDescriptor(int fd) {
    if (fd >= 0)
        ::close(fd);
}

std::FILE* openPrivateAppendStream(const std::string& path) {
    const int fd = openPrivateAppend(path);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "a");
    if (!f)
        ::close(fd);
    return f;
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

std::optional<FileIdentity> identityAt(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

std::string currentFolder() {
    // Most folders fit the first buffer; a deeper one gets a bigger one.
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.data()));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string fallbackLogFolder() {
    // The system temporary folder is shared by every user of the machine.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("kestrova"));
        if (ensurePrivate(folder))
            return folder.toStdString();
    }
    const QString cache = cacheFolder();
    ensurePrivate(cache);
    return cache.toStdString();
}

std::string privateServerName(const std::string& name) {
    const QString serverName = QString::fromStdString(name);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(serverName).toStdString();
    // A bare name would land in the shared temporary folder, where another user's socket
    // collides with ours. A folder of our own instead, checked before each use.
    const QString own =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("kestrova-%1").arg(static_cast<qulonglong>(::geteuid())));
    if (ensurePrivate(own))
        return QDir(own).filePath(serverName).toStdString();
    // Someone else holds that name: the user's own cache folder.
    const QString cache = cacheFolder();
    ensurePrivate(cache);
    return QDir(cache).filePath(serverName).toStdString();
}

} // namespace ks::platform
