#include "host/keys/key_actions.h"

#include "host/debug_log.h"
#include "host/env_switch.h"
#include "host/keys/hotkey_channel.h"
#include "host/keys/hotkey_combination.h"
#include "host/window/focus_state.h"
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
        _registerAll();
    }
    if (_input.observer &&
        !_input.observer->start([this](const platform::KeyEvent& e) { onKey(e); }))
        DebugLog::line("[KS] keyboard observer unavailable; no Ctrl/Alt+Space fallback or Escape");
}

void KeyActions::_registerAll() {
    using platform::Combination;
    const Combination altSpace{false, true, false, false, 0x20};
    const Combination quit{true, true, false, false, 'q'};
    _showHideResult = _input.hotkeys->registerCombination(HotkeyChannel::ToggleCapsule, _showHide);
    _showHideOwner =
        _showHideResult.ok ? platform::GlobalHotkeys::Owner{} : _input.hotkeys->ownerOf(_showHide);
    DebugLog::format("[KS] RegisterHotKey %s: result=%d err=%d", combinationText(_showHide).c_str(),
                     _showHideResult.ok ? 1 : 0, _showHideResult.error);
    // A combination the user moved the launcher to is not taken away from it again.
    if (!(_showHide == altSpace)) {
        const auto r = _input.hotkeys->registerCombination(HotkeyChannel::ShowMain, altSpace);
        DebugLog::format("[KS] RegisterHotKey Alt+Space: result=%d err=%d", r.ok ? 1 : 0, r.error);
    }
    // Quitting has the tray menu as well; a failure here is not worth a line.
    if (!(_showHide == quit))
        _input.hotkeys->registerCombination(HotkeyChannel::Quit, quit);
    for (Extra& extra : _extras)
        _registerExtra(extra);
}

std::string KeyActions::_grabSignature() const {
    std::string out = combinationText(_showHide);
    for (const Extra& extra : _extras)
        out += '|' + (extra.combo ? combinationText(*extra.combo) : std::string());
    return out + (_suspended ? "|suspended" : "|");
}

bool KeyActions::_allGrabbed() const {
    bool all = _showHideResult.ok;
    for (const Extra& extra : _extras)
        all = all && (!extra.combo || extra.result.ok);
    return all;
}

void KeyActions::_registerExtra(Extra& extra) {
    extra.result = {};
    extra.owner = {};
    if (!extra.combo)
        return;
    const platform::Combination& c = *extra.combo;
    // One combination does one thing: the launcher's own three and an earlier row's come
    // first.
    const platform::Combination altSpace{false, true, false, false, 0x20};
    const platform::Combination quit{true, true, false, false, 'q'};
    bool duplicate = c == _showHide || c == altSpace || c == quit;
    for (const Extra& other : _extras) {
        if (&other == &extra)
            break;
        duplicate = duplicate || (other.combo && *other.combo == c);
    }
    if (duplicate) {
        DebugLog::format("[KS] RegisterHotKey %s (%s): already in use here",
                         combinationText(c).c_str(), extra.name);
        return;
    }
    extra.result = _input.hotkeys->registerCombination(extra.id, c);
    if (!extra.result.ok)
        extra.owner = _input.hotkeys->ownerOf(c);
    DebugLog::format("[KS] RegisterHotKey %s (%s): result=%d err=%d", combinationText(c).c_str(),
                     extra.name, extra.result.ok ? 1 : 0, extra.result.error);
}

QVariantMap KeyActions::_extraAnswer(const Extra& extra) const {
    return {
        {"keys", extra.combo ? QString::fromStdString(combinationText(*extra.combo)) : QString()},
        {"ok", _suspended || extra.result.ok},
        {"error", extra.result.error},
        {"owner", QString::fromStdString(extra.owner.name)},
        {"owner_kind", QString::fromStdString(extra.owner.kind)}};
}

