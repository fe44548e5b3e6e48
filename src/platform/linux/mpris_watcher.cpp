/*
 * Runs on the media thread and follows every MPRIS player over its own named session-bus
 * connection. run connects, registers for NameOwnerChanged and for each player's PropertiesChanged
 * and Seeked signals through a per-player MprisSessionLink, and reads each player's properties. It
 * then starts three timers: a periodic cycle that re-lists players, a position poll, and a
 * one-shot that flushes delayed progress. From the tracked sessions it picks one current player,
 * preferring a playing one and then the most recent activity. It publishes that player's name in
 * MprisShared for command sending and reports only that player's track, playback and progress to
 * the listener. The destructor removes the signal registrations, closes the connection and clears
 * the shared name.
 */
#include "platform/linux/mpris_watcher.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QThread>
#include <QTimer>
#include <cstdarg>
#include <cstdio>
#include <set>

namespace ks::platform::linux_impl {

namespace {

const QString kDBusService = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");

QString prefix() {
    return QString::fromLatin1(kMprisPrefix);
}

} // namespace

// Each link holds its player's name because the signal itself does not carry it. That lets one
// watcher route signals from many players to the right session.
void MprisSessionLink::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    _w->_onProperties(_name, interface, changed, invalidated);
}

void MprisSessionLink::onSeeked(qlonglong positionUs) {
    _w->_onSeeked(_name, positionUs);
}

MprisWatcher::MprisWatcher(MediaListener listener, std::shared_ptr<MprisShared> shared,
                           QString connectionName)
    : _listener(std::move(listener)), _shared(std::move(shared)),
      _connectionName(std::move(connectionName)), _bus(_connectionName) {}

MprisWatcher::~MprisWatcher() {
    // Runs on the media thread as it finishes: every registration goes before the connection.
    if (_connected) {
        // Registrations are removed only when run got as far as making them, which _connected
        // records.
        for (const auto& [name, session] : _sessions) {
            _bus.disconnect(name, QString::fromLatin1(kMprisPath),
                            QString::fromLatin1(kDBusProperties),
                            QStringLiteral("PropertiesChanged"), session.link.get(),
                            SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
            _bus.disconnect(name, QString::fromLatin1(kMprisPath),
                            QString::fromLatin1(kMprisPlayer), QStringLiteral("Seeked"),
                            session.link.get(), SLOT(onSeeked(qlonglong)));
        }
        _bus.disconnect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"),
                        this, SLOT(_onNameOwnerChanged(QString, QString, QString)));
    }
    _sessions.clear();
    // Closes the private connection by the name it was opened under. Other connections in the
    // process are untouched.
    QDBusConnection::disconnectFromBus(_connectionName);
    std::lock_guard lock(_shared->mutex);
    // Clearing the published name makes later sendCommand calls look for a player themselves.
    _shared->current.clear();
}

void MprisWatcher::_log(const char* fmt, ...) {
    if (!_listener.log)
        return;
    // vsnprintf truncates longer messages to 1023 characters plus the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    _listener.log(buffer);
}

void MprisWatcher::_end() {
    // Clearing running lets isRunning report false and lets a later start launch a fresh thread.
    // quit ends the event loop, so finished fires and the watcher is deleted.
    _shared->running = false;
    thread()->quit();
}

void MprisWatcher::run() {
    // A private connection under its own name rather than the shared session bus, so closing it in
    // the destructor affects nothing else.
    _bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName);
    if (!_bus.isConnected()) {
        _log("[SMTC] RequestAsync returned null");
        _end();
        return;
    }
    _log("[SMTC] Manager OK");
    if (!_bus.connect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"),
                      this, SLOT(_onNameOwnerChanged(QString, QString, QString)))) {
        _log("[SMTC] dbus_error: %s", qPrintable(_bus.lastError().name()));
        _end();
        return;
    }
    _connected = true;

    QString error;
    // A failed listing and an empty one both set the retry for the next cycle. Only a successful
    // listing subscribes anyone.
    if (const auto names = _listPlayers(&error)) {
        _log("[SMTC] Initial sync: %u sessions", static_cast<unsigned>(names->size()));
        for (const QString& name : *names)
            _subscribe(name);
        const QString current = _pickCurrent();
        _setCurrent(current);
        if (current.isEmpty()) {
            _log("[SMTC] No current session - will retry after 5s");
            _retryPending = true;
        } else {
            _log("[SMTC] Current session found, pushing state");
            _pushCurrent();
        }
    } else {
        _log("[SMTC] Initial sync dbus_error: %s", qPrintable(error));
        _retryPending = true;
    }
    _log("[SMTC] Event subscription started, entering poll loop");

    // The timers are children of the watcher, so they are deleted with it on the media thread.
    _cycleTimer = new QTimer(this);
    connect(_cycleTimer, &QTimer::timeout, this, &MprisWatcher::_cycle);
    _cycleTimer->start(kCycleMs);
    _positionTimer = new QTimer(this);
    connect(_positionTimer, &QTimer::timeout, this, &MprisWatcher::_pollPosition);
    _positionTimer->start(kPositionPollMs);
    _progressTimer = new QTimer(this);
    // A one-shot timer, started only by _raiseProgress when a report has to wait out the gap.
    _progressTimer->setSingleShot(true);
    connect(_progressTimer, &QTimer::timeout, this, &MprisWatcher::_flushProgress);
}

