/*
 * Locks the hit rectangle on every read and write, since its four values cannot be one atomic.
 * process() returns one function-local static instance.
 */
#include "host/window/window_state.h"

namespace ks {

platform::Rect WindowState::hitRect() const {
    std::lock_guard lock(_hitMutex);
    return _hit;
}

void WindowState::setHitRect(const platform::Rect& r) {
    std::lock_guard lock(_hitMutex);
    _hit = r;
}

WindowState& WindowState::process() {
    static WindowState state;
    return state;
}

} // namespace ks
