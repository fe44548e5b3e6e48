#pragma once

#include <QString>

namespace ks {

// Per-user folders. The Windows-style variables (LOCALAPPDATA, APPDATA, USERPROFILE, TEMP) are
// honoured when set, with their fallback chains; an environment that carries none of the
// first three is a plain Linux session, where the XDG folders stand in for them.
class Paths {
public:
    // The value of a folder variable, or its Linux stand-in, or empty when it counts as unset.
    static QString localAppData(); // XDG data home
    static QString appData();      // XDG config home
    static QString userProfile();  // home folder
    static QString temp();         // TEMP, else the system temporary folder

    // <LOCALAPPDATA | APPDATA | "."> / Kestrova — settings.json and secrets.dat live here.
    static QString settingsFolder();
    // <LOCALAPPDATA | temporary folder> / Kestrova — the error log lives here.
    static QString errorLogFolder();

    static QString joinFile(const QString& folder, const QString& name);

private:
    static QString _folderVar(const char* name, int standIn);
};

} // namespace ks