std::optional<QStringList> MprisWatcher::_listPlayers(QString* error) {
    const QDBusMessage reply =
        _bus.call(QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusService,
                                                 QStringLiteral("ListNames")),
                  QDBus::Block, kCallTimeoutMs);
    // On failure the error name is handed back only when the caller asks for it, which _cycle does
    // not.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorName();
        return std::nullopt;
    }
    QStringList players;
    for (const QString& name : reply.arguments().constFirst().toStringList()) {
        if (name.startsWith(prefix()))
            players << name;
    }
    // Sorting fixes the subscription order and, with it, the activity stamps. Among players that
    // are not playing, the last in sort order ends up with the highest stamp and is picked.
    players.sort();
    return players;
}

std::optional<QVariant> MprisWatcher::_getProperty(const QString& name, const QString& property) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(name, QString::fromLatin1(kMprisPath),
                                       QString::fromLatin1(kDBusProperties), QStringLiteral("Get"));
    call << QString::fromLatin1(kMprisPlayer) << property;
    const QDBusMessage reply = _bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps the value in a variant, which is unwrapped here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

void MprisWatcher::_readAll(Session& session, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(kMprisPath),
                                                       QString::fromLatin1(kDBusProperties),
                                                       QStringLiteral("GetAll"));
    call << QString::fromLatin1(kMprisPlayer);
    const QDBusMessage reply = _bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A failed GetAll leaves the state as it was, which for a new session means all empty.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        session.state.apply(mprisDict(reply.arguments().constFirst()));
}

