#pragma once

#include "channel/method_channel.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace ks {

// Turns the host's media-session reports on kestrova/smtc into the capsule's music pill.
// The name is the Windows one; on Linux the reports come from MPRIS players on the session bus.
// Static, main process only; everything runs on the UI thread.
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

    // The messenger kestrova/smtc runs on; set once at start-up, before start().
    static void attach(ChannelHub* hub);

    // Becomes the handler of kestrova/smtc and asks the host to start its listener (without
    // waiting for the answer). Does nothing when started already.
    static void start();
    // Stops handling kestrova/smtc and asks the host to stop its listener. Does nothing when
    // not started.
    static void stop();

    static bool isStarted();
    // Whether the last playback status received was "playing".
    static bool isPlaying();

    static void setPillTarget(PillTarget target);
    static PillTarget capsulePillTarget();

    // Handlers of the three reports; exposed so the rules can be tested without a host.
    static void handleCall(const MethodCall& call);

private:
    static void _onPlayback(const QVariantMap& map);
    static void _onTrackChange(const QVariantMap& map);
    static void _onProgress(const QVariantMap& map);
};

} // namespace ks
