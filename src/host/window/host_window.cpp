#include "host/window/host_window.h"

#include "host/backend/backend_launcher.h"
#include "host/capsule_link/capsule_link.h"
#include "host/debug_log.h"
#include "host/env_switch.h"
#include "host/media/media_bridge.h"
#include "host/window/card_behaviour.h"
#include "host/window/window_channel.h"
#include "host/window/window_state.h"
#include "host/window/wm_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcHostWindow, "kestrova.host.window")

namespace ks {

namespace {

std::atomic<HostWindow*> g_current{nullptr};

struct RoleGeometry {
    const char* title;
    platform::Point origin; // logical pixels
    int width;
    int height;
};

RoleGeometry geometryFor(ProcessRole role) {
    if (role == ProcessRole::Capsule)
        return {"Kestrova_Capsule", {0, 0}, 400, 64};
    return {"kestrova_desk", {10, 10}, 1280, 720};
}

int scaled(int v, double s) {
    return static_cast<int>(std::trunc(v * s));
}

} // namespace

HostWindow::HostWindow(ProcessRole role, ChannelHub* hub, HostPlatform platform, WindowState* state,
                       QObject* parent)
    : QObject(parent), _role(role), _hub(hub), _platform(std::move(platform)),
      _state(state ? state : &WindowState::process()) {
    _focusRetry.setSingleShot(true);
    connect(&_focusRetry, &QTimer::timeout, this, &HostWindow::_onFocusRetry);
}

HostWindow::~HostWindow() {
    HostWindow* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    // The focus poll thread reads the window; it ends first.
    _behaviour.reset();
    // Channels first so no queued call reaches a half-destroyed window.
    _windowChannel.reset();
    _capsuleLink.reset();
    _window.reset();
    _engine.reset();
}

HostWindow* HostWindow::current() {
    return g_current.load();
}

platform::WindowHandle HostWindow::handle() const {
    // winId() would create a native window; only report one that exists.
    if (!_window || !_window->handle())
        return 0;
    return static_cast<platform::WindowHandle>(_window->winId());
}

bool HostWindow::create() {
    if (!isCapsule()) {
        // One main instance per session; the capsule process is started by the main one and
        // never competes for it.
        _platform.singleInstance->setRaiseHandler([this] { _raiseForOtherInstance(); });
        if (_platform.singleInstance->claim(kInstanceName) ==
            platform::SingleInstance::Claim::AlreadyRunning) {
            DebugLog::line("[KS] another instance is running; asked it to come forward");
            return false;
        }
    }
    _createWindow();
    _createWindowChannels();
    if (isCapsule()) {
        DebugLog::line("[KS] Capsule process style applied, continuing to channel setup");
        g_current = this;
        _startFocusPoll();
    } else {
        g_current = this;
        _startFocusPoll();
        _state->isMain = true;
        // Focus changes right after start are the system settling, not the user leaving.
        _state->blurGuard = DebugLog::tickMs() + 3000;
        _state->collapseDispatched = false;
        _startCapsuleLink();
        DebugLog::line("[KS] OnCreate done, main window ready");
    }
    _createHotkeyChannel();
    _state->hotkeyChannelReady = true;
    if (isCapsule()) {
        DebugLog::line("[KS] Capsule process OnCreate done (channels ready)");
        // The capsule bar is shown at once but must never take the focus from the user.
        _platform.ops->show(handle(), false);
    } else {
        _registerHotkeys();
        _createMediaChannel();
    }
    return true;
}

void HostWindow::_createWindow() {
    const RoleGeometry geo = geometryFor(_role);
    const double s = _platform.screens->nearestTo(geo.origin).value_or(platform::Monitor{}).scale;
    // Transparent areas of the content must show what lies behind the window.
    QQuickWindow::setDefaultAlphaBuffer(true);
    _engine = std::make_unique<QQmlEngine>();
    _window = std::make_unique<QQuickWindow>();
    _window->setTitle(QString::fromLatin1(geo.title));
    _window->setColor(Qt::transparent);
    // Flags go on before the native window exists: changing some of them later re-creates it.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (isCapsule())
        flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
    _window->setFlags(flags);
    _window->setGeometry(geo.origin.x, geo.origin.y, geo.width, geo.height);
    _window->installEventFilter(this);
    _window->create();
    const platform::WindowHandle h = handle();
    const int x = scaled(geo.origin.x, s);
    const int y = scaled(geo.origin.y, s);
    _platform.ops->setGeometry(
        h, platform::Rect{x, y, x + scaled(geo.width, s), y + scaled(geo.height, s)});
    _platform.ops->enablePerPixelTransparency(h);
    _platform.ops->setTopMost(h, true);
    // Neither the launcher nor the capsule is a window of its own in the task bar or the
    // window switcher: they come from the hotkey and the tray.
    _platform.ops->setSkipTaskbar(h, true);
}

CapsuleOutbox& HostWindow::capsuleOutbox() {
    if (_capsuleLink)
        return *_capsuleLink;
    return _capsuleQueue;
}

void HostWindow::_createWindowChannels() {
    WindowChannel::Deps deps;
    deps.ops = _platform.ops.get();
    deps.screens = _platform.screens.get();
    deps.state = _state;
    // The main role's capsule commands go to the link; the capsule role has nobody to send to.
    if (!isCapsule() && _capsuleLinkEnabled)
        _capsuleLink = std::make_unique<CapsuleLink>(_hub, _state);
    deps.capsule = _capsuleLink ? static_cast<CapsuleOutbox*>(_capsuleLink.get()) : &_capsuleQueue;
    deps.isCapsule = isCapsule();
    deps.window = [this] {
        return handle();
    };
    deps.armFocusRetry = [this](int ms) {
        _armFocusRetry(ms);
    };
    _windowChannel = std::make_unique<WindowChannel>(_hub, std::move(deps));
}

// The focus rules, kestrova/hotkey and the tray menu; the poll thread starts here.
void HostWindow::_startFocusPoll() {
    CardBehaviour::Deps deps;
    deps.hub = _hub;
    deps.state = _state;
    deps.ops = _platform.ops.get();
    deps.screens = _platform.screens.get();
    deps.foreground = _platform.foreground.get();
    // The poll thread asks too: hand it the id, not the Qt window. 0 once shutdown began.
    const platform::WindowHandle h = handle();
    deps.window = [this, h] {
        return current() == this ? h : platform::WindowHandle{0};
    };
    deps.capsulePid = [this] {
        return _capsuleLink ? static_cast<std::int64_t>(_capsuleLink->processId()) : 0;
    };
    deps.armFocusRetry = [this](int ms) {
        _armFocusRetry(ms);
    };
    deps.quit = [this] {
        shutdown();
        emit closed();
    };
    deps.tray = _trayMenu;
    _behaviour = std::make_unique<CardBehaviour>(std::move(deps));
    _behaviour->watch(_window.get());
    _behaviour->startPoll();
}

void HostWindow::_startCapsuleLink() {
    if (!_capsuleLink) {
        DebugLog::line("[KS] capsule link off; capsule commands are queued");
        return;
    }
    _capsuleLink->adoptQueued(_capsuleQueue.takeAll());
    _capsuleLink->start();
}

// kestrova/hotkey is created with the focus rules (which send esc_collapse on it).
void HostWindow::_createHotkeyChannel() {}

void HostWindow::_registerHotkeys() {
    _behaviour->startKeys(_keyInputSet ? std::move(_keyInput) : platform::createKeyInput());
}

void HostWindow::_createMediaChannel() {
    _mediaBridge = std::make_unique<MediaBridge>(_hub, platform::createMediaSessions());
}

void HostWindow::shutdown() {
    if (_shutDown)
        return;
    _shutDown = true;
    DebugLog::line("[KS] OnDestroy: shutdown begins");
    // 1-2. Background threads.
    if (_behaviour)
        _behaviour->stopPoll();
    DebugLog::line("[KS] OnDestroy: focus poll thread stopped");
    if (_mediaBridge)
        _mediaBridge->shutdown();
    DebugLog::line("[KS] OnDestroy: media thread stopped");
    // 3. Keyboard observer, and hooks lose the window.
    if (_behaviour)
        _behaviour->stopObserver();
    DebugLog::line("[KS] OnDestroy: keyboard hook removed");
    HostWindow* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    // 4. Global hotkeys.
    if (_behaviour)
        _behaviour->unregisterHotkeys();
    DebugLog::line("[KS] OnDestroy: hotkeys unregistered");
    // 5-6. Capsule process, pipe and pipe thread.
    DebugLog::line(_capsuleLink ? "[KS] OnDestroy: capsule process and pipe"
                                : "[KS] OnDestroy: capsule process and pipe (no link)");
    if (_capsuleLink)
        _capsuleLink->stop();
    // 7. The file-search program is only ended where the host ships its own copy; the Linux
    // build ships none.
    if (!BackendLauncher::endShippedFileSearch(QCoreApplication::applicationDirPath()))
        DebugLog::line("[KS] OnDestroy: file-search program (none shipped)");
    // 8. Flags, the remaining channels, the view.
    _focusRetry.stop();
    _state->cardExpanded = false;
    _state->escHeld = false;
    _state->hotkeyChannelReady = false;
    if (_behaviour)
        _behaviour->closeChannel();
    _windowChannel.reset();
    _window.reset();
    _engine.reset();
    DebugLog::line("[KS] OnDestroy: done");
}

void HostWindow::_raiseForOtherInstance() {
    DebugLog::line("[KS] another start asked for the main window");
    const platform::WindowHandle h = handle();
    if (!h)
        return;
    if (_platform.ops->isMinimized(h))
        _platform.ops->restore(h);
    _platform.ops->forceForeground(h);
}

void HostWindow::_armFocusRetry(int ms) {
    _focusRetry.start(ms);
}

void HostWindow::_onFocusRetry() {
    // The focus may not stick right after a placement (the window manager is still mapping);
    // try again a few times, 500, 700 and 900 ms after it.
    if (!_state->cardExpanded || !current() || _state->focusRetries >= 3)
        return;
    ++_state->focusRetries;
    _platform.ops->focus(handle());
    _focusRetry.start(200);
}

void HostWindow::_onResized() {
    const platform::WindowHandle h = handle();
    const platform::Rect r = _platform.ops->frameRect(h).value_or(platform::Rect{});
    WmLog::size(r.width(), r.height(), r);
    qCDebug(lcHostWindow, "[WM_SIZE] client=(0,0,%d,%d)", r.width(), r.height());
    _platform.ops->refreshInputRegion(h);
}

namespace {
// The environment switch when it is set, else the user's setting.
bool trayChoice(const char* variable, bool setting) {
    return qEnvironmentVariableIsSet(variable) ? envSwitchOn(variable, true) : setting;
}
} // namespace

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!_window || watched != _window.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (trayChoice("KS_CLOSE_TO_TRAY", _state->closeToTray)) {
            event->ignore();
            _platform.ops->hide(handle());
            DebugLog::line("[KS] close request: hidden to the tray");
            return true;
        }
        // Whether the close went through is known once the event has been handled.
        QTimer::singleShot(0, this, [this] {
            if (_window && !_window->isVisible()) {
                shutdown();
                emit closed();
            }
        });
        break;
    case QEvent::WindowStateChange:
        if ((_window->windowStates() & Qt::WindowMinimized) &&
            trayChoice("KS_MINIMIZE_TO_TRAY", _state->minimizeToTray)) {
            _platform.ops->hide(handle());
            DebugLog::line("[KS] minimised: hidden to the tray");
        }
        break;
    case QEvent::Resize:
        _onResized();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ks
