/*
 * Resolves per-user folders from environment variables, with Qt's standard locations as the
 * fallback; settingsFolder and errorLogFolder build the application folder on top of them.
 */
#include "app/core/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace ks {

namespace {

bool windowsStyleEnvironment() {
    return qEnvironmentVariableIsSet("LOCALAPPDATA") || qEnvironmentVariableIsSet("APPDATA") ||
           qEnvironmentVariableIsSet("USERPROFILE");
}

} // namespace

// In a Windows-style environment an unset variable gives empty rather than the XDG folder, so
// callers fall to their next choice; standIn is a QStandardPaths::StandardLocation passed as int.
QString Paths::_folderVar(const char* name, int standIn) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty())
        return value;
    if (windowsStyleEnvironment())
        return {};
    return QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(standIn));
}

QString Paths::localAppData() {
    return _folderVar("LOCALAPPDATA", QStandardPaths::GenericDataLocation);
}

QString Paths::appData() {
    return _folderVar("APPDATA", QStandardPaths::GenericConfigLocation);
}

QString Paths::userProfile() {
    return _folderVar("USERPROFILE", QStandardPaths::HomeLocation);
}

QString Paths::temp() {
    const QString value = qEnvironmentVariable("TEMP");
    return value.isEmpty() ? QDir::tempPath() : value;
}

QString Paths::settingsFolder() {
    QString base = localAppData();
    if (base.isEmpty())
        base = appData();
    if (base.isEmpty())
        base = QStringLiteral(".");
    return joinFile(base, QStringLiteral("Kestrova"));
}

QString Paths::errorLogFolder() {
    QString base = localAppData();
    if (base.isEmpty())
        base = QDir::tempPath();
    return joinFile(base, QStringLiteral("Kestrova"));
}

QString Paths::joinFile(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

} // namespace ks
