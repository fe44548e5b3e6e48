/*
 * Finds the backend's bridge folder and reads its port and token files, searching fresh on every
 * call. _forEachCandidate hands folders one at a time to a visitor, which stops the search by
 * returning true; the public list functions collect every folder by always returning false.
 * _forEachPortFile adds duplicate skipping and port-file validation on top of it. portFromFiles
 * and tokenFor both build on it, so a token is sought in the same folder order that found the
 * port.
 */
#include "app/core/backend/bridge_port.h"

#include "app/core/log/rpc_log.h"
#include "app/core/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ks {

namespace {

// Each step visits two folders, so the walk offers at most 16, from exeDir itself up to its
// seventh ancestor.
constexpr int kWalkUpSteps = 8;
// A 256-bit token in hex is 64 characters; anything near this size is not a token.
constexpr qint64 kMaxTokenBytes = 1024;

bool isValidPort(qint64 value) {
    return value >= 1 && value <= 65535;
}

QString join(const QString& folder, const QString& name) {
    // cleanPath makes equal folders equal strings, which the duplicate check in _forEachPortFile
    // relies on; "/a/b/.." joined with "bridge" becomes "/a/bridge".
    return QDir::cleanPath(folder + u'/' + name);
}

} // namespace

QString BridgePort::exeFolder() {
    // applicationDirPath needs the application object, so before it exists the working folder is
    // used instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

QString BridgePort::_bridgeIn(const QString& folder) {
    return join(folder, QStringLiteral("bridge"));
}

bool BridgePort::_walkUp(const QString& exeDir, const Visit& visit) {
    // The start is made absolute first, so that a relative exeDir such as "." can still climb, and
    // so that the root check compares paths of the same form.
    QString dir = QDir::cleanPath(QFileInfo(exeDir).absoluteFilePath());
    for (int step = 0; step < kWalkUpSteps; ++step) {
        if (visit(join(dir, QStringLiteral("core/bridge"))) || visit(_bridgeIn(dir)))
            return true;
        QDir up(dir);
        // The walk also ends early when cdUp fails, before all eight steps are used.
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
    // An empty variable is skipped. A set value is visited as given, even when no such folder
    // exists.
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
        // Returning false keeps the walk going, so every folder is collected.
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
    const qint64 value = QString::fromUtf8(bytes).trimmed().toLongLong(&ok, 10);
    if (!ok || !isValidPort(value)) {
        if (error)
            *error = QStringLiteral("not a port: \"%1\"").arg(QString::fromUtf8(bytes).trimmed());
        return std::nullopt;
    }
    return int(value);
}

void BridgePort::_forEachPortFile(const QString& exeDir, const QString& cwd, const VisitPort& visit,
                                  const Looking& looking) {
    QSet<QString> tried;
    _forEachCandidate(exeDir, cwd, [&](const QString& folder) {
        // Skipping repeats means a folder reached twice, for instance when exeDir equals cwd, is
        // reported to looking and read only once.
        if (folder.isEmpty() || tried.contains(folder))
            return false;
        tried.insert(folder);
        if (looking)
            looking(folder);
        const QString path = join(folder, QStringLiteral("tcp_port.txt"));
        // A missing file is passed over silently. An unreadable or malformed one is logged, and
        // the search moves on to the next folder.
        if (!QFileInfo::exists(path))
            return false;
        QString error;
        const std::optional<int> port = readPortFile(path, &error);
        if (!port) {
            qCWarning(lcRpc).noquote() << "skipping port file" << path << '-' << error;
            return false;
        }
        return visit(folder, *port);
    });
}

std::optional<int> BridgePort::portFromFiles(const QString& exeDir, const QString& cwd,
                                             const Looking& looking) {
    std::optional<int> found;
    _forEachPortFile(
        exeDir, cwd,
        [&](const QString&, int port) {
            found = port;
            // Returning true ends the search, so the first valid port file wins.
            return true;
        },
        looking);
    return found;
}

int BridgePort::portFromSetting() {
    const int fromSetting = KSSettings::bridgeHttpPort();
    return isValidPort(fromSetting) ? fromSetting : kNoPort;
}

int BridgePort::getPort(const QString& exeDir, const QString& cwd) {
    if (const std::optional<int> found = portFromFiles(exeDir, cwd))
        return *found;
    return portFromSetting();
}

BridgeToken BridgePort::tokenFor(int port, const QString& exeDir, const QString& cwd) {
    BridgeToken token;
    _forEachPortFile(exeDir, cwd, [&](const QString& folder, int found) {
        // Port files naming another port are passed over. The first match ends the search even
        // when it has no token file beside it, leaving the token absent.
        if (found != port)
            return false;
        const QString path = join(folder, QStringLiteral("token"));
        if (QFileInfo::exists(path))
            token = readTokenFile(path);
        return true;
    });
    return token;
}

BridgeToken BridgePort::tokenFor(int port) {
    return tokenFor(port, exeFolder(), QDir::currentPath());
}

BridgeToken BridgePort::readTokenFile(const QString& path) {
    const auto unreadable = [&](const QString& why) {
        return BridgeToken{
            BridgeToken::State::unreadable, {}, QStringLiteral("%1: %2").arg(path, why)};
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // One byte past the limit is read, so an overlong file is detected without reading all of it.
    const QByteArray raw = file.read(kMaxTokenBytes + 1);
    if (raw.size() > kMaxTokenBytes)
        return unreadable(QStringLiteral("too long for a token"));
    const QByteArray text = raw.trimmed();
    if (text.isEmpty())
        return unreadable(QStringLiteral("empty"));
    for (const char c : text) {
        // Only '!' through '~' pass, so inner spaces and control bytes are rejected. Bytes of 0x80
        // and above are rejected too, whether char is signed or not.
        if (c < '!' || c > '~')
            return unreadable(QStringLiteral("not a token"));
    }
    return BridgeToken{BridgeToken::State::present, text, {}};
}

int BridgePort::getPort() {
    return getPort(exeFolder(), QDir::currentPath());
}

QString BridgePort::findHttpPortFile(const QString& exeDir, const QString& cwd) {
    QString found;
    _forEachCandidate(exeDir, cwd, [&](const QString& folder) {
        const QString path = join(folder, QStringLiteral("http_port.txt"));
        // Unlike the port search, this check does not skip repeated folders and does not read the
        // file's contents; existence alone decides.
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
