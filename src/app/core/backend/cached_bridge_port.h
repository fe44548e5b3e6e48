#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

namespace ks {

// The backend's TCP port with the answers of BridgePort::getPort(), without searching the
// port files for every call. The port-file part of the answer is remembered until something
// it rests on may have changed: a watched port file or folder on the search path (the
// candidates up to the one that answered, or the nearest existing folder above a candidate
// that does not exist yet), the value of KESTROVA_BRIDGE_DIR, the working folder, or a call
// that failed (invalidate). The setting fallback is read every time: it is held in memory.
//
// The watcher reports through the event loop, so a port file rewritten a moment ago may
// still give the old port to a call made before the loop ran; that call fails to connect,
// and the failure makes the next call search again.
class CachedBridgePort : public QObject {
    Q_OBJECT
public:
    // exeDir: where the walk upwards starts; empty for the running executable's folder.
    explicit CachedBridgePort(QString exeDir = {}, QObject* parent = nullptr);

    int port();
    void invalidate();
    // How many times the port files were searched (a benchmark and tests read it).
    int searches() const { return _searches; }

private:
    void _search(const QByteArray& env, const QString& cwd);
    void _watch(const QString& folder);

    QString _exeDir;
    QFileSystemWatcher _watcher;
    bool _valid = false;
    std::optional<int> _fromFile;
    QByteArray _env;
    std::string _cwd;
    int _searches = 0;
};

} // namespace ks
