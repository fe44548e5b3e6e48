#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ks {

// Finds the agent backend's ports from the port files it writes into its `bridge` folder.
// Nothing is cached: the backend may restart on another port between two calls.
class BridgePort {
public:
    static constexpr int kDefaultPort = 9876;

    // Candidate bridge folders in search order, duplicates kept: KESTROVA_BRIDGE_DIR (when
    // set and not empty), <exeDir>/bridge, <cwd>/bridge, then up to 8 levels upwards from
    // exeDir, each giving <D>/core/bridge and <D>/bridge.
    static QStringList candidateFolders(const QString& exeDir, const QString& cwd);
    static QStringList candidateFolders();
    static QStringList walkUpBridgeDirs(const QString& exeDir);

    // The backend's TCP port: the first valid tcp_port.txt among the candidates, else the
    // setting bridge_http_port when it is a valid port, else 9876.
    static int getPort(const QString& exeDir, const QString& cwd);
    static int getPort();

    // Full path of the first existing http_port.txt among the candidates, or "".
    static QString findHttpPortFile(const QString& exeDir, const QString& cwd);
    static QString findHttpPortFile();

    // A port file's value when it holds a decimal port from 1 to 65535; otherwise the reason.
    static std::optional<int> readPortFile(const QString& path, QString* error = nullptr);

private:
    // Calls visit with each candidate folder in order until it returns true.
    using Visit = std::function<bool(const QString& folder)>;
    static bool _forEachCandidate(const QString& exeDir, const QString& cwd, const Visit& visit);
    static bool _walkUp(const QString& exeDir, const Visit& visit);
    static QString _bridgeIn(const QString& folder);
};

} // namespace ks
