#pragma once

#include "platform/linux/mpris_player_state.h"
#include "platform/media_sessions.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace ks::platform::linux_impl {

// What the media thread shares with the rest of the process.
struct MprisShared {
    std::atomic_bool running{false};
    std::mutex mutex;
    QString current; // bus name of the current session; empty when none (guarded by mutex)
};

class MprisWatcher;

// Receives one player's signals and hands them on with the player's bus name.
class MprisSessionLink : public QObject {
    Q_OBJECT
public:
    MprisSessionLink(QString name, MprisWatcher* watcher) : _name(std::move(name)), _w(watcher) {}

public slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onSeeked(qlonglong positionUs);

private:
    QString _name;
    MprisWatcher* _w;
};

// The media thread's work: follows the MPRIS players on a private session-bus connection,
// keeps their state, picks the current one (a playing player, else the most recently active)
// and reports it to the listener. Lives on the media thread; run() starts it there.
class MprisWatcher : public QObject {
    Q_OBJECT
public:
    MprisWatcher(MediaListener listener, std::shared_ptr<MprisShared> shared,
                 QString connectionName);
    ~MprisWatcher() override;

    // Position polls of the playing current session; the 2 s cycle re-lists the players.
    static constexpr int kPositionPollMs = 1000;
    static constexpr int kCycleMs = 2000;
    static constexpr int kProgressGapMs = 200;
    static constexpr int kCallTimeoutMs = 800;

public slots:
    void run();

private slots:
    void _onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void _cycle();
    void _pollPosition();
    void _flushProgress();

private:
    friend class MprisSessionLink;

    struct Session {
        MprisPlayerState state;
        quint64 activity = 0;
        std::unique_ptr<MprisSessionLink> link;
        QElapsedTimer lastProgress;
        double reportedProgress = -1.0;
    };

    void _onProperties(const QString& name, const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated);
    void _onSeeked(const QString& name, qlonglong positionUs);

    void _end();
    void _log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    std::optional<QStringList> _listPlayers(QString* error = nullptr);
    std::optional<QVariant> _getProperty(const QString& name, const QString& property);
    void _subscribe(const QString& name);
    void _drop(const QString& name);
    void _readAll(Session& session, const QString& name);
    QString _pickCurrent() const;
    void _setCurrent(const QString& name);
    void _pushCurrent();
    void _raiseProgress(const QString& name);
    void _raiseStoppedOnce();

    MediaListener _listener;
    std::shared_ptr<MprisShared> _shared;
    QString _connectionName;
    QDBusConnection _bus;
    bool _connected = false;
    std::map<QString, Session> _sessions;
    quint64 _activityClock = 0;
    QString _current;
    bool _stoppedSent = false;
    bool _retryPending = false;
    QString _progressPending; // session whose newest position waits out the 200 ms gap
    QTimer* _cycleTimer = nullptr;
    QTimer* _positionTimer = nullptr;
    QTimer* _progressTimer = nullptr;
};

} // namespace ks::platform::linux_impl
