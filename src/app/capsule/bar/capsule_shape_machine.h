#pragma once

#include "app/capsule/bar/cancellable_timer.h"
#include "app/capsule/bar/capsule_radius_morph.h"
#include "app/capsule/bar/capsule_shape.h"
#include "app/capsule/bar/capsule_window_queue.h"

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace ks {

class CapsuleContent;
class CapsuleWindowOps;
class TimerSource;

// The shape the capsule bar takes (line or pill) and how it gets there: a growing change
// resizes the window first and then shows the new shape while the corners morph, a shrinking
// one shows it first and then shrinks the window; a request overtaken by a newer one never
// switches the display. Besides the commands, hovering opens the line for a while and a press
// on the pill folds it, and timed outcomes fold back by themselves.
class CapsuleShapeMachine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The capsule process's owner makes the bar's shape machine.")
    // "line", "pill" or "card".
    Q_PROPERTY(QString shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(bool isPill READ isPill NOTIFY isPillChanged)
    Q_PROPERTY(bool isCard READ isCard NOTIFY shapeChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(double radiusTop READ radiusTop NOTIFY radiusTopChanged)
    Q_PROPERTY(double radiusBottom READ radiusBottom NOTIFY radiusBottomChanged)
    Q_PROPERTY(bool flowRunning READ flowRunning NOTIFY flowRunningChanged)
    Q_PROPERTY(bool breathingRunning READ breathingRunning NOTIFY breathingRunningChanged)
    // Goes up each time the pill should play its entrance.
    Q_PROPERTY(int entranceSerial READ entranceSerial NOTIFY entranceRequested)

public:
    static constexpr int kHoverOpenMs = 120;
    static constexpr int kHoverCloseMs = 150;
    // A timed outcome that comes due under the pointer waits for it to leave, then folds
    // after this long, so a long message can be read to its end.
    static constexpr int kHeldRevertMs = 2000;
    using Trace = std::function<void(const QString& text)>;

    // `content` says whether the pill has work to show and learns when an outcome folds away;
    // `clock` gives monotonic milliseconds for the corner morph; `trace` takes the debug trace.
    CapsuleShapeMachine(CapsuleContent& content, CapsuleWindowOps& window, TimerSource& timers,
                        std::function<qint64()> clock, Trace trace, QObject* parent = nullptr);
    ~CapsuleShapeMachine() override;

    // The line starts breathing; after the first frame the window is sized as the line,
    // placed at the top centre and shown.
    void start();
    // Timers, animations and queued window operations end; the shape no longer switches.
    void stop();

    // An asynchronous change to `target` (see the class comment).
    void _setShape(CapsuleShape target);
    // Folds the pill back into the line after `seconds`, unless a shape change comes first;
    // while the pointer rests on the capsule the fold waits (see kHeldRevertMs).
    void _autoRevert(int seconds);

    // Pointer and press, as the view reports them.
    void pointerEntered();
    void pointerExited();
    void pressedOnPill();
    // The user opened the card from the pill: it stays until the user folds it, whatever the
    // pointer does.
    void openCard();

    CapsuleShape displayedShape() const { return _displayed; }
    CapsuleShape requestedShape() const { return _requested; }
    QString shape() const { return QString::fromLatin1(capsuleShapeName(_displayed)); }
    bool isPill() const { return _displayed == CapsuleShape::pill; }
    bool isCard() const { return _displayed == CapsuleShape::card; }
    bool hovered() const { return _hovered; }
    bool hoverExpanded() const { return _hoverExpanded; }
    double radiusTop() const { return _morph.current().top; }
    double radiusBottom() const { return _morph.current().bottom; }
    bool flowRunning() const { return _flowRunning; }
    bool breathingRunning() const { return _breathingRunning; }
    int entranceSerial() const { return _entranceSerial; }
    int pendingRevertCount() const;
    QSizeF targetSize() const { return _targetSize; }
    const CapsuleWindowQueue& windowQueue() const { return _queue; }

signals:
    void shapeChanged();
    void isPillChanged();
    void hoveredChanged();
    void radiusTopChanged();
    void radiusBottomChanged();
    void flowRunningChanged();
    void breathingRunningChanged();
    void entranceRequested();

private:
    void _initWindow();
    void _display(CapsuleShape shape);
    void _resizeAndAlign(CapsuleShape target, std::function<void()> done);
    void _setAnimations(bool flow, bool breathing);
    void _setHovered(bool hovered);
    void _startRevert(int ms);
    void _onRadiiMoved();
    void _cancelAllTimers();

    CapsuleContent& _content;
    CapsuleWindowOps& _window;
    TimerSource& _timers;
    Trace _trace;
    CapsuleWindowQueue _queue;
    CapsuleRadiusMorph _morph;
    CancellableTimer _hoverTimer;
    std::vector<std::unique_ptr<CancellableTimer>> _reverts;
    bool _started = false;
    bool _shown = false; // between start() and stop()

    CapsuleShape _displayed = CapsuleShape::line;
    CapsuleShape _requested = CapsuleShape::line;
    QSizeF _targetSize;
    CapsuleRadii _announcedRadii;
    bool _hovered = false;
    bool _hoverExpanded = false;
    bool _revertHeld = false; // a fold came due while hovered
    bool _flowRunning = false;
    bool _breathingRunning = false;
    int _entranceSerial = 0;
};

} // namespace ks
