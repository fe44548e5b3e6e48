#pragma once

#include <QString>
#include <QStringList>

namespace ks {

// Where file search looks and where it keeps its index, from the environment and Paths.
class FileSearchPaths {
public:
    // USERPROFILE (or the home folder) when set; else HOMEDRIVE + HOMEPATH when both are set;
    // else HOME; else the folder that holds the users' profiles.
    static QString profileFolder();
    // <LOCALAPPDATA | profile folder> / Kestrova / file_index.json
    static QString indexFile();
    // The personal folders, the application folders, then mounted data drives.
    static QStringList indexRoots();
    // The profile folder, the application folders, then mounted data drives.
    static QStringList scanRoots();
    // Folder names the index never enters (exact, case-sensitive).
    static QStringList excludedNames();
};

} // namespace ks
