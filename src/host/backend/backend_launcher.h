#pragma once

#include "host/backend/loopback_probe.h"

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
// life of the host. A started program that crashes is started again after a growing pause;
// one that keeps crashing is given up with one notice.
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
        // Pause before the first restart, doubled for each further one up to the maximum.
        int restartBaseMs = 1000;
        int restartMaxMs = 60000;
        // This many crashes of one program within the window and it is not started again.
        int crashesBeforeGivingUp = 5;
        int crashWindowMs = 60000;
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

    // The options the host runs with: the ones above, with the ports the programs are told to
    // take instead of the well-known ones. KESTROVA_BRIDGE_PORT names the bridge's port (0: a
    // free one, which only the port file then names) and KESTROVA_SENSE_PORT the sense
    // program's; a value that is no port leaves the well-known ones.
    static Options optionsFromEnvironment();

    // With optionsFromEnvironment().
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

    // The pause before restart number `restart` (0 for the first): base, 2×base, 4×base …
    // never more than `maxMs`.
    static int restartDelayMs(int restart, int baseMs, int maxMs);

signals:
    // A started program crashed too often and is left down; emitted once for the host.
    void gaveUp(const QString& command);

private:
    struct Program;
    void _start(const QStringList& arguments);
    bool _launch(Program& program);
    void _onFinished(Program& program, int code, bool crashed);

    Options _options;
    Status _status;
    bool _gaveUpSent = false;
    std::vector<std::unique_ptr<Program>> _programs;
};

} // namespace ks
