/*
 * Carries window-control requests from the app to the host over method channels and hands back
 * futures for them. Each call starts a promise and wraps it in a PendingAnswer, whose reply
 * handler settles it with the answer or a NativeWindowError and whose destructor fails it if no
 * answer ever comes. setWindowSize and setWindowBounds go through attempt, which re-sends while
 * the host reports no handler. The hub installed by a Binding and the timer source given to
 * setTimerSource are process-wide statics shared by every call.
 */
#include "app/core/native_window.h"

#include "app/core/log/ks_log.h"
#include "app/core/timer_source.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace ks {

namespace {

const QString kWindowChannel = QStringLiteral("kestrova/window");
const QString kHitRegionChannel = QStringLiteral("kestrova/hitregion");
constexpr int kAttempts = 5;
constexpr int kRetryStepMs = 80;

// The hub every channel call goes through; being a QPointer, it reads as null once the hub object
// is destroyed.
QPointer<ChannelHub>& hubRef() {
    static QPointer<ChannelHub> hub;
    return hub;
}

TimerSource*& timersRef() {
    static TimerSource* timers = nullptr;
    return timers;
}

// Without a source set by setTimerSource, retries use the system timers.
TimerSource* timers() {
    return timersRef() ? timersRef() : TimerSource::system();
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// Completes `promise` from a channel answer.
void settle(QPromise<QVariant>& promise, const QString& method, const MethodResult& result) {
    // A successful answer becomes the future's value, a failed one a NativeWindowError exception;
    // finish runs in both cases.
    if (result.isSuccess())
        promise.addResult(result.value);
    else
        promise.setException(NativeWindowError(method, result));
    promise.finish();
}

// Holds a call's promise until the answer comes. Dropped unanswered (the handler's object was
// deleted with the call still queued, or a handler never replied) it fails the call instead
// of leaving the promise to be cancelled: continuations skip a cancelled future, so whoever
// waits on it would wait for ever.
class PendingAnswer {
public:
    PendingAnswer(std::shared_ptr<QPromise<QVariant>> promise, QString method)
        : _promise(std::move(promise)), _method(std::move(method)) {}
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    ~PendingAnswer() {
        if (_promise)
            settle(*_promise, _method,
                   MethodResult::error(QStringLiteral("no-answer"),
                                       QStringLiteral("the call was dropped without an answer")));
    }
    // Only the first answer settles the promise; once take has emptied it, later answers and the
    // destructor do nothing.
    void answer(const MethodResult& result) {
        if (const auto promise = take())
            settle(*promise, _method, result);
    }
    // Hands the promise on (to a retry) without settling it.
    std::shared_ptr<QPromise<QVariant>> take() { return std::exchange(_promise, nullptr); }

private:
    std::shared_ptr<QPromise<QVariant>> _promise;
    QString _method;
};

QFuture<void> toVoid(QFuture<QVariant> f) {
    // The value is dropped; a failure of f carries over to the void future, since a then
    // continuation is skipped when its source holds an exception.
    return f.then([](const QVariant&) {});
}

// Tries one call up to five times while the host has no handler yet, waiting 80, 160, 240
// and 320 ms between attempts; any other failure ends it at once.
void attempt(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments,
             int i) {
    MethodChannel channel(hubRef().data(), kWindowChannel, ChannelSide::App);
    auto pending = std::make_shared<PendingAnswer>(std::move(promise), method);
    channel.invokeMethod(
        method, arguments, QCoreApplication::instance(),
        [pending, method, arguments, i](const MethodResult& result) {
            // From the fifth attempt on, a NoHandler answer is settled like any other failure.
            if (result.kind == MethodResult::Kind::NoHandler && i < kAttempts) {
                // The promise leaves pending before pending is released, so that destructor does
                // not fail the call; waiting holds it through the delay and fails it if the timer
                // callback is dropped unrun.
                auto waiting = std::make_shared<PendingAnswer>(pending->take(), method);
                KSLog::w(QStringLiteral("NativeWindow.%1 channel not ready, retry %2/%3: %4")
                             .arg(method)
                             .arg(i)
                             .arg(kAttempts)
                             .arg(result.describe()));
                // The delay grows with the attempt number: i times 80 ms.
                timers()->singleShot(i * kRetryStepMs, QCoreApplication::instance(),
                                     [waiting, method, arguments, i] {
                                         attempt(waiting->take(), method, arguments, i + 1);
                                     });
                return;
            }
            pending->answer(result);
        });
}

} // namespace

// The message, "NativeWindow.<method>: <description>", is built once here and kept as UTF-8 bytes.
NativeWindowError::NativeWindowError(QString method, MethodResult result)
    : _method(std::move(method)), _result(std::move(result)),
      _what(QStringLiteral("NativeWindow.%1: %2").arg(_method, _result.describe()).toUtf8()) {}

NativeWindowError cancelledCall(const QString& what) {
    return NativeWindowError(what, MethodResult::error(QStringLiteral("cancelled"),
                                                       QStringLiteral("the call was cancelled")));
}

// Installs hub for the Binding's lifetime and remembers the one it replaced.
NativeWindow::Binding::Binding(ChannelHub* hub) : _hub(hub), _previous(hubRef()) {
    hubRef() = hub;
}

NativeWindow::Binding::~Binding() {
    // Restores only if no later Binding has taken over, so an outer Binding ending first does not
    // undo an inner one.
    if (hubRef() == _hub)
        hubRef() = _previous;
}

void NativeWindow::setTimerSource(TimerSource* source) {
    // Passing null falls back to TimerSource::system().
    timersRef() = source;
}

QFuture<QVariant> NativeWindow::_invoke(const QString& channelName, const QString& method,
                                        const QVariant& arguments) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    // The future is taken before the promise moves into PendingAnswer, which alone settles it from
    // then on.
    promise->start();
    QFuture<QVariant> future = promise->future();
    MethodChannel channel(hubRef().data(), channelName, ChannelSide::App);
    auto pending = std::make_shared<PendingAnswer>(std::move(promise), method);
    channel.invokeMethod(method, arguments, QCoreApplication::instance(),
                         [pending](const MethodResult& result) { pending->answer(result); });
    return future;
}

