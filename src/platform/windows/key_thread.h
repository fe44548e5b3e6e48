#pragma once

// The thread that owns the global hotkeys and the low-level keyboard hook. Both deliver their
// events to the thread that runs the hook or owns the hotkey window, and the system drops a
// low-level hook whose thread answers too slowly; a thread of their own keeps typing smooth
// while the UI thread is busy. Their events go through one queue to the creating thread, so
// hotkeys and observed keys keep the order the user typed them.

#include "platform/hotkeys.h"
#include "platform/windows/thread_call_queue.h"

#include <functional>
#include <thread>
#include <windows.h>

namespace ks::platform::windows_impl {

// What the observer reports for one low-level key event. `ctrlHeld` and `superHeld` are the
// asynchronous key states; Alt comes from the event's own flag.
KeyEvent translateKey(DWORD vk, WPARAM message, DWORD flags, bool ctrlHeld, bool superHeld);

class KeyThread {
public:
    KeyThread();
    ~KeyThread();
    KeyThread(const KeyThread&) = delete;
    KeyThread& operator=(const KeyThread&) = delete;

    // The message-only window of the key thread; null when the thread could not start.
    HWND window() const { return _window; }
    // Runs `call` on the key thread and waits for it (registrations must happen there).
    void runOnKeyThread(const std::function<void()>& call);

    // Set and called on the creating thread only.
    std::function<void(int id)> hotkeyHandler;
    std::function<void(const KeyEvent&)> keyHandler;

    // Key thread only.
    bool installHook();
    void removeHook();
    bool hooked() const { return _hook != nullptr; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    void run(HANDLE ready);

    ThreadCallQueue _calls; // lives on the creating thread, outlives the key thread
    HWND _window = nullptr;
    HHOOK _hook = nullptr;
    std::thread _thread;
};

} // namespace ks::platform::windows_impl