void MprisWatcher::_subscribe(const QString& name) {
    // A player already tracked keeps its registrations, so a duplicate name never registers twice.
    if (_sessions.count(name))
        return;
    _log("[SMTC] Subscribe session: %s", qPrintable(name));
    Session& session = _sessions[name];
    session.link = std::make_unique<MprisSessionLink>(name, this);
    // Registered before the first read so no change between the two is missed.
    _bus.connect(name, QString::fromLatin1(kMprisPath), QString::fromLatin1(kDBusProperties),
                 QStringLiteral("PropertiesChanged"), session.link.get(),
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    _bus.connect(name, QString::fromLatin1(kMprisPath), QString::fromLatin1(kMprisPlayer),
                 QStringLiteral("Seeked"), session.link.get(), SLOT(onSeeked(qlonglong)));
    // A newly seen player counts as the latest activity, so among players that are not playing it
    // becomes the current one.
    session.activity = ++_activityClock;
    _readAll(session, name);
}

void MprisWatcher::_drop(const QString& name) {
    const auto it = _sessions.find(name);
    if (it == _sessions.end())
        return;
    // The arguments must match the connect calls in _subscribe exactly, or the registrations stay
    // behind.
    _bus.disconnect(name, QString::fromLatin1(kMprisPath), QString::fromLatin1(kDBusProperties),
                    QStringLiteral("PropertiesChanged"), it->second.link.get(),
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    _bus.disconnect(name, QString::fromLatin1(kMprisPath), QString::fromLatin1(kMprisPlayer),
                    QStringLiteral("Seeked"), it->second.link.get(), SLOT(onSeeked(qlonglong)));
    _sessions.erase(it);
    // A delayed progress report for a player that has left is cancelled along with it.
    if (_progressPending == name)
        _progressPending.clear();
}

// Sessions are walked in name order. A session replaces the best so far when there is none yet,
// when it plays and the best does not, or when both have the same playing state and it has the
// newer activity. Example: A paused with stamp 5 and B playing with stamp 2 gives B. If both are
// paused, A wins. No sessions gives an empty name.
QString MprisWatcher::_pickCurrent() const {
    const Session* best = nullptr;
    QString bestName;
    for (const auto& [name, session] : _sessions) {
        const bool playing = session.state.playback() == PlaybackStatus::Playing;
        const bool bestPlaying = best && best->state.playback() == PlaybackStatus::Playing;
        if (!best || (playing && !bestPlaying) ||
            (playing == bestPlaying && session.activity > best->activity)) {
            best = &session;
            bestName = name;
        }
    }
    return bestName;
}

void MprisWatcher::_setCurrent(const QString& name) {
    _current = name;
    // The stopped report is re-armed only when some player becomes current, so losing all players
    // reports Stopped once per loss.
    if (!name.isEmpty())
        _stoppedSent = false;
    std::lock_guard lock(_shared->mutex);
    _shared->current = name;
}

void MprisWatcher::_pushCurrent() {
    const auto it = _sessions.find(_current);
    if (it == _sessions.end())
        return;
    Session& session = it->second;
    if (_listener.trackChanged)
        _listener.trackChanged(session.state.track());
    // Records the progress the listener last saw, which _pollPosition compares against to avoid
    // repeat reports.
    session.reportedProgress = session.state.progress();
    if (_listener.playbackChanged)
        _listener.playbackChanged(session.state.playbackInfo());
}

void MprisWatcher::_raiseStoppedOnce() {
    if (_stoppedSent)
        return;
    _stoppedSent = true;
    if (_listener.playbackChanged)
        _listener.playbackChanged(MediaPlayback{{}, {}, PlaybackStatus::Stopped, 0.0});
}

void MprisWatcher::_raiseProgress(const QString& name) {
    const auto it = _sessions.find(name);
    if (it == _sessions.end())
        return;
    Session& session = it->second;
    // Reports are at least kProgressGapMs apart. lastProgress is invalid until the first report,
    // so that first report is never delayed.
    if (session.lastProgress.isValid() && session.lastProgress.elapsed() < kProgressGapMs) {
        // Too soon after the last one. The newest position is kept and sent once the gap has
        // passed, so the bar does not stay on a stale point after a burst of seeks.
        _progressPending = name;
        if (!_progressTimer->isActive())
            _progressTimer->start(
                static_cast<int>(kProgressGapMs - session.lastProgress.elapsed()) + 1);
        return;
    }
    session.lastProgress.start();
    session.reportedProgress = session.state.progress();
    if (_listener.progressChanged)
        _listener.progressChanged(session.reportedProgress);
}

void MprisWatcher::_flushProgress() {
    // The pending name is cleared before the send, so a send that is still too soon sets it again.
    const QString name = std::exchange(_progressPending, QString());
    // Sent only when that player is still the current one.
    if (!name.isEmpty() && name == _current)
        _raiseProgress(name);
}

void MprisWatcher::_onProperties(const QString& name, const QString& interface,
                                 const QVariantMap& changed, const QStringList& invalidated) {
    // Changes to any other interface of the player are ignored.
    if (interface != QLatin1String(kMprisPlayer))
        return;
    const auto it = _sessions.find(name);
    if (it == _sessions.end())
        return;
    Session& session = it->second;
    const QString metadataKey = QStringLiteral("Metadata");
    const QString statusKey = QStringLiteral("PlaybackStatus");
    const bool metadata = changed.contains(metadataKey) || invalidated.contains(metadataKey);
    const bool status = changed.contains(statusKey) || invalidated.contains(statusKey);
    const bool position = changed.contains(QStringLiteral("Position"));
    // Invalidated properties arrive without values, so they are re-read in full with GetAll.
    // Otherwise the values in the signal are applied directly.
    if (invalidated.contains(metadataKey) || invalidated.contains(statusKey))
        _readAll(session, name);
    else
        session.state.apply(changed);

    if (metadata)
        _log("[SMTC] MediaPropertiesChanged: %s", qPrintable(name));
    if (status) {
        _log("[SMTC] PlaybackInfoChanged: %s", qPrintable(name));
        // Only a change into Playing refreshes the activity stamp. A player that has just paused
        // keeps its old stamp.
        if (session.state.playback() == PlaybackStatus::Playing)
            session.activity = ++_activityClock;
        // The position is not signalled; read it so the status carries where playback is.
        if (const auto value = _getProperty(name, QStringLiteral("Position")))
            session.state.apply({{QStringLiteral("Position"), *value}});
    }

    // Only the current session reaches the capsule; a change elsewhere may make another
    // session current, which then reports itself whole.
    const QString current = _pickCurrent();
    // When the current player changes, the new one is reported whole and the per-field reports
    // below are skipped.
    if (current != _current) {
        _setCurrent(current);
        _pushCurrent();
        return;
    }
    if (name != _current)
        return;
    if (metadata && _listener.trackChanged)
        _listener.trackChanged(session.state.track());
    // A status change sends full playback, which includes progress, and records that progress. A
    // position change alone goes through the rate-limited progress path.
    if (status) {
        session.reportedProgress = session.state.progress();
        if (_listener.playbackChanged)
            _listener.playbackChanged(session.state.playbackInfo());
    } else if (position) {
        _raiseProgress(name);
    }
}

void MprisWatcher::_onSeeked(const QString& name, qlonglong positionUs) {
    const auto it = _sessions.find(name);
    if (it == _sessions.end())
        return;
    // Negative positions are stored as 0.
    it->second.state.positionUs = std::max<qlonglong>(0, positionUs);
    if (name == _current)
        _raiseProgress(name);
}

void MprisWatcher::_pollPosition() {
    const auto it = _sessions.find(_current);
    // Polls only while the current player is playing, since a paused position does not move.
    if (it == _sessions.end() || it->second.state.playback() != PlaybackStatus::Playing)
        return;
    const auto value = _getProperty(_current, QStringLiteral("Position"));
    if (!value)
        return;
    Session& session = it->second;
    session.state.apply({{QStringLiteral("Position"), *value}});
    // Reports only when the fraction differs from the last one reported, so an unchanged reading
    // sends nothing.
    if (session.state.progress() != session.reportedProgress)
        _raiseProgress(_current);
}

void MprisWatcher::_onNameOwnerChanged(const QString& name, const QString& oldOwner,
                                       const QString& newOwner) {
    if (!name.startsWith(prefix()))
        return;
    _log("[SMTC] SessionsChanged event");
    // A name whose owner is replaced has both owners set. It is dropped and subscribed again, so
    // its registrations and state start fresh.
    if (!oldOwner.isEmpty())
        _drop(name);
    if (!newOwner.isEmpty())
        _subscribe(name);
    _log("[SMTC] SessionsChanged: %u sessions", static_cast<unsigned>(_sessions.size()));
    const QString current = _pickCurrent();
    _setCurrent(current);
    if (!current.isEmpty())
        _pushCurrent();
    else if (_sessions.empty())
        _raiseStoppedOnce();
}

void MprisWatcher::_cycle() {
    // After stop, further cycles do nothing while the thread winds down.
    if (!_shared->running)
        return;
    // The retry flag is used up by the first cycle whatever that cycle finds. The reconciliation
    // below covers players that appear later.
    if (std::exchange(_retryPending, false)) {
        const auto names = _listPlayers();
        if (names && !names->isEmpty()) {
            _log("[SMTC] 5s retry: %u sessions", static_cast<unsigned>(names->size()));
            for (const QString& name : *names)
                _subscribe(name);
            const QString current = _pickCurrent();
            _setCurrent(current);
            // _pushCurrent does nothing when no player was picked.
            _pushCurrent();
        }
    }
    // Name changes are signalled; the cycle only catches what a lost signal would leave.
    const auto names = _listPlayers();
    if (!names)
        return;
    _log("[SMTC] Poll: %u sessions, curSession=%d", static_cast<unsigned>(names->size()),
         _current.isEmpty() ? 0 : 1);
    const std::set<QString> present(names->cbegin(), names->cend());
    for (const QString& name : *names) {
        if (!_sessions.count(name)) {
            _log("[SMTC] Poll found new session: %s", qPrintable(name));
            _subscribe(name);
        }
    }
    // The gone names are collected first, because _drop erases from _sessions and would break the
    // loop over it.
    std::vector<QString> gone;
    for (const auto& [name, session] : _sessions) {
        if (!present.count(name))
            gone.push_back(name);
    }
    for (const QString& name : gone)
        _drop(name);
    const QString current = _pickCurrent();
    // The listener hears only of a change of current player. An unchanged one needs no report.
    if (current != _current) {
        _setCurrent(current);
        _pushCurrent();
    }
    // With no players left, a single Stopped report follows until some player becomes current
    // again.
    if (_sessions.empty())
        _raiseStoppedOnce();
}

} // namespace ks::platform::linux_impl
