#pragma once

#include "channel/method_channel.h"

#include <QException>
#include <QFuture>
#include <QPointer>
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
// the messenger it is bound to.
class NativeWindow {
public:
    // Points the facade at the host's messenger while it lives (the process's owner holds
    // one); going, it gives back the messenger that was there before, unless a later binding
    // has taken its place meanwhile.
    class Binding {
    public:
        explicit Binding(ChannelHub* hub);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        QPointer<ChannelHub> _hub;
        QPointer<ChannelHub> _previous;
    };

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
    // One call on kestrova/hotkey (the host's global hotkeys); the result value on success.
    static QFuture<QVariant> callHotkey(const QString& method, const QVariant& arguments = {});

private:
    static QFuture<QVariant> _invoke(const QString& channel, const QString& method,
                                     const QVariant& arguments);
    static QFuture<void> _callVoid(const QString& method, const QVariant& arguments = {});
    static QFuture<void> _callWithRetry(const QString& method, const QVariant& arguments);
};

// Runs `fn(f)` once `f` is over, whether it finished (with a result or a failure) or was
// cancelled; a plain .then() skips a cancelled future and would leave its waiter hanging.
template <typename T, typename F> void whenSettled(QFuture<T> f, F fn) {
    auto once = std::make_shared<F>(std::move(fn));
    f.then([once](QFuture<T> r) { (*once)(r); }).onCanceled([once, f] { (*once)(f); });
}

// Hands the outcome of `f` (a dialog run through NativeWindow::withTopMostOff) to `done` unless
// `owner` is gone by then: a screen closed while its dialog was open (the launcher folded) gets
// nothing. Qt's then(context, ...) is no use here, as it asserts that the context still lives.
template <typename T, typename Done>
void whenOwnerStillThere(QFuture<T> f, QObject* owner, Done done) {
    f.then([owner = QPointer<QObject>(owner), done](QFuture<T> over) mutable {
        if (owner)
            done(over);
    });
}

// The failure a cancelled window call stands for.
NativeWindowError cancelledCall(const QString& what);

// Waits for `f` and rethrows its failure; a future cancelled without one (a failure marks the
// future cancelled as well) throws cancelledCall(what).
template <typename T> void throwIfFailed(QFuture<T>& f, const QString& what) {
    f.waitForFinished();
    if (f.isCanceled())
        throw cancelledCall(what);
}

template <typename T> QFuture<T> NativeWindow::withTopMostOff(std::function<QFuture<T>()> action) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> outcome = promise->future();
    auto fail = [promise](std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    };
    whenSettled(setAlwaysOnTop(false), [promise, action, fail](QFuture<void> off) {
        try {
            throwIfFailed(off, QStringLiteral("setAlwaysOnTop"));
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
        // Always-on-top comes back however the action ended, cancelled included.
        whenSettled(running, [promise, fail](QFuture<T> done) {
            whenSettled(setAlwaysOnTop(true), [promise, fail, done](QFuture<void> on) mutable {
                try {
                    throwIfFailed(done, QStringLiteral("withTopMostOff action"));
                    if constexpr (!std::is_void_v<T>)
                        promise->addResult(done.result());
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                try {
                    throwIfFailed(on, QStringLiteral("setAlwaysOnTop"));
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
