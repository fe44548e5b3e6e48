#include "app/core/files/file_search_platform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {
namespace file_platform {

namespace {

EntryKind kindFromMode(mode_t mode) {
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

} // namespace

bool listFolder(const QByteArray& folder, std::vector<std::pair<QByteArray, EntryKind>>& out,
                QString* error) {
    out.clear();
    // Links inside a tree are never handed back as folders, so only a root that is itself a
    // link (a moved Documents folder) is entered through one, as the user expects.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("cannot list %1: %2")
                         .arg(decodePath(folder), QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        EntryKind kind = EntryKind::Other;
        switch (entry->d_type) {
        case DT_DIR:
            kind = EntryKind::Folder;
            break;
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_LNK:
            kind = EntryKind::Link;
            break;
        case DT_UNKNOWN: {
            // Some file systems leave the type out of the listing; ask without following.
            struct stat st;
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                kind = kindFromMode(st.st_mode);
            break;
        }
        default:
            break;
        }
        out.emplace_back(QByteArray(name), kind);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        out.clear();
        if (error)
            *error = QStringLiteral("cannot list %1: %2")
                         .arg(decodePath(folder), QString::fromLocal8Bit(std::strerror(readError)));
        return false;
    }
    return true;
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name) {
    QByteArray path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    if (!path.endsWith('/'))
        path.append('/');
    path.append(name);
    return path;
}

QString decodePath(const QByteArray& path) {
    return QFile::decodeName(path);
}

QByteArray encodePath(const QString& path) {
    return QFile::encodeName(path);
}

QString usersFolder() {
    return QStringLiteral("/home");
}

QStringList personalFolders(const QString& profile) {
    static const std::pair<QStandardPaths::StandardLocation, const char*> kFolders[] = {
        {QStandardPaths::DesktopLocation, "Desktop"},
        {QStandardPaths::DocumentsLocation, "Documents"},
        {QStandardPaths::DownloadLocation, "Downloads"},
        {QStandardPaths::PicturesLocation, "Pictures"},
        {QStandardPaths::MoviesLocation, "Videos"},
        {QStandardPaths::MusicLocation, "Music"},
    };
    // The XDG user folders (possibly renamed or translated) belong to the session's own home;
    // a profile given by the environment gets the plain names below it.
    const QString home = QDir::cleanPath(QDir::homePath());
    const bool ownHome = QDir::cleanPath(profile) == home;
    QStringList folders;
    for (const auto& [location, name] : kFolders) {
        QString folder;
        if (ownHome) {
            folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
            // xdg-user-dirs points a folder the user turned off at the home folder itself;
            // indexing all of home from there would ignore the depth and root rules.
            if (folder.isEmpty() || folder == home)
                folder.clear();
        }
        if (folder.isEmpty())
            folder = QDir(profile).filePath(QLatin1String(name));
        folders.append(folder);
    }
    return folders;
}

QStringList applicationFolders() {
    return {QStringLiteral("/usr/share/applications"), QStringLiteral("/opt")};
}

QStringList dataDrives() {
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))))
            drives.append(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

QStringList systemExcludedNames() {
    // The trash folders freedesktop desktops keep at the top of every drive, and the
    // file system's own recovery folder.
    return {QStringLiteral(".Trash"), QStringLiteral(".Trash-%1").arg(::getuid()),
            QStringLiteral("lost+found")};
}

} // namespace file_platform

namespace {

// Linux has no such program: every question answers "none" without spawning anything.
class UnsupportedEverythingSystem final : public EverythingSystem {
public:
    bool supported() const override { return false; }
    QString environment(const char*) const override { return {}; }
    QString applicationFolder() const override { return {}; }
    bool fileExists(const QString&) const override { return false; }
    Outcome run(const QString&, const QStringList&, bool, int) override { return {}; }
    bool startDetached(const QString&, const QStringList&, QString* error) override {
        if (error)
            *error = QStringLiteral("not supported on this system");
        return false;
    }
    void pause(int) override {}
};

} // namespace

std::unique_ptr<EverythingSystem> EverythingSystem::create() {
    return std::make_unique<UnsupportedEverythingSystem>();
}

} // namespace ks
