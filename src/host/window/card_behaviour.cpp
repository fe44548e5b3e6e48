/*
 * Puts together the card's parts for one host window. The constructor builds the hotkey channel
 * first, then the focus state, which sends its collapse requests through that channel, then the
 * poll that drives the focus state. startKeys adds the key actions later and routes the channel's
 * configure requests to them. Window focus events and application state changes feed FocusState.
 * The shutdown steps (stopObserver, unregisterHotkeys, closeChannel, stopPoll) are separate calls
 * and their order is left to the host.
 */
#include "host/window/card_behaviour.h"

#include "host/keys/hotkey_channel.h"
#include "host/keys/key_actions.h"
#include "host/window/focus_state.h"
#include "host/window/window_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace ks {

CardBehaviour::CardBehaviour(Deps deps, QObject* parent) : QObject(parent), _d(std::move(deps)) {
    HotkeyChannel::Deps cd;
    cd.state = _d.state;
    cd.foreground = _d.foreground;
    cd.screens = _d.screens;
    cd.window = _d.window;
    _channel = std::make_unique<HotkeyChannel>(_d.hub, std::move(cd));

    FocusState::Deps fd;
    fd.state = _d.state;
    fd.ops = _d.ops;
    fd.screens = _d.screens;
    fd.foreground = _d.foreground;
    fd.window = _d.window;
    fd.capsulePid = _d.capsulePid;
    fd.armFocusRetry = _d.armFocusRetry;
    fd.now = _d.now;
    // Work the poll thread asks for is queued onto this object's thread, so window operations run
    // there rather than on the poll thread.
    fd.onWindowThread = [this](std::function<void()> fn) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    };
    HotkeyChannel* channel = _channel.get();
    // Captures the raw channel pointer; members are destroyed in reverse order, so the channel
    // outlives the focus state and poll that call it.
    fd.dispatchCollapse = [channel] {
        return channel->dispatch(HotkeyChannel::EscCollapse);
    };
    _focus = std::make_unique<FocusState>(std::move(fd));
    _poll = std::make_unique<FocusPoll>(_focus.get());

    _trayActions.callHotkey = [channel](const QString& method) {
        return channel->call(method, 0);
    };
    _trayActions.quit = _d.quit;

    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState s) {
                    // Ignored until watch() has a live window; the QPointer turns null once the
                    // host destroys it.
                    if (_window)
                        _focus->onApplicationActive(s == Qt::ApplicationActive);
                });
    }
}

CardBehaviour::~CardBehaviour() {
    // Joins the poll thread before any member goes, so it cannot call into a destroyed focus
    // state.
    stopPoll();
    _keys.reset();
    if (_window)
        _window->removeEventFilter(this);
}

void CardBehaviour::watch(QWindow* window) {
    _window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // The tray is made once, for the first non-null window watched while a factory is set.
    if (_d.tray && !_tray)
        _tray = _d.tray(_trayActions, window);
}

void CardBehaviour::startPoll() {
    _poll->start();
}

void CardBehaviour::stopPoll() {
    _poll->stop();
}

void CardBehaviour::startKeys(platform::KeyInput input) {
    KeyActions::Deps kd;
    kd.state = _d.state;
    kd.focus = _focus.get();
    kd.channel = _channel.get();
    kd.ops = _d.ops;
    kd.window = _d.window;
    _keys = std::make_unique<KeyActions>(std::move(kd), std::move(input));
    _keys->start();
    KeyActions* keys = _keys.get();
    _channel->setConfigure([keys](const QVariantMap& request) { return keys->configure(request); });
}

void CardBehaviour::stopObserver() {
    // The application can no longer re-grab what shutdown lets go of.
    if (_channel)
        _channel->setConfigure({});
    if (_keys)
        _keys->stopObserver();
}

void CardBehaviour::unregisterHotkeys() {
    if (_keys)
        _keys->unregisterHotkeys();
}

void CardBehaviour::closeChannel() {
    _channel->close();
}

bool CardBehaviour::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        // The window system tells who got the focus only through the foreground window, which
        // may still name us at this point; the poll thread then sees the loss a cycle later.
        if (event->type() == QEvent::FocusIn)
            _focus->onActivated();
        else if (event->type() == QEvent::FocusOut && _d.foreground)
            _focus->onDeactivated(_d.foreground->foreground(), FocusState::Layer::Interceptor);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ks
