#pragma once

// Runs functions on the thread that created the queue, from that thread's message loop (a Qt
// event loop on Windows pumps the same messages). Any thread may post. Functions still queued
// when the queue is destroyed are dropped, never run. Create and destroy it on the same
// thread: a window can only be destroyed by the thread that made it.

#include <deque>
#include <functional>
#include <mutex>
#include <windows.h>

namespace ks::platform::windows_impl {

class ThreadCallQueue {
public:
    ThreadCallQueue();
    ~ThreadCallQueue();
    ThreadCallQueue(const ThreadCallQueue&) = delete;
    ThreadCallQueue& operator=(const ThreadCallQueue&) = delete;

    // False when the queue has no window (creation failed); the function is then dropped.
    bool post(std::function<void()> call);
    HWND window() const { return _window; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void drain();

    HWND _window = nullptr;
    std::mutex _mutex;
    std::deque<std::function<void()>> _calls;
};

// Registers (once per process) a window class for message-only windows handled by `proc`.
// Returns the class name to pass to CreateWindowExW; empty when registration failed.
const wchar_t* messageWindowClass(const wchar_t* name, WNDPROC proc);

} // namespace ks::platform::windows_impl
