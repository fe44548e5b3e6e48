/*
 * Animates a pair of corner radii from a start value to an end value over a fixed duration, driven
 * by one timer that is rearmed after every tick. run() records the endpoints and the clock
 * reading, announces the start value through the changed callback and arms the first tick. Each
 * _tick() maps elapsed time through curve(), interpolates both radii and arms the next tick.
 * stop() and jumpTo() cancel the timer and drop the completion, so a run that is stopped or
 * restarted never completes.
 */
#include "app/capsule/bar/capsule_radius_morph.h"

#include <QPointF>
#include <algorithm>

namespace ks {

namespace {

QEasingCurve cubic(double x1, double y1, double x2, double y2) {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

} // namespace

double CapsuleRadiusMorph::curve(bool growing, double t) {
    // The first control point's y of 1.06 lets the eased value rise slightly above 1 near the end,
    // so growing radii can pass the target briefly before settling.
    static const QEasingCurve grow = cubic(0.25, 1.06, 0.45, 1.0);
    static const QEasingCurve shrink = cubic(0.22, 1.0, 0.36, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    // Returning exactly 1 here makes the last frame land on the target radii rather than on the
    // curve's value near 1.
    if (t >= 1.0)
        return 1.0;
    return (growing ? grow : shrink).valueForProgress(t);
}

CapsuleRadiusMorph::CapsuleRadiusMorph(TimerSource* timers, QObject* context,
                                       std::function<qint64()> clock, std::function<void()> changed)
    : _timer(timers, context), _clock(std::move(clock)), _changed(std::move(changed)) {}

void CapsuleRadiusMorph::run(CapsuleRadii from, CapsuleRadii to, bool growing,
                             std::function<void()> completed) {
    stop();
    _from = from;
    _to = to;
    _growing = growing;
    _completed = std::move(completed);
    _running = true;
    _startedAt = _clock();
    _current = from;
    // The start value is announced at once, so observers see `from` without waiting for the first
    // 16 ms tick.
    _changed();
    _timer.start(kTickMs, [this] { _tick(); });
}

void CapsuleRadiusMorph::stop() {
    _timer.cancel();
    _running = false;
    _completed = {};
}

void CapsuleRadiusMorph::jumpTo(CapsuleRadii radii) {
    stop();
    _current = radii;
    _changed();
}

void CapsuleRadiusMorph::_tick() {
    // Elapsed milliseconds over the duration; for example, 340 ms elapsed gives t = 0.5.
    const double t = double(_clock() - _startedAt) / kDurationMs;
    if (t >= 1.0) {
        _running = false;
        _current = _to;
        _changed();
        // The callback is moved out before it is called, so a run() started from inside it
        // installs its own completion and nothing clears it afterwards.
        if (std::function<void()> completed = std::move(_completed)) {
            _completed = {};
            completed();
        }
        return;
    }
    const double c = curve(_growing, t);
    // Each corner is interpolated separately; for example, top 6 to 10 with c = 0.5 gives 8.
    _current = {_from.top + (_to.top - _from.top) * c,
                _from.bottom + (_to.bottom - _from.bottom) * c};
    _changed();
    // The last tick lands on the end, not up to a tick later.
    const qint64 left = kDurationMs - (_clock() - _startedAt);
    // For example, 670 ms elapsed leaves 10, so the next tick waits 10 ms instead of 16; the lower
    // bound of 1 keeps the delay positive.
    _timer.start(int(std::clamp<qint64>(left, 1, kTickMs)), [this] { _tick(); });
}

} // namespace ks