QFuture<QVariant> NativeWindow::call(const QString& method, const QVariant& arguments) {
    return _invoke(kWindowChannel, method, arguments);
}

QFuture<QVariant> NativeWindow::callHotkey(const QString& method, const QVariant& arguments) {
    return _invoke(QStringLiteral("kestrova/hotkey"), method, arguments);
}

QFuture<void> NativeWindow::_callVoid(const QString& method, const QVariant& arguments) {
    return toVoid(call(method, arguments));
}

QFuture<void> NativeWindow::_callWithRetry(const QString& method, const QVariant& arguments) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    // Attempts count from 1, so the first retry waits 80 ms.
    attempt(promise, method, arguments, 1);
    return toVoid(future);
}

QFuture<void> NativeWindow::showCapsuleWindow(const QString& type, const CapsuleWindowArgs& a) {
    // progress and duration are converted to double and int before going into the map.
    return _callVoid(QStringLiteral("showCapsuleWindow"),
                     QVariantMap{{key("type"), type},
                                 {key("title"), a.title},
                                 {key("artist"), a.artist},
                                 {key("text"), a.text},
                                 {key("success"), a.success},
                                 {key("progress"), double(a.progress)},
                                 {key("playing"), a.playing},
                                 {key("duration"), int(a.duration)}});
}

QFuture<void> NativeWindow::hideCapsuleWindow() {
    return _callVoid(QStringLiteral("hideCapsuleWindow"));
}

QFuture<void> NativeWindow::hideOffScreen() {
    return _callVoid(QStringLiteral("hideOffScreen"));
}

QFuture<void> NativeWindow::showFromIdle() {
    return _callVoid(QStringLiteral("showFromIdle"));
}

QFuture<void> NativeWindow::setBlurHide(bool enabled) {
    return _callVoid(QStringLiteral("setBlurHide"), QVariantMap{{key("enabled"), enabled}});
}

QFuture<void> NativeWindow::setClickThrough() {
    // Always sends enabled as false.
    return _callVoid(QStringLiteral("setClickThrough"), QVariantMap{{key("enabled"), false}});
}

QFuture<void> NativeWindow::sendCapsuleCommand(const QVariantMap& command) {
    // The command travels as one compact JSON string under "json", not as a nested map.
    const QString json = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(command)).toJson(QJsonDocument::Compact));
    return _callVoid(QStringLiteral("sendCapsuleCommand"), QVariantMap{{key("json"), json}});
}

QFuture<void> NativeWindow::setWindowRegion() {
    return _callVoid(QStringLiteral("setWindowRegion"), QVariant::fromValue(nullptr));
}

void NativeWindow::setHitRegion(const QRectF& r) {
    // Sent on its own channel with no reply handler and no future, so the caller never learns
    // whether it was handled.
    MethodChannel channel(hubRef().data(), kHitRegionChannel, ChannelSide::App);
    channel.invokeMethod(QStringLiteral("set"),
                         QVariantMap{{key("x"), double(r.left())},
                                     {key("y"), double(r.top())},
                                     {key("w"), double(r.right() - r.left())},
                                     {key("h"), double(r.bottom() - r.top())}});
}

QFuture<void> NativeWindow::setTopCenter() {
    return _callVoid(QStringLiteral("setTopCenter"));
}

QFuture<void> NativeWindow::setWindowSize(double w, double h) {
    // Size and bounds calls retry while the host has no handler, so their futures may finish only
    // after the full attempt schedule.
    return _callWithRetry(QStringLiteral("setWindowSize"),
                          QVariantMap{{key("w"), w}, {key("h"), h}});
}

QFuture<void> NativeWindow::setWindowBounds(double x, double y, double w, double h) {
    return _callWithRetry(QStringLiteral("setWindowBounds"),
                          QVariantMap{{key("x"), x}, {key("y"), y}, {key("w"), w}, {key("h"), h}});
}

QFuture<QVariantMap> NativeWindow::getDesktopBounds() {
    return call(QStringLiteral("setDesktopBounds")).then([](const QVariant& answer) {
        QVariantMap out;
        // A null or invalid answer yields all four keys at 0; otherwise each key the answer has is
        // copied with its value as a double, and a non-map answer gives an empty map.
        if (answer.isNull() || !answer.isValid()) {
            for (const char* k : {"width", "height", "x", "y"})
                out.insert(key(k), 0.0);
            return out;
        }
        const QVariantMap map = answer.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), it.value().toDouble());
        return out;
    });
}

QFuture<void> NativeWindow::setBlurGuard(int ms) {
    return _callVoid(QStringLiteral("setBlurGuard"), QVariantMap{{key("ms"), ms}});
}

QFuture<void> NativeWindow::setAlwaysOnTop(bool onTop) {
    return _callVoid(QStringLiteral("setAlwaysOnTop"), QVariantMap{{key("onTop"), onTop}});
}

QFuture<void> NativeWindow::stripLayeredStyle() {
    // The continuation takes the future itself, so it runs on failure too; waitForFinished
    // rethrows the stored exception, and a std::exception is logged and swallowed instead of
    // reaching the returned future.
    return call(QStringLiteral("setLayered")).then([](QFuture<QVariant> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("stripLayeredStyle skipped: ") + QString::fromUtf8(e.what()));
        }
    });
}

} // namespace ks
