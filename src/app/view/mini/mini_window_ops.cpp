#include "mini_window_ops.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"

namespace ks {

// The continuations run where the client settles its futures (the UI thread) and need no
// context object: a call still retrying when the application object goes away must not
// assert on a dead context at exit.
namespace {
QString reason(const std::exception& e) {
    return QString::fromUtf8(e.what());
}
} // namespace

void NativeMiniWindowOps::desktopBounds(std::function<void(const QVariantMap&)> done) {
    NativeWindow::getDesktopBounds().then([done](QFuture<QVariantMap> f) {
        QVariantMap area;
        try {
            area = f.result();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: no desktop bounds: %1").arg(reason(e)));
        }
        done(area);
    });
}

void NativeMiniWindowOps::setWindowBounds(double x, double y, double w, double h,
                                          std::function<void(const QString&)> failed) {
    NativeWindow::setWindowBounds(x, y, w, h).then([failed](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            failed(reason(e));
        }
    });
}

void NativeMiniWindowOps::setWindowSize(double w, double h) {
    NativeWindow::setWindowSize(w, h).then([](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            // The size is only a fallback; the next sync tries again.
        }
    });
}

void NativeMiniWindowOps::setBlurGuard(int ms) {
    NativeWindow::setBlurGuard(ms).then([](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: blur guard not set: %1").arg(reason(e)));
        }
    });
}

void NativeMiniWindowOps::sendCapsuleCommand(const QVariantMap& command) {
    NativeWindow::sendCapsuleCommand(command).then([](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: capsule command not sent: %1").arg(reason(e)));
        }
    });
}

void NativeMiniWindowOps::setBlurHide(bool enabled) {
    NativeWindow::setBlurHide(enabled).then([](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: setBlurHide failed: %1").arg(reason(e)));
        }
    });
}

} // namespace ks
