#pragma once

#include "channel/capsule_frame.h"
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_outbox.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStringList>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QProcess;

namespace ks {

class WindowState;

// The main process's end of the capsule link: starts the capsule process (the capsule program
// beside this executable, or this executable in the capsule role), serves it one local socket,
// writes the capsule commands to it in order and relays its button clicks to the application module
// on kestrova/hotkey. Runs on the thread that owns it, driven by socket events; send() may be
// called from any thread.
class CapsuleLink : public QObject, public CapsuleOutbox {
    Q_OBJECT
public:
    struct Options {
        QString serverName;                     // empty: capsuleLinkName()
        QString program;                        // empty: defaultProgram()
        QStringList arguments;                  // the capsule is started without any
        std::optional<QProcessEnvironment> env; // base environment; none: this process's
        // Accept only the process this link started; another program of the same user that
        // connects first is turned away.
        bool acceptOnlyCapsuleProcess = true;
        int terminateWaitMs = 2000;
    };

    // Messages waiting for the capsule (not connected yet, or not reading); the oldest go
    // first beyond either bound.
    static constexpr std::size_t kQueueLimit = 256;
    static constexpr std::size_t kQueueByteLimit = 1024 * 1024;
    // Bytes the socket may hold unwritten before messages stay in the queue, where media
    // updates can still be coalesced and the byte bound holds.
    static constexpr qint64 kSocketBacklogLimit = 256 * 1024;
    static constexpr int kBlurGuardOnSpawnMs = 15000;

    CapsuleLink(ChannelHub* hub, WindowState* state, Options options, QObject* parent = nullptr);
    CapsuleLink(ChannelHub* hub, WindowState* state, QObject* parent = nullptr);
    ~CapsuleLink() override;

    // Listens, starts the capsule process and waits for it to connect. False when either
    // fails; sends are then dropped.
    bool start();
    // Queues one message (logged first). Dropped when the link is closed or gone down.
    void send(const std::string& json) override;
    // Takes messages queued before the link existed, in order, without logging them again.
    void adoptQueued(const std::vector<std::string>& messages);
    // Shutdown: stops handling, ends the capsule process, closes the socket and the server.
    // Safe to call more than once and when the capsule never connected.
    void stop();

    qint64 processId() const { return _pid.load(); }
    bool isConnected() const { return _phase == Phase::Connected; }
    bool isActive() const { return _active.load(); }
    // Bytes of the messages waiting in the queue (not yet handed to the socket).
    std::size_t queuedBytes();

    // The capsule's environment: `base` without KESTROVA_CAPSULE, plus KESTROVA_CAPSULE=1.
    static QProcessEnvironment capsuleEnvironment(const QProcessEnvironment& base);
    // The capsule program (kestrova_capsule) in `folder` when it is an executable file there,
    // else `fallback`: the full program runs the capsule role as well, only with every library
    // of the main role mapped.
    static QString programIn(const QString& folder, const QString& fallback);
    // programIn() for this executable's folder, falling back to this executable.
    static QString defaultProgram();

signals:
    void clientConnected();
    void clientDisconnected();
    // Every complete frame from the capsule, before it is acted on.
    void messageReceived(const QByteArray& body);
    void capsuleExited(int exitCode);

private:
    enum class Phase { Closed, Waiting, Connected, Down, Stopped };

    bool _listen();
    bool _spawn();
    void _onNewConnection();
    void _onReadyRead();
    void _onDisconnected();
    void _flush();
    void _dispatch(const QByteArray& body);
    void _enqueue(std::string json);
    void _dropQueue();

    ChannelHub* _hub;
    WindowState* _state;
    Options _options;
    MethodChannel _hotkey;
    QLocalServer* _server = nullptr;
    QPointer<QLocalSocket> _client;
    QProcess* _process = nullptr;
    CapsuleFrameReader _reader;
    Phase _phase = Phase::Closed;
    std::atomic<bool> _active{false};
    std::atomic<bool> _open{false}; // sends are queued, not dropped
    std::atomic<qint64> _pid{0};
    bool _flushing = false;
    std::mutex _queueMutex;
    std::deque<std::string> _queue;
    std::size_t _queueBytes = 0;
};

} // namespace ks
