#pragma once

// The system's media sessions (the now-playing players): which track the current one plays,
// its playback state and position, and the transport commands sent to it. Qt-free like the
// rest of the seam; texts are UTF-8.

#include <functional>
#include <memory>
#include <string>

namespace ks::platform {

enum class PlaybackStatus { Playing, Paused, Stopped, Unknown };

struct MediaTrack {
    std::string title;
    std::string artist;
};

struct MediaPlayback {
    std::string title;
    std::string artist;
    PlaybackStatus status = PlaybackStatus::Unknown;
    double progress = 0.0; // position / length, 0..1; 0 when the length is unknown
};

enum class MediaCommand { PlayPause, Previous, Next };

// Everything the watcher reports. Every callback may be left empty. They run on the
// implementation's own media thread (never the caller's UI thread), one at a time.
struct MediaListener {
    // The current session's track changed, or a session became current.
    std::function<void(const MediaTrack&)> trackChanged;
    // The current session's playback changed, or a session became current; status Stopped
    // with empty texts and progress 0 once the last session has gone.
    std::function<void(const MediaPlayback&)> playbackChanged;
    // The current session's position moved; at most once per 200 ms per session.
    std::function<void(double progress)> progressChanged;
    // One line for the host's debug log, already prefixed ("[SMTC] ...").
    std::function<void(const std::string& line)> log;
};

class MediaSessions {
public:
    virtual ~MediaSessions() = default;

    // Starts the media thread unless it runs already; false when it was running. When the
    // session service cannot be reached the thread logs why and ends by itself, and a later
    // start() may try again.
    virtual bool start(MediaListener listener) = 0;
    // Ends the media thread and waits for it; nothing is reported after it returns.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Sends the command to the current session in the background (with or without the media
    // thread) and returns at once; failures are dropped. PlayPause asks to pause when the
    // session plays and to play otherwise.
    virtual void sendCommand(MediaCommand command) = 0;
};

// The implementation for the platform this program is built for.
std::unique_ptr<MediaSessions> createMediaSessions();

} // namespace ks::platform
