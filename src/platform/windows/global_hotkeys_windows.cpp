/*
 * Registers system-wide hotkeys on the shared KeyThread's window and keeps their ids, so that
 * unregisterAll and the destructor can release them on that same thread. The handler is stored on
 * the KeyThread, which queues each WM_HOTKEY id back to the creating thread.
 */
#include "platform/windows/global_hotkeys_windows.h"

#include <algorithm>

namespace ks::platform::windows_impl {

GlobalHotkeysWindows::GlobalHotkeysWindows(std::shared_ptr<KeyThread> thread)
    : _thread(std::move(thread)) {}

GlobalHotkeysWindows::~GlobalHotkeysWindows() {
    unregisterAll();
    // The handler is cleared after unregistering, so a hotkey call still waiting in the queue
    // finds no handler and does nothing.
    _thread->hotkeyHandler = nullptr;
}

GlobalHotkeys::Result GlobalHotkeysWindows::registerHotkey(int id, bool ctrl, bool alt,
                                                           HotkeyKey key) {
    // Application hotkey ids live in 0x0000..0xBFFF; the rest belongs to shared libraries.
    if (id < 0 || id > 0xBFFF)
        return {false, ERROR_INVALID_PARAMETER};
    if (!_thread->window())
        return {false, ERROR_INVALID_WINDOW_HANDLE};
    const UINT modifiers = (ctrl ? MOD_CONTROL : 0u) | (alt ? MOD_ALT : 0u) | MOD_NOREPEAT;
    // Only two keys are supported: Space, and otherwise Q.
    const UINT vk = key == HotkeyKey::Space ? VK_SPACE : 'Q';
    Result result;
    // RegisterHotKey must run on the thread that owns the window. runOnKeyThread waits for the
    // call, so result is filled in before it is read here.
    _thread->runOnKeyThread([&] {
        result.ok = RegisterHotKey(_thread->window(), id, modifiers, vk) != 0;
        result.error = result.ok ? 0 : static_cast<int>(GetLastError());
    });
    // An id is stored once even if it is registered again, so unregisterAll releases it once.
    if (result.ok && std::find(_ids.begin(), _ids.end(), id) == _ids.end())
        _ids.push_back(id);
    return result;
}

void GlobalHotkeysWindows::unregisterAll() {
    if (_ids.empty())
        return;
    _thread->runOnKeyThread([&] {
        for (int id : _ids)
            UnregisterHotKey(_thread->window(), id);
    });
    _ids.clear();
}

void GlobalHotkeysWindows::setHandler(std::function<void(int id)> handler) {
    _thread->hotkeyHandler = std::move(handler);
}

} // namespace ks::platform::windows_impl
