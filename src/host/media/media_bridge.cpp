/*
 * Bridges the platform's media-session watcher to the application over kestrova/smtc. _onCall
 * starts and stops the watcher with a listener built by _listener and forwards transport commands.
 * The listener's callbacks turn each report into a map and pass it to _raise, which stores it in
 * that kind's slot under _mutex and queues _deliver on this object's thread, where the newest map
 * is taken out and sent as an event. shutdown stops the watcher and clears the call handler once;
 * _shutDown then blocks further starts, commands and deliveries.
 */
#include "host/media/media_bridge.h"

#include "host/debug_log.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>

namespace ks {

namespace {

// Passes the length explicitly, so the whole std::string is converted without relying on a
// terminator.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Maps the kinds 1..3 onto indices 0..2 of the three-element _slots array; Progress (3) uses
// _slots[2].
std::size_t slotIndex(MediaBridge::EventKind kind) {
    return static_cast<std::size_t>(kind) - 1;
}

} // namespace

MediaBridge::MediaBridge(ChannelHub* hub, std::unique_ptr<platform::MediaSessions> sessions,
                         QObject* parent)
    : QObject(parent), _sessions(std::move(sessions)),
      _channel(hub, QStringLiteral("kestrova/smtc"), ChannelSide::Host) {
    _channel.setMethodCallHandler(
        this, [this](const MethodCall& call, const Reply& reply) { _onCall(call, reply); });
}

MediaBridge::~MediaBridge() {
    shutdown();
}

void MediaBridge::shutdown() {
    if (_shutDown)
        return;
    // Setting the flag first makes any later call, such as the destructor's after an explicit
    // shutdown, return at once.
    _shutDown = true;
    // The watcher first: nothing may report into a bridge that is going away.
    if (_sessions)
        _sessions->stop();
    // Without a handler, later calls from the application no longer reach _onCall.
    _channel.clearMethodCallHandler();
}

QString MediaBridge::statusText(platform::PlaybackStatus status) {
    switch (status) {
    case platform::PlaybackStatus::Playing:
        return QStringLiteral("playing");
    case platform::PlaybackStatus::Paused:
        return QStringLiteral("paused");
    case platform::PlaybackStatus::Stopped:
        return QStringLiteral("stopped");
    case platform::PlaybackStatus::Unknown:
        // Unknown, like any value outside the listed ones, leaves the switch and gives "unknown".
        break;
    }
    return QStringLiteral("unknown");
}

QString MediaBridge::eventName(EventKind kind) {
    switch (kind) {
    case EventKind::TrackChange:
        return QStringLiteral("smtc.track_change");
    case EventKind::Playback:
        return QStringLiteral("smtc.playback");
    case EventKind::Progress:
        return QStringLiteral("smtc.progress");
    }
    // A kind outside the enum's three values gives an empty name.
    return {};
}

void MediaBridge::_onCall(const MethodCall& call, const Reply& reply) {
    const QString& method = call.method;
    if (method == QLatin1String("startSmtcListener")) {
        // Each start hands the watcher a fresh listener whose callbacks hold this; with no watcher
        // or after shutdown nothing starts, yet the call is still answered with success.
        if (_sessions && !_shutDown)
            _sessions->start(_listener());
        reply(MethodResult::success());
    } else if (method == QLatin1String("stopSmtcListener")) {
        if (_sessions)
            _sessions->stop();
        reply(MethodResult::success());
    } else if (method == QLatin1String("play_pause") || method == QLatin1String("prev") ||
               method == QLatin1String("next")) {
        // The method name picks the command; a name that is neither "play_pause" nor "prev" can
        // only be "next" here.
        const auto command = method == QLatin1String("play_pause")
                                 ? platform::MediaCommand::PlayPause
                             : method == QLatin1String("prev") ? platform::MediaCommand::Previous
                                                               : platform::MediaCommand::Next;
        if (_sessions && !_shutDown)
            _sessions->sendCommand(command);
        reply(MethodResult::success());
    } else {
        reply(MethodResult::notImplemented());
    }
}

platform::MediaListener MediaBridge::_listener() {
    platform::MediaListener listener;
    listener.trackChanged = [this](const platform::MediaTrack& track) {
        DebugLog::format("[SMTC] track_change: %s - %s", track.title.c_str(), track.artist.c_str());
        _raise(EventKind::TrackChange, {{QStringLiteral("title"), fromUtf8(track.title)},
                                        {QStringLiteral("artist"), fromUtf8(track.artist)}});
    };
    listener.playbackChanged = [this](const platform::MediaPlayback& playback) {
        const QString status = statusText(playback.status);
        DebugLog::format("[SMTC] playback: %s (progress=%.2f)", qPrintable(status),
                         playback.progress);
        _raise(EventKind::Playback, {{QStringLiteral("title"), fromUtf8(playback.title)},
                                     {QStringLiteral("artist"), fromUtf8(playback.artist)},
                                     {QStringLiteral("status"), status},
                                     {QStringLiteral("progress"), playback.progress}});
    };
    listener.progressChanged = [this](double progress) {
        _raise(EventKind::Progress, {{QStringLiteral("progress"), progress}});
    };
    listener.log = [](const std::string& line) {
        DebugLog::line(line);
    };
    return listener;
}

void MediaBridge::_raise(EventKind kind, QVariantMap map) {
    {
        // The slot is locked because _raise runs on the media thread while _deliver reads the same
        // slot on the UI thread.
        QMutexLocker lock(&_mutex);
        PendingSlot& slot = _slots[slotIndex(kind)];
        slot.map = std::move(map);
        slot.pending = true;
    }
    // Dropped with the bridge if it is gone by the time the UI thread gets to it.
    QMetaObject::invokeMethod(
        this, [this, kind] { _deliver(kind); }, Qt::QueuedConnection);
}

void MediaBridge::_deliver(EventKind kind) {
    QVariantMap map;
    {
        QMutexLocker lock(&_mutex);
        PendingSlot& slot = _slots[slotIndex(kind)];
        // Each _raise queues one call, so reports coalesce: two progress reports before the UI
        // thread runs queue two calls; the first sends the second report's map and clears pending,
        // and the second returns here.
        if (!slot.pending)
            return; // an earlier message already carried the newest map
        map = std::move(slot.map);
        slot.map.clear();
        slot.pending = false;
    }
    const QString name = eventName(kind);
    DebugLog::format("[KS] SMTC event: %s", qPrintable(name));
    // Checked after the slot is taken, so a call queued before shutdown still empties its slot but
    // sends nothing.
    if (!_shutDown)
        _channel.invokeMethod(name, map);
}

} // namespace ks
