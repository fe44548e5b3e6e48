#pragma once

// System-wide keyboard input of the main process: global hotkeys that the system reserves for
// us, and an observer that sees every key without taking it from anybody. Qt-free like the rest
// of the seam. Both deliver on the thread that created them, from its event loop.

#include <functional>
#include <memory>

namespace ks::platform {

enum class HotkeyKey { Space, Q };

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
