/*
 * Sizes and places the launcher window as either a short bar or a tall sheet. firstFrame reads the
 * work area through the window operations and applies the size the state reports. After that,
 * _syncWindowHeight compares the state's compact flag with the last applied one; on a change it
 * runs the height animation, and every step of it goes through _applyMiniBoundsHeight, which sets
 * position and size together. A delayed single shot then sets the exact final size again, and a
 * counter lets only the newest of overlapping shots act.
 */
#include "launcher_geometry.h"

#include "app/core/log/ui_debug_log.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"

#include <QEasingCurve>
#include <QPointer>
#include <algorithm>

namespace ks {

namespace {

QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

LauncherGeometry::LauncherGeometry(const MiniWindowDeps& deps, std::function<State()> state,
                                   QObject* parent)
    : QObject(parent), _deps(deps), _state(std::move(state)) {
    // The animation runs a 0–1 fraction, and each step maps it onto the height range, so 0.5 gives
    // 64 + 466 × 0.5 = 297 px.
    _heightAnim.setStartValue(0.0);
    _heightAnim.setEndValue(1.0);
    _heightAnim.setDuration(kHeightAnimMs);
    _heightAnim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_heightAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _applyMiniBoundsHeight(kCompactHeight + (kExpandedHeight - kCompactHeight) * v.toDouble());
    });
}

LauncherGeometry::~LauncherGeometry() {
    _heightAnim.stop();
}

void LauncherGeometry::parkAsBar() {
    _deps.window.setWindowSize(kWidth, kCompactHeight);
}

void LauncherGeometry::firstFrame() {
    const bool compact = _state().compact;
    // The first frame takes the state's size class without animating; only later syncs animate.
    if (compact != _compact) {
        _compact = compact;
        emit compactChanged();
    }
    QPointer<LauncherGeometry> self(this);
    _deps.window.desktopBounds([self](const QVariantMap& area) {
        // The bounds arrive asynchronously; the guard drops the answer if the launcher is gone by
        // then.
        if (!self)
            return;
        self->_area = area;
        self->_applyMiniBounds(self->_compact);
        // If the state changed while the bounds were being fetched, that change is animated from
        // here.
        self->_syncWindowHeight();
    });
}

void LauncherGeometry::_syncWindowHeight() {
    const State s = _state();
    UiDebugLog::append(QStringLiteral("[dbg] syncWindowHeight compact=") + flag(s.compact) +
                       QStringLiteral(" animTarget=") + flag(_compact) + QStringLiteral(" text=") +
                       s.text + QStringLiteral(" isTool=") + flag(s.isTool) +
                       QStringLiteral(" isFunc=") + flag(s.isFunc) + QStringLiteral(" hasTag=") +
                       flag(s.hasTag));
    if (s.compact == _compact)
        return;
    _compact = s.compact;
    emit compactChanged();
    _heightAnim.stop();
    // "动画效果" off: the window takes its new height at once.
    _heightAnim.setDuration(KSSettings::animation() ? kHeightAnimMs : 0);
    // Shrinking plays the same curve backward, from the sheet's height down to the bar's.
    _heightAnim.setDirection(_compact ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    // Growing starts one frame in: the first taller window is asked for with the keystroke
    // that needs it, not a frame later, so the first rows are drawn that much sooner.
    _heightAnim.setCurrentTime(_compact ? _heightAnim.duration() : 0);
    _heightAnim.start();
    if (!_compact)
        _heightAnim.setCurrentTime(std::min(kFirstStepMs, _heightAnim.duration()));
    // Each change bumps the counter, so an earlier shot that is still pending sees a newer value
    // and does nothing.
    const quint64 timer = ++_heightTimer;
    QPointer<LauncherGeometry> self(this);
    _deps.timers.singleShot(kHeightResetMs, this, [self, timer] {
        if (!self || timer != self->_heightTimer)
            return;
        self->_applyMiniBounds(self->_compact);
        UiDebugLog::append(QStringLiteral("[dbg] syncWindowHeight re-set done compact=") +
                           flag(self->_compact));
    });
}

void LauncherGeometry::_applyMiniBounds(bool compact) {
    _applyMiniBoundsHeight(compact ? kCompactHeight : kExpandedHeight);
}

void LauncherGeometry::_applyMiniBoundsHeight(double h) {
    auto num = [this](const char* key, double fallback) {
        const QVariant v = _area.value(QLatin1String(key));
        return v.isValid() ? v.toDouble() : fallback;
    };
    const double ax = num("x", 0), ay = num("y", 0), aw = num("width", kWidth),
                 ah = num("height", kExpandedHeight);
    // The window is centred horizontally, and its top is computed from the bar height so it stays
    // put whatever h is. A work area at 0,0 of 1920 × 1080 gives x 600, y 254; with no area read
    // yet, the fallbacks give x 0, y 116.5.
    const double x = ax + (aw - kWidth) / 2;
    const double y = ay + (ah - kCompactHeight) / 4;
    if (_windowHeight != h) {
        _windowHeight = h;
        emit windowHeightChanged();
    }
    UiDebugLog::append(QStringLiteral("[dbg] heightAnim set pos=(%1,%2) size=%3x%4")
                           .arg(qRound(x))
                           .arg(qRound(y))
                           .arg(kWidth)
                           .arg(qRound(h)));
    // The operations belong to the services, which outlive every launcher.
    MiniWindowOps* ops = &_deps.window;
    // If setting the bounds reports an error, only the size is set and the position stays as it
    // was.
    ops->setWindowBounds(x, y, kWidth, h, [ops, h](const QString& error) {
        UiDebugLog::append(QStringLiteral("[dbg] heightAnim set EXCEPTION: ") + error);
        ops->setWindowSize(kWidth, h);
    });
}

} // namespace ks
