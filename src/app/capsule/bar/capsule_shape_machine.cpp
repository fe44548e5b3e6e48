/*
 * Moves the capsule bar between line, pill and card by coordinating the window queue, the radius
 * morph and several timers. Commands, hover timers, presses and fold timers all call _setShape. It
 * records the request, cancels pending timers and switches animations. A growing change resizes
 * first and displays after; a shrinking one displays first and resizes after. Window work runs in
 * order through _queue, so a resize waits for the set-up and for earlier resizes. The morph
 * reports each radius step through _onRadiiMoved, which emits a change signal for each corner that
 * moved. _shown gates deferred callbacks, so nothing switches shape after stop().
 */
#include "app/capsule/bar/capsule_shape_machine.h"

#include "app/capsule/bar/capsule_command.h"
#include "app/capsule/bar/capsule_content.h"
#include "app/capsule/bar/capsule_window_ops.h"
#include "app/core/log/ks_log.h"

#include <algorithm>
#include <utility>

namespace ks {

CapsuleShapeMachine::CapsuleShapeMachine(CapsuleContent& content, CapsuleWindowOps& window,
                                         TimerSource& timers, std::function<qint64()> clock,
                                         Trace trace, QObject* parent)
    : QObject(parent), _content(content), _window(window), _timers(timers),
      _trace(std::move(trace)), _queue(&window, [this](const QString& text) { _trace(text); }),
      _morph(&timers, this, std::move(clock), [this] { _onRadiiMoved(); }),
      _hoverTimer(&timers, this), _targetSize(capsuleShapeGeometry(CapsuleShape::line).size) {
    // jumpTo calls back into _onRadiiMoved, which records the line radii as announced; later
    // changes are compared against these values.
    _morph.jumpTo(capsuleShapeGeometry(CapsuleShape::line).radii);
}

CapsuleShapeMachine::~CapsuleShapeMachine() {
    // Returns early when the machine was never started.
    stop();
}

void CapsuleShapeMachine::start() {
    if (_started)
        return;
    _started = true;
    _shown = true;
    _setAnimations(false, true);
    // After the first frame, so the window the host made has its content before it is placed.
    _timers.singleShot(0, this, [this] { _initWindow(); });
}

void CapsuleShapeMachine::_initWindow() {
    // stop() clears _shown, so a set-up scheduled before stop() does nothing.
    if (!_shown)
        return;
    const QSizeF line = capsuleShapeGeometry(CapsuleShape::line).size;
    CapsuleWindowOps* ops = &_window;
    // Runs in the window queue so a command that arrives meanwhile resizes after it.
    _queue.enqueue([this, ops, line](std::function<void()> next) {
        auto fail = [this](const QString& error) {
            KSLog::w(QStringLiteral("capsule window set-up failed: ") + error);
            _trace(QStringLiteral("initState err=") + error);
        };
        auto showWindow = [ops, next] {
            ops->show([next](const QString& error) {
                if (!error.isEmpty())
                    KSLog::w(QStringLiteral("capsule window show failed: ") + error);
                next();
            });
        };
        // A failed step logs the error and skips straight to show, so the window still appears.
        // next() is called only from show's callback, so the queue advances exactly once.
        ops->setWindowSize(line.width(), line.height(), [=, this](const QString& e1) {
            if (!e1.isEmpty()) {
                fail(e1);
                showWindow();
                return;
            }
            ops->setTopCenter([=, this](const QString& e2) {
                if (!e2.isEmpty()) {
                    fail(e2);
                    showWindow();
                    return;
                }
                ops->readCenterX([=, this](double x, const QString& e3) {
                    if (!e3.isEmpty())
                        fail(e3);
                    else
                        _queue.setCenterX(x);
                    showWindow();
                });
            });
        });
    });
}

void CapsuleShapeMachine::stop() {
    if (!_shown && !_started)
        return;
    _shown = false;
    _cancelAllTimers();
    _morph.stop();
    _setAnimations(false, false);
    _queue.clear();
}

void CapsuleShapeMachine::_cancelAllTimers() {
    // _revertHeld is reset too, so a fold that came due under the pointer does not start when the
    // pointer leaves.
    for (auto& t : _reverts)
        t->cancel();
    _reverts.clear();
    _revertHeld = false;
    _hoverTimer.cancel();
}

int CapsuleShapeMachine::pendingRevertCount() const {
    return int(std::count_if(_reverts.begin(), _reverts.end(),
                             [](const auto& t) { return t->isPending(); }));
}

void CapsuleShapeMachine::_autoRevert(int seconds) {
    // For example, -5 seconds becomes 0 ms, and values above kMaxDurationSeconds are capped.
    _startRevert(std::clamp(seconds, 0, capsule_cmd::kMaxDurationSeconds) * 1000);
}

void CapsuleShapeMachine::_startRevert(int ms) {
    auto timer = std::make_unique<CancellableTimer>(&_timers, this);
    timer->start(ms, [this] {
        // A running recording keeps its pill whatever was shown over it.
        if (_displayed != CapsuleShape::pill || _content.recordingActive())
            return;
        // The fold is deferred under the pointer; _setHovered(false) later starts it with
        // kHeldRevertMs.
        if (_hovered)
            _revertHeld = true;
        else
            _setShape(CapsuleShape::line);
    });
    // Fired timers are pruned as new ones come.
    std::erase_if(_reverts, [](const auto& t) { return !t->isPending(); });
    _reverts.push_back(std::move(timer));
}

void CapsuleShapeMachine::_setAnimations(bool flow, bool breathing) {
    // Each signal is emitted only when its flag actually changes.
    const bool flowChanged = flow != _flowRunning;
    const bool breathingChanged = breathing != _breathingRunning;
    _flowRunning = flow;
    _breathingRunning = breathing;
    if (flowChanged)
        emit flowRunningChanged();
    if (breathingChanged)
        emit breathingRunningChanged();
}

void CapsuleShapeMachine::_setShape(CapsuleShape target) {
    _requested = target;
    // Folding to the line tells the content that the shown outcome goes away.
    if (target == CapsuleShape::line)
        _content.foldOutcome();
    // Every request cancels pending folds and the hover timer, so neither can later override this
    // newer shape.
    _cancelAllTimers();
    if (target != CapsuleShape::line) {
        // Flow keeps running if it already was, or starts when the content is busy; breathing
        // stops for any non-line shape.
        _setAnimations(_flowRunning || _content.busy(), false);
        // The entrance plays only when the capsule leaves the line.
        if (_displayed == CapsuleShape::line) {
            ++_entranceSerial;
            emit entranceRequested();
        }
    } else {
        _setAnimations(false, true);
    }
    const QSizeF size = capsuleShapeGeometry(target).size;
    if (size.height() >= _targetSize.height()) {
        _resizeAndAlign(target, [this, target] {
            if (_shown && target == _requested)
                _display(target);
        });
    } else {
        // For a shrinking height, for example card 520 to pill 56, the smaller shape is shown
        // before the window shrinks.
        _display(target);
        _resizeAndAlign(target, {});
    }
}

void CapsuleShapeMachine::_display(CapsuleShape shape) {
    if (_displayed == shape)
        return;
    const bool wasPill = isPill();
    _displayed = shape;
    emit shapeChanged();
    if (isPill() != wasPill)
        emit isPillChanged();
}

void CapsuleShapeMachine::_resizeAndAlign(CapsuleShape target, std::function<void()> done) {
    const CapsuleShapeGeometry geo = capsuleShapeGeometry(target);
    // Growth is judged against the previous target size, not against the size the window currently
    // has.
    const bool growing = _targetSize.height() < geo.size.height();
    _targetSize = geo.size;
    // The radii are captured before stop(), so an interrupted morph restarts from the radii
    // actually on screen.
    const CapsuleRadii start = _morph.current();
    _morph.stop();
    _queue.resize(geo.size, [this, growing, start, geo, done = std::move(done)] {
        if (growing) {
            // The completion resizes again to whatever _targetSize is by then; the queue skips it
            // when it equals the last applied size.
            _morph.run(start, geo.radii, true, [this] { _queue.resize(_targetSize); });
        } else {
            // Straight to the new corners: a line keeps the line's radii, so the next growth
            // morphs again from them.
            _morph.jumpTo(geo.radii);
        }
        if (done)
            done();
    });
}

void CapsuleShapeMachine::_onRadiiMoved() {
    const CapsuleRadii now = _morph.current();
    // Comparison is against the last announced values, so a tick that leaves a corner unchanged
    // emits nothing for that corner.
    const CapsuleRadii before = std::exchange(_announcedRadii, now);
    if (now.top != before.top)
        emit radiusTopChanged();
    if (now.bottom != before.bottom)
        emit radiusBottomChanged();
}

void CapsuleShapeMachine::_setHovered(bool hovered) {
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    emit hoveredChanged();
    // exchange clears the held flag, so each leave starts at most one delayed fold.
    if (!hovered && std::exchange(_revertHeld, false))
        _startRevert(kHeldRevertMs);
}

void CapsuleShapeMachine::pointerEntered() {
    _hoverTimer.start(kHoverOpenMs, [this] {
        if (!_shown)
            return;
        _setHovered(true);
        // The hover opens only from the line and only once, so hovering never overrides a pill or
        // card shown by a command.
        if (_displayed == CapsuleShape::line && !_hoverExpanded) {
            _hoverExpanded = true;
            _setShape(CapsuleShape::pill);
        }
    });
}

void CapsuleShapeMachine::pointerExited() {
    _hoverTimer.start(kHoverCloseMs, [this] {
        _setHovered(false);
        // Only a pill opened by hover folds on leaving; a pill shown by a command stays.
        if (_hoverExpanded) {
            _hoverExpanded = false;
            _setShape(CapsuleShape::line);
        }
    });
}

void CapsuleShapeMachine::openCard() {
    _hoverTimer.cancel();
    // The card is not marked as hover-expanded, so the pointer leaving does not fold it.
    _hoverExpanded = false;
    _setShape(CapsuleShape::card);
}

void CapsuleShapeMachine::pressedOnPill() {
    _hoverTimer.cancel();
    // Clearing hover here can start a held fold; the _setShape below cancels it unless the capsule
    // is already the line.
    _setHovered(false);
    _hoverExpanded = false;
    if (_displayed != CapsuleShape::line)
        _setShape(CapsuleShape::line);
}

} // namespace ks
