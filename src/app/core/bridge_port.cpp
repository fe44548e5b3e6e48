/*
 * Locates the agent backend's port files by visiting candidate bridge folders in a fixed order.
 * _forEachCandidate yields the environment folder, the exe and working-folder bridges, then
 * _walkUp's parent chain, stopping once the visitor returns true. The listing functions pass a
 * visitor that records every folder and never stops, while getPort and findHttpPortFile stop at
 * the first usable file.
 */
#include "app/core/bridge_port.h"

#include "app/core/rpc_log.h"
#include "app/core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ks {

namespace {

constexpr int kWalkUpSteps = 8;

bool isValidPort(qint64 value) {
    return value >= 1 && value <= 65535;
}

// Without an application object, the working folder is used in place of the executable's folder.
QString exeFolder() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

QString join(const QString& folder, const QString& name) {
    // cleanPath folds "..", "." and doubled separators, so "C:/app/" with "bridge" gives
    // "C:/app/bridge", and the duplicate check in getPort compares equal strings.
    return QDir::cleanPath(folder + u'/' + name);
}

} // namespace

QString BridgePort::_bridgeIn(const QString& folder) {
    return join(folder, QStringLiteral("bridge"));
}

bool BridgePort::_walkUp(const QString& exeDir, const Visit& visit) {
    // Made absolute first, so a relative exeDir still climbs through real parent folders.
    QString dir = QDir::cleanPath(QFileInfo(exeDir).absoluteFilePath());
    // At most 8 folders are visited, two candidates each; starting at /a/b the steps are /a/b, /a
    // and /, and then cdUp fails at the root.
    for (int step = 0; step < kWalkUpSteps; ++step) {
        if (visit(join(dir, QStringLiteral("core/bridge"))) || visit(_bridgeIn(dir)))
            return true;
        QDir up(dir);
        if (!up.cdUp())
            break;
        const QString parent = QDir::cleanPath(up.absolutePath());
        // The root is its own parent.
        if (parent == dir)
            break;
        dir = parent;
    }
    return false;
}

bool BridgePort::_forEachCandidate(const QString& exeDir, const QString& cwd, const Visit& visit) {
    // Folders are produced one at a time: the first one nearly always answers, and this
    // runs before every call.
    const QString fromEnv = qEnvironmentVariable("KESTROVA_BRIDGE_DIR");
    if (!fromEnv.isEmpty() && visit(fromEnv))
        return true;
    if (visit(_bridgeIn(exeDir)) || visit(_bridgeIn(cwd)))
        return true;
    return _walkUp(exeDir, visit);
}

QStringList BridgePort::walkUpBridgeDirs(const QString& exeDir) {
    QStringList out;
    _walkUp(exeDir, [&](const QString& folder) {
        out << folder;
        return false;
    });
    return out;
}

QStringList BridgePort::candidateFolders(const QString& exeDir, const QString& cwd) {
    QStringList out;
    _forEachCandidate(exeDir, cwd, [&](const QString& folder) {
        out << folder;
        return false;
    });
    return out;
}

QStringList BridgePort::candidateFolders() {
    return candidateFolders(exeFolder(), QDir::currentPath());
}

std::optional<int> BridgePort::readPortFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // A port file is a handful of bytes; anything much longer is not one.
    const QByteArray bytes = file.read(64);
    bool ok = false;
    // At most 64 bytes are read, trimmed and parsed as base 10, so "8123\n" gives 8123, while "0",
    // "70000" or "abc" produce an error text.
    const qint64 value = QString::fromUtf8(bytes).trimmed().toLongLong(&ok, 10);
    if (!ok || !isValidPort(value)) {
        if (error)
            *error = QStringLiteral("not a port: \"%1\"").arg(QString::fromUtf8(bytes).trimmed());
        return std::nullopt;
    }
    return int(value);
}

int BridgePort::getPort(const QString& exeDir, const QString& cwd) {
    QSet<QString> tried;
    std::optional<int> found;
    _forEachCandidate(exeDir, cwd, [&](const QString& folder) {
        // The candidates can name the same folder twice, for example <exeDir>/bridge again on the
        // walk's first step, so each folder is checked once; an empty folder is skipped.
        if (folder.isEmpty() || tried.contains(folder))
            return false;
        tried.insert(folder);
        const QString path = join(folder, QStringLiteral("tcp_port.txt"));
        if (!QFileInfo::exists(path))
            return false;
        QString error;
        found = readPortFile(path, &error);
        // An unreadable or invalid file is only logged, and the search goes on to the next folder.
        if (!found)
            qCWarning(lcRpc).noquote() << "skipping port file" << path << '-' << error;
        return found.has_value();
    });
    if (found)
        return *found;
    const int fromSetting = KSSettings::bridgeHttpPort();
    // For example, a setting of 0 falls through to 9876.
    return isValidPort(fromSetting) ? fromSetting : kDefaultPort;
}

int BridgePort::getPort() {
    return getPort(exeFolder(), QDir::currentPath());
}

QString BridgePort::findHttpPortFile(const QString& exeDir, const QString& cwd) {
    QString found;
    _forEachCandidate(exeDir, cwd, [&](const QString& folder) {
        const QString path = join(folder, QStringLiteral("http_port.txt"));
        // Only existence is checked; the file's contents are not read here.
        if (folder.isEmpty() || !QFileInfo::exists(path))
            return false;
        found = path;
        return true;
    });
    return found;
}

QString BridgePort::findHttpPortFile() {
    return findHttpPortFile(exeFolder(), QDir::currentPath());
}

} // namespace ks
