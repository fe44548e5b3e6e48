#include "app/capsule/bar/capsule_native_window_ops.h"

#include "app/core/native_window.h"

#include <QWindow>
#include <exception>

namespace ks {

namespace {

template <typename T> QString failureOf(QFuture<T>& f) {
    try {
        f.waitForFinished();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    // Cancelled without a failure of its own (a failure marks the future cancelled too).
    if (f.isCanceled())
        return QStringLiteral("cancelled");
    return {};
}

// Continues on the thread that delivers the answer (the UI thread). Not through a context
// object: with Qt 6.4 an answer arriving after its context is gone aborts the process.
void settle(QFuture<void> f, std::weak_ptr<bool> alive, CapsuleWindowOps::Done done) {
    // Also when cancelled: the window queue waits for `done` before its next step.
    whenSettled(f, [alive, done](QFuture<void> r) {
        if (!alive.expired())
            done(failureOf(r));
    });
}

} // namespace

CapsuleNativeWindowOps::CapsuleNativeWindowOps(QWindow* window) : _window(window) {}

void CapsuleNativeWindowOps::setWindowSize(double w, double h, Done done) {
    settle(NativeWindow::setWindowSize(w, h), _alive, std::move(done));
}

void CapsuleNativeWindowOps::setTopCenter(Done done) {
    settle(NativeWindow::setTopCenter(), _alive, std::move(done));
}

void CapsuleNativeWindowOps::setWindowBounds(double x, double y, double w, double h, Done done) {
    settle(NativeWindow::setWindowBounds(x, y, w, h), _alive, std::move(done));
}

void CapsuleNativeWindowOps::readCenterX(std::function<void(double x, const QString& error)> done) {
    // setTopCenter centres the window in the work area of its monitor, so the work area's centre
    // is the window's, without waiting for the window system to report the move.
    std::weak_ptr<bool> alive = _alive;
    whenSettled(NativeWindow::getDesktopBounds(), [alive, done](QFuture<QVariantMap> r) {
        if (alive.expired())
            return;
        const QString error = failureOf(r);
        if (!error.isEmpty()) {
            done(-1, error);
            return;
        }
        const QVariantMap b = r.result();
        const double width = b.value(QStringLiteral("width")).toDouble();
        if (width <= 0) {
            done(-1, QStringLiteral("no work area"));
            return;
        }
        done(b.value(QStringLiteral("x")).toDouble() + width / 2, {});
    });
}

void CapsuleNativeWindowOps::show(Done done) {
    if (!_window) {
        done(QStringLiteral("no window"));
        return;
    }
    _window->show();
    done({});
}

} // namespace ks
