#pragma once

#include "app/core/timer_source.h"

#include <QObject>
#include <functional>
#include <memory>

namespace ks {

// One pending one-shot timer on a TimerSource that can be cancelled or restarted: a timer that
// was cancelled or replaced still fires, but does nothing. The same holds once this object is
// gone: the pending callback shares the state it checks instead of pointing into the object.
class CancellableTimer {
public:
    CancellableTimer(TimerSource* timers, QObject* context) : _timers(timers), _context(context) {}
    CancellableTimer(const CancellableTimer&) = delete;
    CancellableTimer& operator=(const CancellableTimer&) = delete;
    ~CancellableTimer() { cancel(); }

    void start(int ms, std::function<void()> fn) {
        const quint64 generation = ++_state->generation;
        _state->pending = true;
        _timers->singleShot(ms, _context, [state = _state, generation, fn = std::move(fn)] {
            if (generation != state->generation || !state->pending)
                return;
            state->pending = false;
            fn();
        });
    }
    void cancel() {
        ++_state->generation;
        _state->pending = false;
    }
    bool isPending() const { return _state->pending; }

private:
    struct State {
        quint64 generation = 0;
        bool pending = false;
    };
    TimerSource* _timers;
    QObject* _context;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace ks
