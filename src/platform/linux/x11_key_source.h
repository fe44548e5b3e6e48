#pragma once

#include "platform/hotkeys.h"

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace ks::platform::linux_impl {

// A private X connection for global keys. Hotkey grabs and raw key events share it so the
// server's order of the two survives (a grabbed Ctrl+Space arrives between the raw Space press
// and release). Events are read from the owning thread's event loop.
class X11KeySource : public QObject {
public:
    X11KeySource();
    ~X11KeySource() override;

    bool ok() const { return _c != nullptr; }
    xcb_connection_t* connection() const { return _c; }
    std::uint32_t root() const { return _root; }

    // The first keycode producing the keysym; 0 when the keyboard has none.
    std::uint8_t keycodeFor(std::uint32_t keysym) const;
    ObservedKey classify(std::uint32_t keycode) const;
    std::uint16_t numLockMask() const { return _numLock; }
    std::uint16_t altMask() const { return _alt; }
    std::uint16_t superMask() const { return _super; }
    // Ignored modifier masks of a key event: CapsLock, NumLock and the mouse buttons.
    std::uint16_t lockMasks() const;

    // The XInput2 major opcode, 0 when the server has no XInput 2.2.
    std::uint8_t xinputOpcode() const { return _xinput; }

    std::function<void(const xcb_generic_event_t*)> onKeyEvent; // core press/release
    std::function<void(const xcb_generic_event_t*)> onRawEvent; // XInput2 generic events
    // After the key table was reloaded (keyboard layout or modifier mapping changed).
    std::function<void()> onKeyboardChanged;

    // Reads what the server sent; also needed after each request that waits for a reply,
    // since xcb may have queued events meanwhile without the socket becoming readable again.
    void drain();

private:
    void _loadKeyboard();

    xcb_connection_t* _c = nullptr;
    std::uint32_t _root = 0;
    std::uint8_t _minKeycode = 0;
    int _perKeycode = 0;
    std::vector<std::uint32_t> _keysyms;
    std::uint16_t _numLock = 0;
    std::uint16_t _alt = 0;
    std::uint16_t _super = 0;
    std::uint8_t _xinput = 0;
    std::unique_ptr<QSocketNotifier> _notifier;
};

} // namespace ks::platform::linux_impl
