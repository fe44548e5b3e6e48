/*
 * Starts and stops the low-level keyboard hook on the shared KeyThread, where the hook must live,
 * and stores the key handler there for the creating thread to call. Each method waits for the key
 * thread through runOnKeyThread.
 */
#include "platform/windows/keyboard_observer_windows.h"

namespace ks::platform::windows_impl {

KeyboardObserverWindows::KeyboardObserverWindows(std::shared_ptr<KeyThread> thread)
    : _thread(std::move(thread)) {}

KeyboardObserverWindows::~KeyboardObserverWindows() {
    stop();
}

bool KeyboardObserverWindows::start(std::function<void(const KeyEvent&)> handler) {
    bool installed = false;
    _thread->runOnKeyThread([&] { installed = _thread->installHook(); });
    // The handler is kept only if the hook was installed. With no key-thread window the lambda
    // never runs, installed stays false, and the handler is cleared.
    _thread->keyHandler = installed ? std::move(handler) : nullptr;
    return installed;
}

void KeyboardObserverWindows::stop() {
    _thread->runOnKeyThread([&] { _thread->removeHook(); });
    _thread->keyHandler = nullptr;
}

bool KeyboardObserverWindows::running() const {
    bool hooked = false;
    // _hook belongs to the key thread, so it is read there.
    _thread->runOnKeyThread([&] { hooked = _thread->hooked(); });
    return hooked;
}

} // namespace ks::platform::windows_impl
