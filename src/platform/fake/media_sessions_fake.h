#pragma once

#include "platform/media_sessions.h"

#include <mutex>
#include <vector>

namespace ks::platform::fake {

// Media sessions driven by the test: reports are made by calling the emit functions (from any
// thread, like the media thread would), commands are recorded.
class FakeMediaSessions final : public MediaSessions {
public:
    bool start(MediaListener listener) override;
    void stop() override;
    bool isRunning() const override;
    void sendCommand(MediaCommand command) override;

    // Each reports to the listener while running; false (and nothing reported) otherwise.
    bool emitTrack(const MediaTrack& track);
    bool emitPlayback(const MediaPlayback& playback);
    bool emitProgress(double progress);
    bool emitLog(const std::string& line);

    int starts() const;
    int stops() const;
    std::vector<MediaCommand> commands() const;

private:
    mutable std::mutex _mutex;
    MediaListener _listener;
    bool _running = false;
    int _starts = 0;
    int _stops = 0;
    std::vector<MediaCommand> _commands;
};

} // namespace ks::platform::fake
