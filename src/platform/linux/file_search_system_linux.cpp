#include "platform/file_search_system.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {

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

std::string listError(const std::string& folder, int code) {
    return "cannot list " + folder + ": " + std::strerror(code);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

bool listFolder(const std::string& folder, FolderListing& out, std::string* error) {
    out.clear();
    // Links inside a tree are never handed back as folders, so only a root that is itself a
    // link (a moved Documents folder) is entered through one, as the user expects.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = listError(folder, code);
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
        out.add(name, kind);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        out.clear();
        if (error)
            *error = listError(folder, readError);
        return false;
    }
    return true;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::string nativePath(std::string_view path) {
    return std::string(path);
}

std::string usersFolder() {
    return "/home";
}

std::vector<std::string> personalFolders(const std::string& profile) {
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
    const QString profileFolder = QString::fromStdString(profile);
    const QString home = QDir::cleanPath(QDir::homePath());
    const bool ownHome = QDir::cleanPath(profileFolder) == home;
    std::vector<std::string> folders;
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
            folder = QDir(profileFolder).filePath(QLatin1String(name));
        folders.push_back(utf8(folder));
    }
    return folders;
}

std::vector<std::string> applicationFolders() {
    return {"/usr/share/applications", "/opt"};
}

std::vector<std::string> dataDrives() {
    std::vector<std::string> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))))
            drives.push_back(utf8(root));
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

std::vector<std::string> systemExcludedNames() {
    // The trash folders freedesktop desktops keep at the top of every drive, and the
    // file system's own recovery folder.
    return {".Trash", ".Trash-" + std::to_string(::getuid()), "lost+found"};
}

} // namespace ks::platform
