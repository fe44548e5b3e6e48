/*
 * Provides media sessions that never report anything. start launches a thread that logs kLogLine
 * once and clears _running by itself, and stop or the next start joins that thread. _mutex makes
 * start and stop take turns on _thread.
 */
#include "platform/windows/media_sessions_none.h"

namespace ks::platform::windows_impl {

MediaSessionsNone::~MediaSessionsNone() {
    stop();
}

bool MediaSessionsNone::start(MediaListener listener) {
    std::lock_guard lock(_mutex);
    if (_running)
        return false;
    // A thread that has already cleared _running can still be joinable. Assigning a new thread
    // over a joinable std::thread would terminate the program.
    if (_thread.joinable())
        _thread.join(); // the previous thread has ended by itself
    _running = true;
    _thread = std::thread([this, listener = std::move(listener)] {
        if (listener.log)
            listener.log(kLogLine);
        _running = false;
    });
    return true;
}

void MediaSessionsNone::stop() {
    std::lock_guard lock(_mutex);
    if (_thread.joinable())
        _thread.join();
    _running = false;
}

} // namespace ks::platform::windows_impl
