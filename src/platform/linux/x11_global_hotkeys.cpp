/*
 * Implements global hotkeys as passive key grabs on the root window of the shared key source's
 * connection. Registration turns a combination into a keycode and a modifier mask, grabs it once
 * per lock-key variant, and keeps it only when every grab succeeded. The source's event reading
 * then calls _onKey for each press or release, which matches the kept grabs and calls the handler
 * once per real press. After a keyboard reload, _regrab moves the changed grabs, and ownerOf names
 * a program that may already use a combination.
 */
#include "platform/linux/x11_global_hotkeys.h"

#include "platform/linux/x11_key_source.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcX11Hotkeys, "kestrova.platform.hotkeys")

namespace ks::platform::linux_impl {

// The callbacks capture this on a source that can outlive this object, so the destructor must
// clear them. The NumLock mask is remembered so _regrab can tell when it changes.
X11GlobalHotkeys::X11GlobalHotkeys(std::shared_ptr<X11KeySource> source) : _src(std::move(source)) {
    _src->onKeyEvent = [this](const xcb_generic_event_t* e) {
        _onKey(e);
    };
    _src->onKeyboardChanged = [this] {
        _regrab();
    };
    _numLockAtGrab = _src->numLockMask();
}

X11GlobalHotkeys::~X11GlobalHotkeys() {
    // Grabs are released before the callbacks are cleared, while the shared source still holds the
    // connection.
    unregisterAll();
    _src->onKeyEvent = nullptr;
    _src->onKeyboardChanged = nullptr;
}

GlobalHotkeys::Result X11GlobalHotkeys::registerHotkey(int id, bool ctrl, bool alt, HotkeyKey key) {
    Combination c;
    c.ctrl = ctrl;
    c.alt = alt;
    c.key = key == HotkeyKey::Space ? 0x0020 : 0x0071;
    return registerCombination(id, c);
}

// Alt and Super take their bits from the source's modifier map, because which Mod bit those keys
// set depends on the server's mapping. Control and Shift have fixed bits.
std::uint16_t X11GlobalHotkeys::_modsOf(const Combination& c) const {
    return static_cast<std::uint16_t>(
        (c.ctrl ? XCB_MOD_MASK_CONTROL : 0) | (c.alt ? _src->altMask() : 0) |
        (c.shift ? XCB_MOD_MASK_SHIFT : 0) | (c.super ? _src->superMask() : 0));
}

GlobalHotkeys::Result X11GlobalHotkeys::registerCombination(int id, const Combination& c) {
    Grab g;
    g.id = id;
    g.combo = c;
    const Result r = _grab(g);
    // The checked grab waited for replies, and xcb may have queued events in the meantime that the
    // socket notifier will not announce again.
    _src->drain();
    // A failed combination is never stored, so unregisterAll and _regrab never touch it. Ids are
    // not checked for duplicates, and two grabs with the same id both report that id.
    if (r.ok)
        _grabs.push_back(std::move(g));
    return r;
}

GlobalHotkeys::Result X11GlobalHotkeys::_grab(Grab& g) {
    xcb_connection_t* c = _src->connection();
    const std::uint8_t keycode = _src->keycodeFor(g.combo.key);
    // A keysym that the current layout lacks gives keycode 0 and the result {false, 0}, where
    // error 0 means no X error was involved.
    if (!c || !keycode)
        return {false, 0};
    g.keycode = keycode;
    g.mods = _modsOf(g.combo);
    const std::uint16_t num = _src->numLockMask();
    // For example, with NumLock on Mod2 (0x10) the variants are 0, 0x02, 0x10 and 0x12, which
    // makes four grabs. When no NumLock key is mapped, there are two.
    g.variants = {0, XCB_MOD_MASK_LOCK};
    if (num)
        g.variants.insert(g.variants.end(),
                          {num, static_cast<std::uint16_t>(num | XCB_MOD_MASK_LOCK)});

    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t v : g.variants) {
        // Asynchronous pointer and keyboard modes keep input flowing while a grab is active, so
        // the grab never freezes the keyboard.
        cookies.push_back(xcb_grab_key_checked(c, 1, _src->root(), g.mods | v, keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int error = 0;
    // Every cookie is checked, even after the first failure, so that each error reply is freed.
    // Only the first error code is reported.
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* err = xcb_request_check(c, cookie)) {
            if (!error)
                error = err->error_code;
            std::free(err);
        }
    }
    if (error) {
        // Half a combination is worse than none: with NumLock on it would silently stop working.
        _ungrab(g);
        return {false, error};
    }
    return {true, 0};
}

// Uses the keycode, mods and variants stored at grab time, so it releases exactly what was grabbed
// even after the mapping changed. The flush sends the unchecked requests right away.
void X11GlobalHotkeys::_ungrab(const Grab& g) {
    xcb_connection_t* c = _src->connection();
    if (!c)
        return;
    for (std::uint16_t v : g.variants)
        xcb_ungrab_key(c, g.keycode, _src->root(), g.mods | v);
    xcb_flush(c);
}

void X11GlobalHotkeys::unregisterAll() {
    for (const Grab& g : _grabs)
        _ungrab(g);
    _grabs.clear();
}

void X11GlobalHotkeys::_regrab() {
    // Runs while the key source reads its events; nothing here reads more of them, so key
    // events behind this change are matched against the new grabs, not against none.
    for (Grab& g : _grabs) {
        // The copy clears the pressed state, so the first press after the move counts as a new
        // press and not as a repeat.
        Grab next = g;
        next.down = false;
        next.releasedAt = 0;
        const std::uint8_t keycode = _src->keycodeFor(g.combo.key);
        const std::uint16_t mods = _modsOf(g.combo);
        // Most changes (a switch that keeps the key) leave the grab as it is.
        if (keycode == g.keycode && mods == g.mods && _src->numLockMask() == _numLockAtGrab)
            continue;
        _ungrab(g);
        const Result r = _grab(next);
        if (!r.ok) {
            qCWarning(lcX11Hotkeys, "hotkey %d lost after a keyboard change (X error %d)", g.id,
                      r.error);
            next.keycode = 0; // matches no key until the next change
            next.variants.clear();
        }
        g = std::move(next);
    }
    // The mask is recorded only after the loop, so every grab is compared against the same earlier
    // mask.
    _numLockAtGrab = _src->numLockMask();
}

std::string X11GlobalHotkeys::_windowManagerName() const {
    xcb_connection_t* c = _src->connection();
    if (!c)
        return {};
    auto atom = [c](const char* name) -> xcb_atom_t {
        // An only_if_exists flag of 1 creates nothing: a missing atom comes back as XCB_ATOM_NONE.
        auto cookie = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    };
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t wmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (check == XCB_ATOM_NONE || wmName == XCB_ATOM_NONE)
        return {};
    auto property = [c](xcb_window_t w, xcb_atom_t p, xcb_atom_t type) {
        std::string value;
        // The length counts 32-bit units, so at most 256 bytes of the property are read, and
        // longer names are cut.
        auto cookie = xcb_get_property(c, 0, w, p, type, 0, 64);
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr)) {
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<std::size_t>(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return value;
    };
    const std::string window = property(_src->root(), check, XCB_ATOM_WINDOW);
    // The check property must hold exactly one window id. Anything else is taken to mean that no
    // window manager identifies itself.
    if (window.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t w = 0;
    std::memcpy(&w, window.data(), sizeof w);
    std::string name = property(w, wmName, utf8);
    // The property queries waited for replies, so events that xcb queued meanwhile are handed on
    // here.
    _src->drain();
    return name;
}

// Returns an empty Owner when no candidate is found. When several input methods run, the order of
// the list decides which one is named.
GlobalHotkeys::Owner X11GlobalHotkeys::ownerOf(const Combination& c) {
    // Input methods switch on Ctrl+Space (and Shift/Super+Space); ask the session bus which
    // one runs.
    if (c.key == 0x0020 && !c.alt) {
        if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface()) {
            const std::pair<const char*, const char*> methods[] = {
                {"org.fcitx.Fcitx5", "Fcitx5"},
                {"org.fcitx.Fcitx", "Fcitx"},
                {"org.freedesktop.IBus", "IBus"},
                {"org.freedesktop.portal.IBus", "IBus"}};
            for (const auto& [service, name] : methods)
                if (bus->isServiceRegistered(QString::fromLatin1(service)))
                    return {"input_method", name};
        }
    }
    // Alt combinations (Alt+Space opens the window menu) belong to the window manager.
    if (c.alt) {
        const std::string wm = _windowManagerName();
        if (!wm.empty())
            return {"window_manager", wm};
    }
    return {};
}

void X11GlobalHotkeys::_onKey(const xcb_generic_event_t* e) {
    // Masking with 0x7f clears the flag that marks events sent by another client, so those events
    // match too.
    const bool press = (e->response_type & 0x7f) == XCB_KEY_PRESS;
    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
    // Keeping the low eight bits drops the mouse-button bits, and the lock masks are removed so
    // CapsLock and NumLock do not block a match. For example, Ctrl with NumLock on Mod2 gives
    // state 0x14 and then 0x04, which equals the Control mask.
    const std::uint16_t state = k->state & 0xff & ~_src->lockMasks();
    for (Grab& g : _grabs) {
        if (g.keycode != k->detail)
            continue;
        // A release is recorded for any grab on this keycode, whatever the modifiers, so letting
        // go of Ctrl first cannot leave down stuck.
        if (!press) {
            g.down = false;
            g.releasedAt = k->time;
            continue;
        }
        if (state != g.mods)
            continue;
        // Auto-repeat shows up as a release and a press with the same time stamp, or as
        // presses without a release in between.
        const bool repeat = g.down || (g.releasedAt != 0 && g.releasedAt == k->time);
        g.down = true;
        // Every matching grab fires, so two grabs with the same key and mods both call the
        // handler.
        if (!repeat && _handler)
            _handler(g.id);
    }
}

} // namespace ks::platform::linux_impl
