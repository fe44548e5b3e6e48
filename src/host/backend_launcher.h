#pragma once

#include "host/loopback_probe.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QProcess;

namespace ks {

// Makes sure the local agent backend runs before the main window exists: finds the backend's
// core folder above the executable, publishes its bridge folder to every later child process,
// probes the backend's loopback ports and starts the programs that do not answer, tied to the
// life of the host. The host keeps the started programs until it ends and never restarts them.
class BackendLauncher : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the upward search starts; empty: the folder of the running executable.
        QString exeDir;
        // The bridge server counts as running when any of these answers, after the port named
        // in its port file.
        QList<quint16> bridgePorts{18100, 18785};
        quint16 sensePort = 18786;
        int probeTimeoutMs = LoopbackProbe::kDefaultTimeoutMs;
    };

    // What the last ensureBackends() found and did.
    struct Status {
        QString coreDir;       // empty: no core folder, nothing probed or started
        int portFileValue = 0; // what tcp_port.txt said (0: absent or not a number)
        bool bridgeRunning = false;
        bool senseRunning = false;
        QString interpreter;        // empty when nothing had to be started
        QList<QStringList> started; // the argument lists of the programs that started
    };

    static const QStringList& bridgeArguments();
    static const QStringList& senseArguments();

    explicit BackendLauncher(QObject* parent = nullptr);
    explicit BackendLauncher(Options options, QObject* parent = nullptr);
    // Started programs that still run are ended with everything they started.
    ~BackendLauncher() override;

    // Once, on the main thread of the main role, before the window is made. Blocks for at most
    // the probe time-out plus the start of two programs.
    void ensureBackends();
    const Status& status() const { return _status; }

    // The file-search program is ended at shutdown only when the host ships its own copy in
    // data/everything beside the executable; returns whether it asked for that.
    static bool endShippedFileSearch(const QString& exeDir);

private:
    void _start(const QStringList& arguments);

    Options _options;
    Status _status;
    std::vector<std::unique_ptr<QProcess>> _programs;
};

} // namespace ks
