#pragma once

#include "channel/method_channel.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QObject;

namespace ks {

// Turns the host's media-session reports on kestrova/smtc into the capsule's music pill.
// The name is the Windows one; on Linux the reports come from MPRIS players on the session bus.
// One per main process, owned by the process's owner; everything runs on the UI thread.
class SmtcService {
public:
    // Where the pills go: the capsule facade unless a test watches in its place.
    struct PillTarget {
        std::function<void(const QString& title, const QString& artist, double progress)> music;
        std::function<void(double progress)> updateProgress;
        std::function<void()> idle;
        // Paused: the pill stays, only its play/pause button changes.
        std::function<void(bool playing)> playing;
    };

    // `hub`: the messenger kestrova/smtc runs on.
    explicit SmtcService(ChannelHub* hub, PillTarget target = capsulePillTarget());
    ~SmtcService();
    SmtcService(const SmtcService&) = delete;
    SmtcService& operator=(const SmtcService&) = delete;

    // Becomes the handler of kestrova/smtc and asks the host to start its listener (without
    // waiting for the answer). Does nothing when started already.
    void start();
    // Stops handling kestrova/smtc and asks the host to stop its listener. Does nothing when
    // not started.
    void stop();

    bool isStarted() const { return _started; }
    // Whether the last playback status received was "playing".
    bool isPlaying() const { return _playing; }

    static PillTarget capsulePillTarget();

    // Handlers of the three reports; exposed so the rules can be tested without a host.
    void handleCall(const MethodCall& call);

private:
    void _askHost(const QString& method);
    void _onPlayback(const QVariantMap& map);
    void _onTrackChange(const QVariantMap& map);
    void _onProgress(const QVariantMap& map);

    QPointer<ChannelHub> _hub;
    PillTarget _target;
    // Handler context and reply context of the channel calls; lives while started.
    std::unique_ptr<QObject> _context;
    bool _started = false;
    bool _playing = false;
};

} // namespace ks
