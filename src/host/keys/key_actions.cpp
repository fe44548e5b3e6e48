#include "host/keys/key_actions.h"

#include "host/debug_log.h"
#include "host/env_switch.h"
#include "host/window/focus_state.h"
#include "host/keys/hotkey_channel.h"
#include "host/window/window_state.h"

namespace ks {

using platform::ObservedKey;

KeyActions::KeyActions(Deps deps, platform::KeyInput input, QObject* parent)
    : QObject(parent), _d(std::move(deps)), _input(std::move(input)) {
    _diagnostic.setSingleShot(true);
    connect(&_diagnostic, &QTimer::timeout, this, &KeyActions::_logDelayedCheck);
}

KeyActions::~KeyActions() {
    stopObserver();
    unregisterHotkeys();
}

void KeyActions::start() {
    if (_started)
        return;
    _started = true;
    if (_input.hotkeys) {
        _input.hotkeys->setHandler([this](int id) { onHotkey(id); });
        using platform::HotkeyKey;
        auto r = _input.hotkeys->registerHotkey(HotkeyChannel::ToggleCapsule, true, false,
                                                HotkeyKey::Space);
        DebugLog::format("[KS] RegisterHotKey Ctrl+Space: result=%d err=%d", r.ok ? 1 : 0, r.error);
        r = _input.hotkeys->registerHotkey(HotkeyChannel::ShowMain, false, true, HotkeyKey::Space);
        DebugLog::format("[KS] RegisterHotKey Alt+Space: result=%d err=%d", r.ok ? 1 : 0, r.error);
        // Quitting has the tray menu as well; a failure here is not worth a line.
        _input.hotkeys->registerHotkey(HotkeyChannel::Quit, true, true, HotkeyKey::Q);
    }
    if (_input.observer &&
        !_input.observer->start([this](const platform::KeyEvent& e) { onKey(e); }))
        DebugLog::line("[KS] keyboard observer unavailable; no Ctrl/Alt+Space fallback or Escape");
}

void KeyActions::stopObserver() {
    if (_input.observer)
        _input.observer->stop();
}

void KeyActions::unregisterHotkeys() {
    if (_input.hotkeys)
        _input.hotkeys->unregisterAll();
    _diagnostic.stop();
}

void KeyActions::onHotkey(int id) {
    DebugLog::format("[KS] WM_HOTKEY: id=%d", id);
    if (id != HotkeyChannel::Quit && envSwitchOn("KS_HOTKEY_IGNORE_FS") &&
        _d.channel->foregroundIsFullScreen()) {
        DebugLog::line("[KS] WM_HOTKEY: foreground is fullscreen, ignoring");
        return;
    }
    // The card is shown before the action goes out, so the blacklist and pause checks see it
    // in front whenever bringing it forward worked.
    if (id == HotkeyChannel::ToggleCapsule || id == HotkeyChannel::ShowMain)
        _d.focus->placeCard(FocusState::Placement::Hotkey);
    _d.channel->dispatch(id);
    _diagnostic.start(500);
}

void KeyActions::onKey(const platform::KeyEvent& e) {
    WindowState& s = *_d.state;
    if (!_d.window || !_d.window())
        return;
    switch (e.key) {
    case ObservedKey::Space:
        if (e.down) {
            if ((e.ctrl || e.alt) && !e.super) {
                s.comboActive = true;
                DebugLog::format("[KS] Space+Ctrl/Alt KEYDOWN: ctrl=%d alt=%d", e.ctrl ? 1 : 0,
                                 e.alt ? 1 : 0);
            } else {
                DebugLog::format("[KS] Space KEYDOWN alone: ctrl=%d alt=%d active=%d",
                                 e.ctrl ? 1 : 0, e.alt ? 1 : 0, s.comboActive ? 1 : 0);
            }
            return;
        }
        DebugLog::format("[KS] Space KEYUP: active=%d ctrl=%d alt=%d voice=%d",
                         s.comboActive ? 1 : 0, e.ctrl ? 1 : 0, e.alt ? 1 : 0, 0);
        if (s.comboActive) {
            DebugLog::line("[KS] Ctrl/Alt+Space KEYUP: posting kActivateMsg");
            // Posted like the private window message: the placement runs after this returns.
            QMetaObject::invokeMethod(this, &KeyActions::_activate, Qt::QueuedConnection);
            _d.channel->dispatch(HotkeyChannel::ToggleCapsule);
            s.comboActive = false;
        }
        return;
    case ObservedKey::Control:
    case ObservedKey::Alt:
        if (!e.down)
            s.comboActive = false;
        return;
    case ObservedKey::Escape:
        if (e.down) {
            if (!s.escHeld && s.cardExpanded) {
                s.escHeld = true;
                _d.channel->dispatch(HotkeyChannel::EscCollapse);
            }
        } else {
            s.escHeld = false;
        }
        return;
    default:
        return;
    }
}

void KeyActions::_activate() {
    _d.focus->placeCard(FocusState::Placement::Activate);
}

void KeyActions::_logDelayedCheck() {
    const platform::WindowHandle w = _d.window ? _d.window() : 0;
    const platform::Rect r =
        (w && _d.ops) ? _d.ops->frameRect(w).value_or(platform::Rect{}) : platform::Rect{};
    DebugLog::format("[KS] WM_TIMER delayed check: rect=(%d,%d,%d,%d) card=%d", r.left, r.top,
                     r.right, r.bottom, _d.state->cardExpanded ? 1 : 0);
}

} // namespace ks
