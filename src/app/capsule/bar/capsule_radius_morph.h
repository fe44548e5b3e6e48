#pragma once

#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_shape.h"

#include <QEasingCurve>
#include <functional>

namespace ks {

// The pill's corner radii moving from one shape's to another's over 680 ms, eased by one cubic
// curve when the capsule grows and by another when it shrinks.
class CapsuleRadiusMorph {
public:
    static constexpr int kDurationMs = 680;
    static constexpr int kTickMs = 16;

    // `clock` gives milliseconds of a monotonic time; `changed` runs on every tick.
    CapsuleRadiusMorph(TimerSource* timers, QObject* context, std::function<qint64()> clock,
                       std::function<void()> changed);

    // From `from` to `to`, starting at 0; `completed` runs once the end is reached, unless the
    // morph is stopped or restarted before.
    void run(CapsuleRadii from, CapsuleRadii to, bool growing, std::function<void()> completed);
    // Ends a running morph where it is, without its completion.
    void stop();
    void jumpTo(CapsuleRadii radii);

    bool isRunning() const { return _running; }
    CapsuleRadii current() const { return _current; }

    // curve(t) for t in 0..1: cubic(0.25, 1.06, 0.45, 1.0) growing, cubic(0.22, 1.0, 0.36, 1.0)
    // otherwise.
    static double curve(bool growing, double t);

private:
    void _tick();

    CancellableTimer _timer;
    std::function<qint64()> _clock;
    std::function<void()> _changed;
    std::function<void()> _completed;
    CapsuleRadii _from;
    CapsuleRadii _to;
    CapsuleRadii _current{6, 11};
    bool _growing = false;
    bool _running = false;
    qint64 _startedAt = 0;
};

} // namespace ks
