#pragma once

#include "platform/hotkeys.h"
#include "platform/windows/key_thread.h"

#include <memory>
#include <vector>

namespace ks::platform::windows_impl {

// RegisterHotKey on the key thread's message-only window, without auto-repeat. WM_HOTKEY
// arrives there and reaches the handler on the creating thread.
class GlobalHotkeysWindows final : public GlobalHotkeys {
public:
    explicit GlobalHotkeysWindows(std::shared_ptr<KeyThread> thread);
    ~GlobalHotkeysWindows() override;

    Result registerHotkey(int id, bool ctrl, bool alt, HotkeyKey key) override;
    void unregisterAll() override;
    void setHandler(std::function<void(int id)> handler) override;

    // The window the hotkeys are registered to (tests post WM_HOTKEY to it).
    HWND messageWindow() const { return _thread->window(); }

private:
    std::shared_ptr<KeyThread> _thread;
    std::vector<int> _ids;
};

} // namespace ks::platform::windows_impl
