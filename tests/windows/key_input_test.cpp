/*
 * Tests Windows hotkeys and the low-level keyboard hook against the real system. Both take a
 * shared KeyThread that owns a message window, and their handlers are checked while pumpUntil runs
 * on the test thread. translateKey, which maps one hook event to a KeyEvent without touching the
 * system, is checked against a table.
 */
#include "platform/windows/global_hotkeys_windows.h"
#include "platform/windows/keyboard_observer_windows.h"
#include "test_support.h"

#include <doctest.h>
#include <vector>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("hotkeys: registration, a delivered WM_HOTKEY and a taken combination") {
    auto thread = std::make_shared<KeyThread>();
    REQUIRE(thread->window());
    GlobalHotkeysWindows hotkeys(thread);
    std::vector<int> ids;
    DWORD handlerThread = 0;
    // The handler records its thread, which lets the test check that it runs on the test thread.
    hotkeys.setHandler([&](int id) {
        ids.push_back(id);
        handlerThread = GetCurrentThreadId();
    });

    // The two flags are Ctrl and Alt, matching the modifiers posted below for hotkey 3.
    const auto ctrlSpace = hotkeys.registerHotkey(1, true, false, HotkeyKey::Space);
    REQUIRE_MESSAGE(ctrlSpace.ok, "error ", ctrlSpace.error);
    REQUIRE(hotkeys.registerHotkey(3, true, true, HotkeyKey::Q).ok);

    // The system's message for hotkey 3 reaches the handler on this (the creating) thread.
    PostMessageW(hotkeys.messageWindow(), WM_HOTKEY, 3, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'Q'));
    // Hotkey 3 is posted before hotkey 1, and the handler must see them in that order.
    PostMessageW(hotkeys.messageWindow(), WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL, VK_SPACE));
    REQUIRE(pumpUntil([&] { return ids.size() == 2; }));
    CHECK(ids == std::vector<int>{3, 1});
    CHECK(handlerThread == GetCurrentThreadId());

    // Another owner of Ctrl+Space is refused with the system's reason...
    auto otherThread = std::make_shared<KeyThread>();
    GlobalHotkeysWindows other(otherThread);
    const auto taken = other.registerHotkey(1, true, false, HotkeyKey::Space);
    CHECK_FALSE(taken.ok);
    // The error field holds the system's error code.
    CHECK(taken.error == ERROR_HOTKEY_ALREADY_REGISTERED);
    // ...until the first owner lets it go.
    hotkeys.unregisterAll();
    CHECK(other.registerHotkey(1, true, false, HotkeyKey::Space).ok);
    other.unregisterAll();

    // -1 and 0xC000 fall outside 0x0000..0xBFFF, the range of hotkey ids for applications.
    CHECK(hotkeys.registerHotkey(-1, true, false, HotkeyKey::Space).error ==
          ERROR_INVALID_PARAMETER);
    CHECK(hotkeys.registerHotkey(0xC000, true, false, HotkeyKey::Space).error ==
          ERROR_INVALID_PARAMETER);
}

TEST_CASE("keyboard hook: installs, sees injected keys in order, uninstalls") {
    auto thread = std::make_shared<KeyThread>();
    KeyboardObserverWindows observer(thread);
    std::vector<KeyEvent> events;
    REQUIRE(observer.start([&](const KeyEvent& e) { events.push_back(e); }));
    CHECK(observer.running());

    // Two keyboard inputs: Escape pressed, then the same key with KEYEVENTF_KEYUP. SendInput
    // returns how many inputs it injected.
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_ESCAPE;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    REQUIRE(SendInput(2, keys, sizeof(INPUT)) == 2);
    // The check allows more than two events, because other keys can also reach the hook; only the
    // first two are checked.
    REQUIRE(pumpUntil([&] { return events.size() >= 2; }));
    CHECK(events[0].key == ObservedKey::Escape);
    CHECK(events[0].down);
    CHECK(events[1].key == ObservedKey::Escape);
    CHECK_FALSE(events[1].down);

    observer.stop();
    CHECK_FALSE(observer.running());
    // Stopping twice and starting again both work.
    observer.stop();
    CHECK(observer.start([](const KeyEvent&) {}));
    observer.stop();
}

TEST_CASE("keyboard hook: low-level events become observed keys") {
    struct Case {
        DWORD vk;
        WPARAM message;
        DWORD flags;
        bool ctrl;
        bool super;
        KeyEvent expected;
    };
    // Alt comes from LLKHF_ALTDOWN in the flags, while Ctrl and Super are passed in. A key event
    // is a release when its message is a key-up message. 'A' gives Other but still reports the
    // held Ctrl, and a Right Alt release with Ctrl held keeps Ctrl.
    const std::vector<Case> cases = {
        {VK_SPACE, WM_KEYDOWN, 0, true, false, {ObservedKey::Space, true, true, false, false}},
        {VK_SPACE,
         WM_SYSKEYDOWN,
         LLKHF_ALTDOWN,
         false,
         false,
         {ObservedKey::Space, true, false, true, false}},
        {VK_SPACE,
         WM_KEYUP,
         LLKHF_UP,
         false,
         true,
         {ObservedKey::Space, false, false, false, true}},
        {VK_ESCAPE, WM_KEYDOWN, 0, false, false, {ObservedKey::Escape, true, false, false, false}},
        // A modifier's own event does not report itself as held.
        {VK_LCONTROL,
         WM_KEYDOWN,
         0,
         true,
         false,
         {ObservedKey::Control, true, false, false, false}},
        {VK_RCONTROL,
         WM_KEYUP,
         LLKHF_UP,
         true,
         false,
         {ObservedKey::Control, false, false, false, false}},
        {VK_LMENU,
         WM_SYSKEYDOWN,
         LLKHF_ALTDOWN,
         false,
         false,
         {ObservedKey::Alt, true, false, false, false}},
        {VK_RMENU, WM_KEYUP, LLKHF_UP, true, false, {ObservedKey::Alt, false, true, false, false}},
        {VK_LWIN, WM_KEYDOWN, 0, false, true, {ObservedKey::Super, true, false, false, false}},
        {'A', WM_KEYDOWN, 0, true, false, {ObservedKey::Other, true, true, false, false}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.vk);
        CAPTURE(c.message);
        const KeyEvent got = translateKey(c.vk, c.message, c.flags, c.ctrl, c.super);
        CHECK(got.key == c.expected.key);
        CHECK(got.down == c.expected.down);
        CHECK(got.ctrl == c.expected.ctrl);
        CHECK(got.alt == c.expected.alt);
        CHECK(got.super == c.expected.super);
    }
}
