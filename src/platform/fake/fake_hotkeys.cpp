/*
 * The hotkey registrar and the observer share one FakeKeyboard, through which tests mark
 * ownership, press hotkeys and feed key events. A registration records the id and combination
 * unless either was marked taken. Presses reach the handler only for registered ids, and key
 * events reach the observer only while observing.
 */
#include "platform/fake/fake_hotkeys.h"

#include <algorithm>

namespace ks::platform::fake {

bool FakeKeyboard::pressHotkey(int id) {
    // operator[] inserts a false entry for an unknown id, so a press of an unregistered id leaves
    // that id in registered.
    if (!registered[id] || !hotkeyHandler)
        return false;
    hotkeyHandler(id);
    return true;
}

void FakeKeyboard::key(ObservedKey k, bool down, bool ctrl, bool alt, bool super) {
    if (observing && observer)
        observer(KeyEvent{k, down, ctrl, alt, super});
}

GlobalHotkeys::Result FakeGlobalHotkeys::registerHotkey(int id, bool ctrl, bool alt,
                                                        HotkeyKey key) {
    Combination c;
    c.ctrl = ctrl;
    c.alt = alt;
    // Only two keys are modelled: Space becomes 0x20 and every other key becomes 'q'.
    c.key = key == HotkeyKey::Space ? 0x20 : 'q';
    return registerCombination(id, c);
}

GlobalHotkeys::Result FakeGlobalHotkeys::registerCombination(int id, const Combination& c) {
    if (_k->takenIds.count(id) ||
        std::find(_k->takenCombos.begin(), _k->takenCombos.end(), c) != _k->takenCombos.end())
        return {false, 10}; // BadAccess, as X reports a combination owned elsewhere
    _k->registered[id] = true;
    _k->combos[id] = c;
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
    // Both objects keep the caller's keyboard pointer, so the keyboard must outlive them.
    return {std::make_unique<FakeGlobalHotkeys>(keyboard),
            std::make_unique<FakeKeyboardObserver>(keyboard)};
}

} // namespace ks::platform::fake
