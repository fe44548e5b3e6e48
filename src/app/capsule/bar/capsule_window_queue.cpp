/*
 * Runs asynchronous window operations one at a time. enqueue appends an operation and starts the
 * head only when nothing is running; each operation receives a `next` callback that starts the
 * following one. resize wraps _applySize as such an operation. _applySize skips a size equal to
 * the last one applied. Otherwise it sets bounds around the known centre x or, before that centre
 * is known, sizes the window and re-centres it at the top. The shared _alive flag lets late
 * callbacks see that the queue is gone.
 */
#include "app/capsule/bar/capsule_window_queue.h"

#include "app/core/log/ks_log.h"

namespace ks {

namespace {

QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

CapsuleWindowQueue::CapsuleWindowQueue(CapsuleWindowOps* ops, Trace trace)
    : _windowOps(ops), _trace(std::move(trace)) {}

void CapsuleWindowQueue::resize(const QSizeF& size, std::function<void()> done) {
    enqueue([this, size, done = std::move(done)](std::function<void()> next) {
        _applySize(size, [done, next = std::move(next)] {
            if (done)
                done();
            next();
        });
    });
}

void CapsuleWindowQueue::enqueue(Operation op) {
    _queue.push_back(std::move(op));
    if (!_running)
        _runNext();
}

void CapsuleWindowQueue::_runNext() {
    if (_queue.empty()) {
        _running = false;
        return;
    }
    _running = true;
    Operation op = std::move(_queue.front());
    _queue.pop_front();
    std::weak_ptr<bool> alive = _alive;
    // The `called` flag makes a second call of `next` a no-op, so one operation cannot start two
    // successors.
    auto called = std::make_shared<bool>(false);
    op([this, alive, called] {
        if (alive.expired() || *called)
            return;
        *called = true;
        _runNext();
    });
}

void CapsuleWindowQueue::_applySize(const QSizeF& size, std::function<void()> next) {
    // _last is set before the window answers, so a failed resize still counts as applied for this
    // repeat check.
    if (_last && *_last == size) {
        next();
        return;
    }
    _last = size;
    const double w = size.width();
    const double h = size.height();
    _trace(QStringLiteral("applyWindowSize target=%1x%2").arg(oneDecimal(w), oneDecimal(h)));
    std::weak_ptr<bool> alive = _alive;
    auto finish = [this, alive, next](const QString& error, const QString& bounds) {
        if (alive.expired())
            return;
        if (!error.isEmpty()) {
            KSLog::w(QStringLiteral("capsule window resize failed: ") + error);
            _trace(QStringLiteral("applyWindowSize err=") + error);
        } else {
            _trace(QStringLiteral("applyWindowSize bounds=") + bounds);
        }
        next();
    };
    if (_centerX >= 0) {
        // For example, a centre of 960 and a width of 340 give x = 790, with the top at 0.
        const double x = _centerX - w / 2;
        const QString bounds =
            QStringLiteral("%1,0 %2x%3").arg(oneDecimal(x), oneDecimal(w), oneDecimal(h));
        _windowOps->setWindowBounds(
            x, 0, w, h, [finish, bounds](const QString& error) { finish(error, bounds); });
        return;
    }
    // With no centre known yet, the window is sized and then placed at the top centre; a sizing
    // error skips the placement.
    _windowOps->setWindowSize(w, h, [this, alive, finish, w, h](const QString& error) {
        if (alive.expired())
            return;
        if (!error.isEmpty()) {
            finish(error, {});
            return;
        }
        _windowOps->setTopCenter([finish, w, h](const QString& topError) {
            finish(topError, QStringLiteral("top centre %1x%2").arg(oneDecimal(w), oneDecimal(h)));
        });
    });
}

} // namespace ks
