#include "app/core/backend/cached_bridge_port.h"

#include "app/core/backend/bridge_port.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace ks {

namespace {

constexpr char kBridgeDirVariable[] = "KESTROVA_BRIDGE_DIR";

} // namespace

CachedBridgePort::CachedBridgePort(QString exeDir, QObject* parent)
    : QObject(parent), _exeDir(std::move(exeDir)) {
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &CachedBridgePort::invalidate);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, &CachedBridgePort::invalidate);
}

int CachedBridgePort::port() {
    // Compared as the system gives them: a decoded folder name per call would cost more than
    // the rest of the check.
    const QByteArray env = qgetenv(kBridgeDirVariable);
    std::string cwd = platform::currentFolder();
    if (!_valid || env != _env || cwd != _cwd) {
        _cwd = std::move(cwd);
        _search(env, QDir::fromNativeSeparators(QString::fromStdString(_cwd)));
    }
    return _fromFile ? *_fromFile : BridgePort::portFromSetting();
}

void CachedBridgePort::invalidate() {
    _valid = false;
}

void CachedBridgePort::_search(const QByteArray& env, const QString& cwd) {
    ++_searches;
    const QStringList watched = _watcher.files() + _watcher.directories();
    if (!watched.isEmpty())
        _watcher.removePaths(watched);
    _env = env;
    // The watches go on before each file is read, so a change made while this runs is
    // reported afterwards and only costs one more search.
    _valid = true;
    const QString exeDir = _exeDir.isEmpty() ? BridgePort::exeFolder() : _exeDir;
    _fromFile =
        BridgePort::portFromFiles(exeDir, cwd, [this](const QString& folder) { _watch(folder); });
}

void CachedBridgePort::_watch(const QString& folder) {
    QString path = QFileInfo(folder).absoluteFilePath();
    if (QFileInfo(path).isDir()) {
        QStringList paths;
        if (!_watcher.directories().contains(path))
            paths << path;
        // A folder's watch sees files come and go, but not a port file rewritten in place.
        const QString portFile = QDir(path).filePath(QStringLiteral("tcp_port.txt"));
        if (QFileInfo::exists(portFile) && !_watcher.files().contains(portFile))
            paths << portFile;
        if (!paths.isEmpty())
            _watcher.addPaths(paths);
        return;
    }
    // A folder that is not there yet: its coming shows in the nearest existing one above.
    for (;;) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return;
        path = parent;
        if (QFileInfo(path).isDir())
            break;
    }
    if (!_watcher.directories().contains(path))
        _watcher.addPath(path);
}

} // namespace ks
