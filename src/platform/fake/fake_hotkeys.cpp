#include "platform/fake/fake_hotkeys.h"

namespace ks::platform::fake {

bool FakeKeyboard::pressHotkey(int id) {
    if (!registered[id] || !hotkeyHandler)
        return false;
    hotkeyHandler(id);
    return true;
}

void FakeKeyboard::key(ObservedKey k, bool down, bool ctrl, bool alt, bool super) {
    if (observing && observer)
        observer(KeyEvent{k, down, ctrl, alt, super});
}

GlobalHotkeys::Result FakeGlobalHotkeys::registerHotkey(int id, bool, bool, HotkeyKey) {
    if (_k->takenIds.count(id))
        return {false, 10}; // BadAccess, as X reports a combination owned elsewhere
    _k->registered[id] = true;
    return {true, 0};
}

bool FakeKeyboardObserver::start(std::function<void(const KeyEvent&)> handler) {
    _k->observer = std::move(handler);
    _k->observing = true;
    return true;
}

void FakeKeyboardObserver::stop() {
    _k->observing = false;
    _k->observer = nullptr;
}

KeyInput createFakeKeyInput(FakeKeyboard* keyboard) {
    return {std::make_unique<FakeGlobalHotkeys>(keyboard),
            std::make_unique<FakeKeyboardObserver>(keyboard)};
}

} // namespace ks::platform::fake
