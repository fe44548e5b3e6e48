#pragma once

#include "platform/hotkeys.h"
#include "platform/windows/key_thread.h"

#include <memory>

namespace ks::platform::windows_impl {

// The low-level keyboard hook (WH_KEYBOARD_LL) on the key thread. It only observes: every
// event is passed on unchanged.
class KeyboardObserverWindows final : public KeyboardObserver {
public:
    explicit KeyboardObserverWindows(std::shared_ptr<KeyThread> thread);
    ~KeyboardObserverWindows() override;

    bool start(std::function<void(const KeyEvent&)> handler) override;
    void stop() override;
    bool running() const;

private:
    std::shared_ptr<KeyThread> _thread;
};

} // namespace ks::platform::windows_impl
