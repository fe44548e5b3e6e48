/*
 * Derives file search's locations from the environment, Paths and the platform seam: profileFolder
 * supplies the fallback chain that indexFile, indexRoots and scanRoots build on, and excludedNames
 * joins a fixed list with the system's own names.
 */
#include "app/core/files/file_search_paths.h"

#include "app/core/files/file_search_platform.h"
#include "app/core/paths.h"

namespace ks {

QString FileSearchPaths::profileFolder() {
    const QString profile = Paths::userProfile();
    if (!profile.isEmpty())
        return profile;
    // Both must be set because each holds only part of the path, e.g. C: and \Users\a join to
    // C:\Users\a.
    if (qEnvironmentVariableIsSet("HOMEDRIVE") && qEnvironmentVariableIsSet("HOMEPATH"))
        return qEnvironmentVariable("HOMEDRIVE") + qEnvironmentVariable("HOMEPATH");
    // Some Windows-style variables set and USERPROFILE not among them: the user's files are
    // still in their own home, never in the folder of all users.
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    return file_platform::usersFolder();
}

QString FileSearchPaths::indexFile() {
    QString base = Paths::localAppData();
    if (base.isEmpty())
        base = profileFolder();
    // Places the index file in the application's own folder under the chosen base.
    return Paths::joinFile(Paths::joinFile(base, QStringLiteral("Kestrova")),
                           QStringLiteral("file_index.json"));
}

QStringList FileSearchPaths::indexRoots() {
    return file_platform::personalFolders(profileFolder()) + file_platform::applicationFolders() +
           file_platform::dataDrives();
}

// Unlike indexRoots, the whole profile folder is one root rather than its personal folders.
QStringList FileSearchPaths::scanRoots() {
    return QStringList{profileFolder()} + file_platform::applicationFolders() +
           file_platform::dataDrives();
}

QStringList FileSearchPaths::excludedNames() {
    return QStringList{QStringLiteral("node_modules"), QStringLiteral(".git"),
                       QStringLiteral(".cache"),       QStringLiteral("AppData"),
                       QStringLiteral("Windows"),      QStringLiteral("ProgramData"),
                       QStringLiteral("$Recycle.Bin"), QStringLiteral("System Volume Information"),
                       QStringLiteral("WinSxS")} +
           file_platform::systemExcludedNames();
}

} // namespace ks
