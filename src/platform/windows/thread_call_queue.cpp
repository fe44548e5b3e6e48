/*
 * Lets any thread hand functions to the thread that built the queue. post() appends under the
 * mutex and, only when the deque was empty, posts one private message to a message-only window.
 * That thread's message loop delivers it to windowProc, which finds the queue through the window's
 * user data and drains it. The destructor clears that user data before destroying the window, so a
 * message still in flight finds no queue.
 */
#include "platform/windows/thread_call_queue.h"

#include <utility>

namespace ks::platform::windows_impl {

namespace {

constexpr UINT kDrainMessage = WM_APP + 1;
constexpr const wchar_t* kClassName = L"KestrovaThreadCallQueue";

} // namespace

const wchar_t* messageWindowClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class already registered by an earlier queue is reused, so the class is registered only
    // once per process.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing))
        return name;
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = name;
    // Two threads may race here; the loser sees "class already exists", which is just as good.
    if (!RegisterClassExW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return name;
}

ThreadCallQueue::ThreadCallQueue() {
    const wchar_t* cls = messageWindowClass(kClassName, &ThreadCallQueue::windowProc);
    if (!cls)
        return;
    _window = CreateWindowExW(0, cls, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (_window)
        SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ThreadCallQueue::~ThreadCallQueue() {
    if (_window) {
        SetWindowLongPtrW(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
    std::lock_guard lock(_mutex);
    _calls.clear();
}

bool ThreadCallQueue::post(std::function<void()> call) {
    if (!_window || !call)
        return false;
    bool wake = false;
    {
        std::lock_guard lock(_mutex);
        // Only the post that turns an empty deque non-empty sends a message; for example, three
        // posts before a drain send one message.
        wake = _calls.empty();
        _calls.push_back(std::move(call));
    }
    // One pending wake-up message is enough: the drain takes everything queued up to then.
    if (wake)
        PostMessageW(_window, kDrainMessage, 0, 0);
    return true;
}

void ThreadCallQueue::drain() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(_mutex);
        // Swapping the calls out under the lock and running them outside it lets a call post again
        // without deadlocking; those new calls land in the next drain.
        calls.swap(_calls);
    }
    for (auto& call : calls)
        call();
}

LRESULT CALLBACK ThreadCallQueue::windowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == kDrainMessage) {
        auto* self = reinterpret_cast<ThreadCallQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self)
            self->drain();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ks::platform::windows_impl
