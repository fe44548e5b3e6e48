#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ks {

// What stands beside the port file a connection is aimed at. A backend that authenticates its
// clients writes a `token` file there (readable by its user only); one that does not writes
// none, and its clients send no token.
struct BridgeToken {
    enum class State { absent, present, unreadable };
    State state = State::absent;
    QByteArray value; // only when present; never logged
    QString error;    // only when unreadable
};

// Finds the agent backend's ports from the port files it writes into its `bridge` folder.
// Nothing is cached here: the backend may restart on another port between two calls
// (CachedBridgePort remembers the answer until something it depends on changes).
class BridgePort {
public:
    // No backend to talk to: no port file and no valid bridge_http_port setting. There is no
    // well-known fallback port: whatever answered there would be trusted with every request.
    static constexpr int kNoPort = 0;

    // Candidate bridge folders in search order, duplicates kept: KESTROVA_BRIDGE_DIR (when
    // set and not empty), <exeDir>/bridge, <cwd>/bridge, then up to 8 levels upwards from
    // exeDir, each giving <D>/core/bridge and <D>/bridge.
    static QStringList candidateFolders(const QString& exeDir, const QString& cwd);
    static QStringList candidateFolders();
    static QStringList walkUpBridgeDirs(const QString& exeDir);

    // The backend's TCP port: the first valid tcp_port.txt among the candidates, else the
    // setting bridge_http_port when it is a valid port, else kNoPort.
    static int getPort(const QString& exeDir, const QString& cwd);
    static int getPort();
    // The part of getPort that the port files answer: the first valid tcp_port.txt among the
    // distinct candidates, or nothing. `looking` is called with each distinct candidate
    // folder before its port file is looked at.
    using Looking = std::function<void(const QString& folder)>;
    static std::optional<int> portFromFiles(const QString& exeDir, const QString& cwd,
                                            const Looking& looking = {});
    // The answer when no port file gives one: the setting bridge_http_port when it is a
    // valid port, else kNoPort.
    static int portFromSetting();
    // The folder of the running executable (the working folder before the application exists).
    static QString exeFolder();

    // Full path of the first existing http_port.txt among the candidates, or "".
    static QString findHttpPortFile(const QString& exeDir, const QString& cwd);
    static QString findHttpPortFile();

    // A port file's value when it holds a decimal port from 1 to 65535; otherwise the reason.
    static std::optional<int> readPortFile(const QString& path, QString* error = nullptr);

    // The token beside the first candidate port file that names `port`; absent when no port
    // file names it (the port came from the setting) or no token file stands beside it.
    static BridgeToken tokenFor(int port, const QString& exeDir, const QString& cwd);
    static BridgeToken tokenFor(int port);
    // A token file's text, trimmed; unreadable when it cannot be read, is empty or too long,
    // or holds anything but printable ASCII.
    static BridgeToken readTokenFile(const QString& path);

private:
    // Calls visit with each candidate folder in order until it returns true.
    using Visit = std::function<bool(const QString& folder)>;
    static bool _forEachCandidate(const QString& exeDir, const QString& cwd, const Visit& visit);
    static bool _walkUp(const QString& exeDir, const Visit& visit);
    // Calls visit with each distinct candidate folder holding a valid tcp_port.txt, and its
    // port, until it returns true.
    using VisitPort = std::function<bool(const QString& folder, int port)>;
    static void _forEachPortFile(const QString& exeDir, const QString& cwd, const VisitPort& visit,
                                 const Looking& looking = {});
    static QString _bridgeIn(const QString& folder);
};

} // namespace ks
