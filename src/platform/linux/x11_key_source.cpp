/*
 * Opens a separate X connection for global keys, keeps a copy of the server's keysym table and
 * modifier map, and dispatches what the server sends. The constructor connects only when DISPLAY
 * is set, picks the default screen's root, loads the keyboard, and looks for XInput 2.1 or later.
 * A socket notifier then calls drain, which passes key events and generic events to their
 * callbacks and, on a mapping change, reloads the table before calling onKeyboardChanged.
 * createKeyInput builds the hotkeys and the observer on one shared source, or nothing without a
 * connection.
 */
#include "platform/linux/x11_key_source.h"

#include "platform/linux/x11_global_hotkeys.h"
#include "platform/linux/x11_keyboard_observer.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

Q_LOGGING_CATEGORY(lcX11Keys, "kestrova.platform.x11keys")

namespace ks::platform {

namespace linux_impl {

namespace {
// Keysyms looked up in the modifier map to learn which Mod bit each of these keys sets.
constexpr std::uint32_t kNumLock = 0xff7f;
constexpr std::uint32_t kAltL = 0xffe9;
constexpr std::uint32_t kSuperL = 0xffeb;
constexpr std::uint32_t kSuperR = 0xffec;
constexpr std::uint32_t kMetaL = 0xffe7;
} // namespace

X11KeySource::X11KeySource() {
    const char* display = std::getenv("DISPLAY");
    // Without DISPLAY no connection is attempted, so ok() stays false and createKeyInput returns
    // nothing.
    if (!display || !*display)
        return;
    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (!c || xcb_connection_has_error(c)) {
        qCWarning(lcX11Keys, "cannot open a second X connection; no global keys");
        if (c)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the root list to the default screen that xcb_connect reported. When the list is
    // shorter, the connection is dropped.
    for (int i = 0; i < screenNo && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    _c = c;
    _root = it.data->root;
    _loadKeyboard();

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (ext && ext->present) {
        // Raw events reach every client regardless of grabs only from version 2.1 on.
        auto cookie = xcb_input_xi_query_version(c, 2, 2);
        if (auto* v = xcb_input_xi_query_version_reply(c, cookie, nullptr)) {
            // The server answers with the version it supports, up to the 2.2 requested. Anything
            // from 2.1 on is accepted, and otherwise the opcode stays 0.
            if (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 1))
                _xinput = ext->major_opcode;
            std::free(v);
        }
    }

    _notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

X11KeySource::~X11KeySource() {
    // The notifier is destroyed before the disconnect, so it never watches a closed descriptor.
    _notifier.reset();
    if (_c)
        xcb_disconnect(_c);
}

void X11KeySource::_loadKeyboard() {
    const xcb_setup_t* setup = xcb_get_setup(_c);
    _minKeycode = setup->min_keycode;
    // For example, keycodes 8 to 255 give count 248. The table then holds count times per-keycode
    // keysyms, and keycode k's first keysym sits at (k - min) * per.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    _keysyms.clear();
    _perKeycode = 0;
    auto kc = xcb_get_keyboard_mapping(_c, setup->min_keycode, static_cast<std::uint8_t>(count));
    if (auto* r = xcb_get_keyboard_mapping_reply(_c, kc, nullptr)) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        _keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
        _perKeycode = r->keysyms_per_keycode;
        std::free(r);
    }
    _numLock = 0;
    // Mod1 and Mod4 are the defaults when the map places no Alt or Super key.
    _alt = XCB_MOD_MASK_1;
    _super = XCB_MOD_MASK_4;
    auto mc = xcb_get_modifier_mapping(_c);
    if (auto* r = xcb_get_modifier_mapping_reply(_c, mc, nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(r);
        const int per = r->keycodes_per_modifier;
        // The map has eight rows (Shift, Lock, Control, Mod1 to Mod5) of per keycodes each. Only
        // each keycode's first keysym is examined, and a later row overrides an earlier match.
        for (int mod = 0; mod < 8; ++mod) {
            for (int j = 0; j < per; ++j) {
                const xcb_keycode_t code = codes[mod * per + j];
                if (!code || _perKeycode == 0)
                    continue;
                const std::size_t idx = static_cast<std::size_t>(code - _minKeycode) * _perKeycode;
                if (idx >= _keysyms.size())
                    continue;
                const std::uint32_t sym = _keysyms[idx];
                if (sym == kNumLock)
                    _numLock = static_cast<std::uint16_t>(1u << mod);
                else if ((sym == kAltL || sym == kMetaL) && mod >= 3)
                    _alt = static_cast<std::uint16_t>(1u << mod);
                else if ((sym == kSuperL || sym == kSuperR) && mod >= 3)
                    _super = static_cast<std::uint16_t>(1u << mod);
            }
        }
        std::free(r);
    }
}

std::uint8_t X11KeySource::keycodeFor(std::uint32_t keysym) const {
    if (_perKeycode == 0)
        return 0;
    // Every column of every keycode is scanned, so shifted keysyms match too. Index i belongs to
    // keycode min + i / per; with per 4 and min 8, i = 261 gives keycode 73.
    for (std::size_t i = 0; i < _keysyms.size(); ++i) {
        if (_keysyms[i] == keysym)
            return static_cast<std::uint8_t>(_minKeycode + i / _perKeycode);
    }
    return 0;
}

ObservedKey X11KeySource::classify(std::uint32_t keycode) const {
    if (_perKeycode == 0 || keycode < _minKeycode)
        return ObservedKey::Other;
    // Only the first, unshifted keysym of the keycode decides the class.
    const std::size_t idx = static_cast<std::size_t>(keycode - _minKeycode) * _perKeycode;
    if (idx >= _keysyms.size())
        return ObservedKey::Other;
    switch (_keysyms[idx]) {
    case 0x0020:
        return ObservedKey::Space;
    case 0xff1b:
        return ObservedKey::Escape;
    case 0xffe3: // Control_L
    case 0xffe4: // Control_R
        return ObservedKey::Control;
    case 0xffe9: // Alt_L
    case 0xffea: // Alt_R
    case 0xffe7: // Meta_L
    case 0xffe8: // Meta_R
    case 0xfe03: // ISO_Level3_Shift (AltGr)
        return ObservedKey::Alt;
    case 0xffeb: // Super_L
    case 0xffec: // Super_R
        return ObservedKey::Super;
    default:
        return ObservedKey::Other;
    }
}

std::uint16_t X11KeySource::lockMasks() const {
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | _numLock);
}

void X11KeySource::drain() {
    if (!_c)
        return;
    // Each event is freed right after its callback returns, so a callback must not keep the
    // pointer.
    while (xcb_generic_event_t* e = xcb_poll_for_event(_c)) {
        const std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            if (onKeyEvent)
                onKeyEvent(e);
        } else if (type == XCB_GE_GENERIC) {
            if (onRawEvent)
                onRawEvent(e);
        } else if (type == XCB_MAPPING_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_mapping_notify_event_t*>(e);
            // Pointer-mapping changes are ignored. For keyboard or modifier changes, the table is
            // reloaded before onKeyboardChanged runs, so the callback sees the new mapping.
            if (m->request != XCB_MAPPING_POINTER) {
                _loadKeyboard();
                if (onKeyboardChanged)
                    onKeyboardChanged();
            }
        } else if (type == 0) {
            auto* err = reinterpret_cast<xcb_generic_error_t*>(e);
            qCDebug(lcX11Keys, "X error %d (request %d)", err->error_code, err->major_code);
        }
        std::free(e);
    }
    if (xcb_connection_has_error(_c)) {
        qCWarning(lcX11Keys, "X connection for global keys broke; keys stop");
        // Dropping the notifier stops further drains, while _c stays set, so ok() keeps returning
        // true.
        _notifier.reset();
    }
}

} // namespace linux_impl

KeyInput createKeyInput() {
    auto source = std::make_shared<linux_impl::X11KeySource>();
    // Both objects share one source, so grabs and raw events arrive in the order the server sent
    // them over a single connection.
    if (!source->ok())
        return {};
    return {std::make_unique<linux_impl::X11GlobalHotkeys>(source),
            std::make_unique<linux_impl::X11KeyboardObserver>(source)};
}

} // namespace ks::platform
