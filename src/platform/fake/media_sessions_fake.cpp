/*
 * Fake media-session watcher. start stores the listener, stop drops it, and each is counted. The
 * emit functions call one listener callback, but only while running. One mutex guards all state,
 * including during callbacks, so no report runs after stop returns. Callbacks must not call back
 * into this object, because the mutex is not recursive.
 */
#include "platform/fake/media_sessions_fake.h"

namespace ks::platform::fake {

bool FakeMediaSessions::start(MediaListener listener) {
    std::lock_guard lock(_mutex);
    // A second start while running fails and keeps the first listener.
    if (_running)
        return false;
    _running = true;
    ++_starts;
    _listener = std::move(listener);
    return true;
}

void FakeMediaSessions::stop() {
    std::lock_guard lock(_mutex);
    _running = false;
    // Counts every call, also when not running, so stops can exceed starts.
    ++_stops;
    _listener = {};
}

bool FakeMediaSessions::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

void FakeMediaSessions::sendCommand(MediaCommand command) {
    std::lock_guard lock(_mutex);
    // Commands are recorded whether or not the watcher is running.
    _commands.push_back(command);
}

// The lock is held while reporting, as a real watcher ends its reports before stop() returns.
bool FakeMediaSessions::emitTrack(const MediaTrack& track) {
    std::lock_guard lock(_mutex);
    // Returns false when stopped or when that callback is empty, so tests can tell that a report
    // was dropped.
    if (!_running || !_listener.trackChanged)
        return false;
    _listener.trackChanged(track);
    return true;
}

bool FakeMediaSessions::emitPlayback(const MediaPlayback& playback) {
    std::lock_guard lock(_mutex);
    if (!_running || !_listener.playbackChanged)
        return false;
    _listener.playbackChanged(playback);
    return true;
}

bool FakeMediaSessions::emitProgress(double progress) {
    std::lock_guard lock(_mutex);
    if (!_running || !_listener.progressChanged)
        return false;
    _listener.progressChanged(progress);
    return true;
}

bool FakeMediaSessions::emitLog(const std::string& line) {
    std::lock_guard lock(_mutex);
    if (!_running || !_listener.log)
        return false;
    _listener.log(line);
    return true;
}

int FakeMediaSessions::starts() const {
    std::lock_guard lock(_mutex);
    return _starts;
}

int FakeMediaSessions::stops() const {
    std::lock_guard lock(_mutex);
    return _stops;
}

std::vector<MediaCommand> FakeMediaSessions::commands() const {
    std::lock_guard lock(_mutex);
    // Returns a copy made under the lock, so the caller can read it without holding the mutex.
    return _commands;
}

} // namespace ks::platform::fake
