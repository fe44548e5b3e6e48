#include "app/capsule/main/capsule_shell.h"

#include "app/capsule/main/capsule_controller.h"
#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/l10n/strings.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <memory>

namespace ks {

namespace {

// A frame is not guaranteed after a move (nothing may be dirty, or the window may be parked
// where it is not exposed); past this the sync runs anyway.
constexpr int kFrameWaitMs = 100;
// After a fold, the next launcher is built this much later: the fold is drawn and the window
// parked by then, and a hotkey pressed sooner still gets a launcher built on the spot.
constexpr int kStandbyDelayMs = 300;

void logFailure(QFuture<void> future, const QString& what) {
    future.then([what](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("CapsuleShell: %1 failed: %2")
                         .arg(what, QString::fromUtf8(e.what())));
        } catch (...) {
            KSLog::w(QStringLiteral("CapsuleShell: %1 failed").arg(what));
        }
    });
}

} // namespace

CapsuleShellState::CapsuleShellState(QObject* parent)
    : QObject(parent), _standbyTimer(new QTimer(this)) {
    _standbyTimer->setSingleShot(true);
    _standbyTimer->setInterval(kStandbyDelayMs);
    connect(_standbyTimer, &QTimer::timeout, this, [this] {
        if (_data.mode == CapsuleMode::Capsule)
            _setStandby(true);
    });
}

CapsuleShellState::~CapsuleShellState() {
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    if (_controller)
        _controller->dispose();
}

void CapsuleShellState::setContent(QQuickItem* item) {
    if (_content == item)
        return;
    if (_content)
        disconnect(_content, nullptr, this, nullptr);
    _content = item;
    if (_content) {
        connect(_content, &QQuickItem::windowChanged, this,
                [this](QQuickWindow* window) { _watchWindow(window); });
        if (_started)
            _watchWindow(_content->window());
    }
    emit contentChanged();
}

bool CapsuleShellState::launcherShown() const {
    return _data.mode == CapsuleMode::Mini;
}

QString CapsuleShellState::pillState() const {
    return pillStateName(_data.pillState);
}

void CapsuleShellState::start() {
    if (_started)
        return;
    _started = true;
    if (!_services) {
        if (const QQmlContext* context = qmlContext(this))
            _services = qobject_cast<const CapsuleShellServices*>(
                context->contextProperty(QLatin1String(CapsuleShellServices::kContextName))
                    .value<QObject*>());
    }
    // Without services (a view shown on its own) the controller reaches no host.
    const CapsuleShellServices none;
    const CapsuleShellServices& services = _services ? *_services : none;
    _controller = std::make_unique<CapsuleController>(
        &_data, [this] { _onStateChanged(); }, services.hub, services.smtc, services.timers,
        services.texts ? services.texts : &S::of(this));
    CapsuleController::setCurrent(_controller.get());
    // The launcher is what the user sees first.
    _data.mode = CapsuleMode::Mini;
    _shownMode = _data.mode;
    _controller->init();
    emit stateChanged();
    _announceLoaded();
    if (_content)
        _watchWindow(_content->window());
    _afterNextFrame([this] { _onFirstFrame(); });
}

void CapsuleShellState::_onFirstFrame() {
    logFailure(NativeWindow::setClickThrough(), QStringLiteral("setClickThrough"));
    logFailure(NativeWindow::showFromIdle(), QStringLiteral("showFromIdle"));
    _firstFrameSeen = true;
    _syncHit();
}

void CapsuleShellState::splashDone() {
    if (!_splash)
        return;
    _splash = false;
    emit splashChanged();
}

void CapsuleShellState::closeLauncher() {
    if (_controller)
        _controller->goTo(CapsuleMode::Capsule);
}

void CapsuleShellState::_onStateChanged() {
    // The splash greets the first launcher only; leaving the launcher ends it.
    if (_data.mode == CapsuleMode::Capsule)
        splashDone();
    const bool modeChanged = _data.mode != _shownMode;
    _shownMode = _data.mode;
    if (modeChanged && _data.mode == CapsuleMode::Capsule) {
        // The launcher that was used goes with the fold (and what it still held: a recording,
        // a tool screen); a fresh one is built while nothing is on screen.
        _standby = false;
        _standbyTimer->start();
    } else if (modeChanged) {
        _standbyTimer->stop();
    }
    emit stateChanged();
    _announceLoaded();
}

void CapsuleShellState::_setStandby(bool standby) {
    _standby = standby;
    _announceLoaded();
}

void CapsuleShellState::_announceLoaded() {
    if (launcherLoaded() == _loadedAnnounced)
        return;
    _loadedAnnounced = launcherLoaded();
    emit launcherLoadedChanged();
}

void CapsuleShellState::_syncHit() {
    logFailure(NativeWindow::setWindowRegion(), QStringLiteral("setWindowRegion"));
    if (_data.mode == CapsuleMode::Capsule && _data.pillState == PillState::Idle)
        return;
    QQuickItem* item = _content.data();
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return;
    const QPointF topLeft = item->mapToScene(QPointF(0, 0));
    const qreal dpr = item->window()->effectiveDevicePixelRatio();
    NativeWindow::setHitRegion(
        QRectF(topLeft.x() * dpr, topLeft.y() * dpr, item->width() * dpr, item->height() * dpr));
}

void CapsuleShellState::_watchWindow(QQuickWindow* window) {
    if (_window == window)
        return;
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    if (!_window)
        return;
    for (auto signal :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(_window, signal, this, [this] { _scheduleSyncHit(); });
}

void CapsuleShellState::_scheduleSyncHit() {
    // Hit sync begins with the first frame; moves before it are covered by that sync.
    if (!_firstFrameSeen || _syncPending)
        return;
    _syncPending = true;
    _afterNextFrame([this] {
        _syncPending = false;
        _syncHit();
    });
}

void CapsuleShellState::_afterNextFrame(std::function<void()> fn) {
    auto once = std::make_shared<std::function<void()>>(std::move(fn));
    auto run = [once] {
        if (*once) {
            const std::function<void()> f = std::move(*once);
            *once = nullptr;
            f();
        }
    };
    QQuickWindow* window = _window.data();
    if (window && window->isExposed()) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(window, &QQuickWindow::frameSwapped, this, [connection, run] {
            QObject::disconnect(*connection);
            run();
        });
        window->update();
        QTimer::singleShot(kFrameWaitMs, this, [connection, run] {
            QObject::disconnect(*connection);
            run();
        });
    } else {
        QTimer::singleShot(0, this, run);
    }
}

QString CapsuleShellState::capsuleText(const QString& key, bool zh) {
    return (zh ? S::chinese() : S::english()).text(TextTable::Capsule, key);
}

} // namespace ks
