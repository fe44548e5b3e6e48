#pragma once

#include "channel/method_channel.h"
#include "platform/media_sessions.h"

#include <QMutex>
#include <QObject>
#include <QVariantMap>
#include <array>
#include <memory>

namespace ks {

// The host end of kestrova/smtc (main role only): starts and stops the platform's media
// watcher on the application's request, forwards play/pause, previous and next, and hands the
// watcher's reports to the application as smtc.track_change, smtc.playback and smtc.progress.
// Reports arrive on the media thread; each kind has one pending slot where a newer report
// replaces an older one not yet delivered, and delivery happens on this object's (UI) thread.
class MediaBridge : public QObject {
    Q_OBJECT
public:
    enum class EventKind { TrackChange = 1, Playback = 2, Progress = 3 };

    MediaBridge(ChannelHub* hub, std::unique_ptr<platform::MediaSessions> sessions,
                QObject* parent = nullptr);
    ~MediaBridge() override;

    // Its step of the host's shutdown order: the media thread ends and the channel falls
    // silent. Safe to call twice.
    void shutdown();

    // "playing", "paused", "stopped" or "unknown".
    static QString statusText(platform::PlaybackStatus status);
    static QString eventName(EventKind kind);

private:
    void _onCall(const MethodCall& call, const Reply& reply);
    platform::MediaListener _listener();
    void _raise(EventKind kind, QVariantMap map);
    void _deliver(EventKind kind);

    struct PendingSlot {
        QVariantMap map;
        bool pending = false;
    };

    std::unique_ptr<platform::MediaSessions> _sessions;
    MethodChannel _channel;
    QMutex _mutex;
    std::array<PendingSlot, 3> _slots;
    bool _shutDown = false;
};

} // namespace ks
