#pragma once

#include "app/core/timer_source.h"

#include <QObject>
#include <functional>

namespace ks {

// One pending one-shot timer on a TimerSource that can be cancelled or restarted: a timer that
// was cancelled or replaced still fires, but does nothing.
class CancellableTimer {
public:
    CancellableTimer(TimerSource* timers, QObject* context) : _timers(timers), _context(context) {}

    void start(int ms, std::function<void()> fn) {
        const quint64 generation = ++_generation;
        _pending = true;
        _timers->singleShot(ms, _context, [this, generation, fn = std::move(fn)] {
            if (generation != _generation || !_pending)
                return;
            _pending = false;
            fn();
        });
    }
    void cancel() {
        ++_generation;
        _pending = false;
    }
    bool isPending() const { return _pending; }

private:
    TimerSource* _timers;
    QObject* _context;
    quint64 _generation = 0;
    bool _pending = false;
};

} // namespace ks
