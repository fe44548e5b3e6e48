#pragma once

// System-wide keyboard input of the main process: global hotkeys that the system reserves for
// us, and an observer that sees every key without taking it from anybody. Qt-free like the rest
// of the seam. Both deliver on the thread that created them, from its event loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ks::platform {

enum class HotkeyKey { Space, Q };

// A key combination the user chose: modifiers and the key, as the X keysym of its unshifted
// character (Latin-1 letters in lower case, digits, 0x20 for Space) or of a named key
// (0xffbe.. for F1..F12).
struct Combination {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::uint32_t key = 0;
    bool operator==(const Combination&) const = default;
};

class GlobalHotkeys {
public:
    struct Result {
        bool ok = false;
        int error = 0; // the system's error code when the registration failed
    };
    virtual ~GlobalHotkeys() = default;
    // Reserves the combination for this process; auto-repeat of a held combination does not
    // fire again. Fails when another program owns the combination.
    virtual Result registerHotkey(int id, bool ctrl, bool alt, HotkeyKey key) = 0;
    // Any combination; the default covers what registerHotkey can name and fails otherwise
    // (error -1).
    virtual Result registerCombination(int id, const Combination& c) {
        if (c.shift || c.super || (c.key != 0x20 && c.key != 'q'))
            return {false, -1};
        return registerHotkey(id, c.ctrl, c.alt, c.key == 0x20 ? HotkeyKey::Space : HotkeyKey::Q);
    }
    // Who holds a combination that could not be registered, when the system can tell: kind
    // "input_method" or "window_manager" and the program's name; both empty when it cannot.
    struct Owner {
        std::string kind;
        std::string name;
    };
    virtual Owner ownerOf(const Combination&) { return {}; }
    virtual void unregisterAll() = 0;
    virtual void setHandler(std::function<void(int id)> handler) = 0;
};

enum class ObservedKey { Other, Space, Escape, Control, Alt, Super };

struct KeyEvent {
    ObservedKey key = ObservedKey::Other;
    bool down = false;
    // Modifiers held when the event happened (the event's own key not counted).
    bool ctrl = false;
    bool alt = false;
    bool super = false;
};

class KeyboardObserver {
public:
    virtual ~KeyboardObserver() = default;
    // Sees every key press and release of the session; never consumes one. False when the
    // system offers no such observation.
    virtual bool start(std::function<void(const KeyEvent&)> handler) = 0;
    virtual void stop() = 0;
};

// Hotkeys and observer share one source so their events keep the order the user typed them.
struct KeyInput {
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<KeyboardObserver> observer;
};

KeyInput createKeyInput();

} // namespace ks::platform
