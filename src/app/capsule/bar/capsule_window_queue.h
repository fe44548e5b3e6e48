#pragma once

#include "app/capsule/bar/capsule_window_ops.h"

#include <QSizeF>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ks {

// Runs the capsule's window operations strictly one after another in the order queued, although
// each one is asynchronous. A resize keeps the window centred on the same x with its top edge at
// y 0 once that centre is known.
class CapsuleWindowQueue {
public:
    using Trace = std::function<void(const QString& text)>;
    // An operation calls `next` exactly once when it is over.
    using Operation = std::function<void(std::function<void()> next)>;

    CapsuleWindowQueue(CapsuleWindowOps* ops, Trace trace);

    void setCenterX(double x) { _centerX = x; }
    double centerX() const { return _centerX; }
    std::optional<QSizeF> lastApplied() const { return _last; }

    // `done` runs when this resize has been applied, failed or been skipped as a repeat.
    void resize(const QSizeF& size, std::function<void()> done = {});
    void enqueue(Operation op);
    // Forgets operations not yet started; one under way still completes.
    void clear() { _queue.clear(); }
    bool idle() const { return !_running && _queue.empty(); }

private:
    void _runNext();
    void _applySize(const QSizeF& size, std::function<void()> next);

    CapsuleWindowOps* _windowOps;
    Trace _trace;
    std::deque<Operation> _queue;
    bool _running = false;
    std::optional<QSizeF> _last;
    double _centerX = -1;
    // Answers that arrive after the queue is gone are dropped.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ks
