#pragma once

#include "platform/hotkeys.h"

#include <map>
#include <set>
#include <vector>

namespace ks::platform::fake {

// Scriptable key input: tests mark combinations as owned by another program, then press keys.
struct FakeKeyboard {
    std::set<int> takenIds;               // registrations of these ids fail
    std::map<int, bool> registered;       // id -> registered
    std::map<int, Combination> combos;    // id -> what it was registered with
    std::vector<Combination> takenCombos; // registrations of these combinations fail
    GlobalHotkeys::Owner owner;           // what ownerOf answers
    std::function<void(int)> hotkeyHandler;
    std::function<void(const KeyEvent&)> observer;
    bool observing = false;

    // Delivers the hotkey when it is registered; returns whether it was.
    bool pressHotkey(int id);
    void key(ObservedKey key, bool down, bool ctrl = false, bool alt = false, bool super = false);
};

class FakeGlobalHotkeys final : public GlobalHotkeys {
public:
    explicit FakeGlobalHotkeys(FakeKeyboard* k) : _k(k) {}
    Result registerHotkey(int id, bool ctrl, bool alt, HotkeyKey key) override;
    Result registerCombination(int id, const Combination& c) override;
    Owner ownerOf(const Combination&) override { return _k->owner; }
    void unregisterAll() override {
        _k->registered.clear();
        _k->combos.clear();
    }
    void setHandler(std::function<void(int)> handler) override { _k->hotkeyHandler = handler; }

private:
    FakeKeyboard* _k;
};

class FakeKeyboardObserver final : public KeyboardObserver {
public:
    explicit FakeKeyboardObserver(FakeKeyboard* k) : _k(k) {}
    bool start(std::function<void(const KeyEvent&)> handler) override;
    void stop() override;

private:
    FakeKeyboard* _k;
};

KeyInput createFakeKeyInput(FakeKeyboard* keyboard);

} // namespace ks::platform::fake
