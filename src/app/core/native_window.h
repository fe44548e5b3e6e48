#pragma once

#include "channel/method_channel.h"

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>

namespace ks {

class ChannelHub;
class TimerSource;

// A window-channel call the host did not answer with success.
class NativeWindowError : public QException {
public:
    NativeWindowError(QString method, MethodResult result);
    void raise() const override { throw *this; }
    NativeWindowError* clone() const override { return new NativeWindowError(*this); }
    const char* what() const noexcept override { return _what.constData(); }

    const QString& method() const { return _method; }
    const MethodResult& result() const { return _result; }
    bool isNoHandler() const { return _result.kind == MethodResult::Kind::NoHandler; }

private:
    QString _method;
    MethodResult _result;
    QByteArray _what;
};

// What showCapsuleWindow sends besides the type; the defaults are the ones the host expects
// for keys a caller leaves out.
struct CapsuleWindowArgs {
    QString title;
    QString artist;
    QString text;
    bool success = true;
    double progress = 0.0;
    bool playing = false;
    int duration = 0;
};

// The application side of the host's kestrova/window and kestrova/hitregion channels: one
// static operation per host method. Every operation completes when the host has answered; a
// failure (NativeWindowError) reaches the caller through the future. Holds no state besides
// the messenger it was attached to.
class NativeWindow {
public:
    static void attach(ChannelHub* hub);
    // Where the retry waits come from (tests move time by hand); null = the event loop's.
    static void setTimerSource(TimerSource* timers);

    static QFuture<void> showCapsuleWindow(const QString& type, const CapsuleWindowArgs& args = {});
    static QFuture<void> hideCapsuleWindow();
    static QFuture<void> hideOffScreen();
    static QFuture<void> showFromIdle();
    static QFuture<void> setBlurHide(bool enabled);
    // Always sends enabled = false: the application only ever turns click-through off.
    static QFuture<void> setClickThrough();
    static QFuture<void> sendCapsuleCommand(const QVariantMap& command);
    static QFuture<void> setWindowRegion();
    // Physical pixels of the window; sent without waiting for the answer.
    static void setHitRegion(const QRectF& rect);
    static QFuture<void> setTopCenter();
    // Logical pixels; retried while the host has not registered its handler yet.
    static QFuture<void> setWindowSize(double w, double h);
    static QFuture<void> setWindowBounds(double x, double y, double w, double h);
    // The work area of the window's monitor in logical pixels: width, height, x, y.
    static QFuture<QVariantMap> getDesktopBounds();
    static QFuture<void> setBlurGuard(int ms);
    static QFuture<void> setAlwaysOnTop(bool onTop);
    // Never fails; a failure is only logged.
    static QFuture<void> stripLayeredStyle();

    // Runs `action` with always-on-top turned off (so system dialogs are not hidden behind the
    // window) and turns it on again afterwards, also when the action fails; the action's
    // result or failure is the result.
    template <typename T> static QFuture<T> withTopMostOff(std::function<QFuture<T>()> action);

    // One call on kestrova/window; the result value on success.
    static QFuture<QVariant> call(const QString& method, const QVariant& arguments = {});

private:
    static QFuture<QVariant> _invoke(const QString& channel, const QString& method,
                                     const QVariant& arguments);
    static QFuture<void> _callVoid(const QString& method, const QVariant& arguments = {});
    static QFuture<void> _callWithRetry(const QString& method, const QVariant& arguments);
};

template <typename T> QFuture<T> NativeWindow::withTopMostOff(std::function<QFuture<T>()> action) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> outcome = promise->future();
    auto fail = [promise](std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    };
    setAlwaysOnTop(false).then([promise, action, fail](QFuture<void> off) {
        try {
            off.waitForFinished();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        QFuture<T> running;
        try {
            running = action();
        } catch (...) {
            QPromise<T> thrown;
            thrown.start();
            thrown.setException(std::current_exception());
            thrown.finish();
            running = thrown.future();
        }
        running.then([promise, fail](QFuture<T> done) {
            setAlwaysOnTop(true).then([promise, fail, done](QFuture<void> on) mutable {
                try {
                    if constexpr (std::is_void_v<T>)
                        done.waitForFinished();
                    else
                        promise->addResult(done.result());
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                try {
                    on.waitForFinished();
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                promise->finish();
            });
        });
    });
    return outcome;
}

} // namespace ks
