#pragma once

// The applications installed for the user, as the desktop lists them in its menus. Qt-free
// like the rest of the seam.

#include <string>
#include <vector>

namespace ks::platform {

struct InstalledApplication {
    // The desktop-file id ("debian-xterm.desktop"): the same application whatever folder or
    // search found it.
    std::string id;
    // What launchApp starts.
    std::string path;
    // In the asked language where the entry has it, else the entry's own text.
    std::string name;
    std::string genericName;
    std::string comment;
    std::vector<std::string> keywords;
};

// Every application the menus show: entries that are hidden, not for this desktop, or whose
// program is missing are left out. `locale` ("zh_CN") chooses the translated texts. Reads a
// few hundred small files; call it off the keystroke path and keep the result.
std::vector<InstalledApplication> installedApplications(const std::string& locale);

// The desktop-file id of an entry's path: the file name, or, for an entry below an
// "applications" folder, its path below that folder with '/' turned into '-'.
inline std::string desktopFileId(const std::string& path) {
    const std::string marker = "/applications/";
    const std::size_t at = path.rfind(marker);
    std::string id = at == std::string::npos ? path.substr(path.find_last_of("/\\") + 1)
                                             : path.substr(at + marker.size());
    for (char& c : id)
        if (c == '/')
            c = '-';
    return id;
}

} // namespace ks::platform