QVariantMap KeyActions::configure(const QVariantMap& request) {
    const std::string before = _grabSignature();
    if (request.contains(QStringLiteral("show_hide"))) {
        const std::string text =
            request.value(QStringLiteral("show_hide")).toString().toStdString();
        if (const std::optional<platform::Combination> c = parseCombination(text))
            _showHide = *c;
        else
            DebugLog::format("[KS] set_hotkeys: not a combination: %s", text.c_str());
    }
    for (Extra& extra : _extras) {
        const QString name = QString::fromLatin1(extra.name);
        if (!request.contains(name))
            continue;
        const std::string text = request.value(name).toString().trimmed().toStdString();
        if (text.empty())
            extra.combo.reset();
        else if (const std::optional<platform::Combination> c = parseCombination(text))
            extra.combo = *c;
        else
            DebugLog::format("[KS] set_hotkeys: not a combination: %s", text.c_str());
    }
    if (request.contains(QStringLiteral("double_ctrl")))
        _doubleCtrl = request.value(QStringLiteral("double_ctrl")).toBool();
    _suspended = request.value(QStringLiteral("suspended")).toBool();
    // The same set asked again (the application does so at every start) keeps its grabs: a
    // key pressed while they were let go and taken again would be lost. A set with a failed
    // grab is tried again, in case its holder has let go meanwhile.
    const bool unchanged = _grabSignature() == before && (_suspended || _allGrabbed());
    if (_input.hotkeys && _started && !unchanged) {
        // Grabbed again whole: X keeps no order between grabs, and a half-changed set would
        // leave the old combination working beside the new one.
        _input.hotkeys->unregisterAll();
        if (!_suspended)
            _registerAll();
    }
    const QString keys = QString::fromStdString(combinationText(_showHide));
    const platform::Combination ctrlSpace{true, false, false, false, 0x20};
    QVariantMap answer{
        {"show_hide",
         QVariantMap{{"keys", keys},
                     {"ok", _suspended || _showHideResult.ok},
                     {"error", _showHideResult.error},
                     {"owner", QString::fromStdString(_showHideOwner.name)},
                     {"owner_kind", QString::fromStdString(_showHideOwner.kind)},
                     // The keyboard observer still opens at Space key-up.
                     {"fallback", _showHide == ctrlSpace && _input.observer != nullptr}}},
        {"double_ctrl", _doubleCtrl},
        {"suspended", _suspended}};
    for (const Extra& extra : _extras)
        if (extra.combo)
            answer.insert(QString::fromLatin1(extra.name), _extraAnswer(extra));
    return answer;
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
    // The further shortcuts all open the launcher (voice, OCR and a question start there).
    if (id == HotkeyChannel::ToggleCapsule || id == HotkeyChannel::ShowMain ||
        id == HotkeyChannel::VoiceInput || id == HotkeyChannel::ScreenshotOcr ||
        id == HotkeyChannel::AiChat)
        _d.focus->placeCard(FocusState::Placement::Hotkey);
    _d.channel->dispatch(id);
    _diagnostic.start(500);
}

void KeyActions::onKey(const platform::KeyEvent& e) {
    WindowState& s = *_d.state;
    if (!_d.window || !_d.window())
        return;
    switch (e.key) {
    case ObservedKey::Control:
    case ObservedKey::Alt:
        break;
    default:
        // Any other key between two Ctrl taps makes them a shortcut, not a double tap.
        if (e.down)
            _ctrlClean = _tapArmed = false;
        break;
    }
    switch (e.key) {
    case ObservedKey::Space:
        if (e.down) {
            // Ctrl+Space stands in for the show/hide hotkey only while that is Ctrl+Space:
            // moved elsewhere, Ctrl+Space belongs to whoever else wants it (an input method).
            const bool ctrlFallback =
                e.ctrl && _showHide == platform::Combination{true, false, false, false, 0x20};
            if ((ctrlFallback || e.alt) && !e.super && !_suspended) {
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
        if (!e.down)
            s.comboActive = false;
        _onControl(e);
        return;
    case ObservedKey::Alt:
        if (!e.down)
            s.comboActive = false;
        if (e.down)
            _ctrlClean = _tapArmed = false;
        return;
    case ObservedKey::Escape:
        if (e.down) {
            // While a shortcut is recorded Escape cancels the recording, not the launcher.
            if (!s.escHeld && s.cardExpanded && !_suspended) {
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

void KeyActions::_onControl(const platform::KeyEvent& e) {
    if (!_doubleCtrl || _suspended)
        return;
    const std::uint64_t now = _d.now ? _d.now() : DebugLog::tickMs();
    if (e.down) {
        // A held Ctrl repeats its press: only the first one counts.
        if (_ctrlClean)
            return;
        if (_tapArmed && now - _tapAt <= kDoubleCtrlMs && !e.alt && !e.super) {
            _tapArmed = false;
            DebugLog::line("[KS] double Ctrl: posting kActivateMsg");
            QMetaObject::invokeMethod(this, &KeyActions::_activate, Qt::QueuedConnection);
            _d.channel->dispatch(HotkeyChannel::ToggleCapsule);
            return;
        }
        _ctrlClean = !e.alt && !e.super;
        _tapArmed = false;
        _tapAt = now;
        return;
    }
    _tapArmed = _ctrlClean;
    _ctrlClean = false;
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
