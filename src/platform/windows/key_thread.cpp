/*
 * Runs a dedicated thread whose message-only window receives WM_HOTKEY and which carries the
 * low-level keyboard hook. Both kinds of event are forwarded to the creating thread through
 * _calls. The constructor blocks until the thread has created its window or failed to. Other
 * threads hand work to it with runOnKeyThread, which sends kRunMessage and waits. Closing the
 * window ends the message loop, and the hook is removed before the thread exits.
 */
#include "platform/windows/key_thread.h"

#include "platform/windows/unique_handle.h"

namespace ks::platform::windows_impl {

namespace {

// A private message in the WM_APP range; its lParam points at the std::function to run.
constexpr UINT kRunMessage = WM_APP + 3;
constexpr const wchar_t* kWindowClass = L"KestrovaKeyThread";

// The low-level hook procedure has no context argument; the hook lives on the key thread, so
// the thread's own pointer finds its owner.
thread_local KeyThread* tKeyThread = nullptr;

// The high bit of GetAsyncKeyState means the key is down at this moment.
bool held(int vk) {
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

} // namespace

KeyEvent translateKey(DWORD vk, WPARAM message, DWORD flags, bool ctrlHeld, bool superHeld) {
    KeyEvent event;
    switch (vk) {
    case VK_SPACE:
        event.key = ObservedKey::Space;
        break;
    case VK_ESCAPE:
        event.key = ObservedKey::Escape;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        event.key = ObservedKey::Control;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        event.key = ObservedKey::Alt;
        break;
    case VK_LWIN:
    case VK_RWIN:
        event.key = ObservedKey::Super;
        break;
    default:
        event.key = ObservedKey::Other;
    }
    event.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // A modifier's own event does not count it as held.
    event.ctrl = ctrlHeld && event.key != ObservedKey::Control;
    // Alt comes from the hook's own flag. The Alt key-down event itself reports alt as false,
    // while Space pressed with Alt held reports alt as true.
    event.alt = (flags & LLKHF_ALTDOWN) != 0 && event.key != ObservedKey::Alt;
    event.super = superHeld && event.key != ObservedKey::Super;
    return event;
}

// If the event cannot be created, no thread starts and _window stays null, so every later
// runOnKeyThread call does nothing.
KeyThread::KeyThread() {
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready)
        return;
    _thread = std::thread([this, event = ready.get()] { run(event); });
    // run signals the event whether or not the window was created, so _window is final before the
    // constructor returns.
    WaitForSingleObject(ready.get(), INFINITE);
}

KeyThread::~KeyThread() {
    if (_thread.joinable()) {
        // WM_CLOSE destroys the window, WM_DESTROY posts the quit message, and the loop in run
        // ends. When there is no window, run has already returned and join completes at once.
        if (_window)
            PostMessageW(_window, WM_CLOSE, 0, 0);
        _thread.join();
    }
}

void KeyThread::run(HANDLE ready) {
    // Set before any hook can be installed on this thread, because hookProc finds its owner only
    // through this pointer.
    tKeyThread = this;
    const wchar_t* cls = messageWindowClass(kWindowClass, &KeyThread::windowProc);
    _window = cls ? CreateWindowExW(0, cls, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr)
                  : nullptr;
    if (_window)
        SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(ready);
    if (!_window)
        return;
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The hook belongs to this thread, so it is removed here, before the thread ends.
    removeHook();
    tKeyThread = nullptr;
}

void KeyThread::runOnKeyThread(const std::function<void()>& call) {
    if (!_window)
        return;
    if (GetCurrentThreadId() == GetWindowThreadProcessId(_window, nullptr))
        return call();
    // From another thread, SendMessageW blocks until windowProc has run the call, so the pointer
    // to the caller's function stays valid the whole time.
    SendMessageW(_window, kRunMessage, 0, reinterpret_cast<LPARAM>(&call));
}

bool KeyThread::installHook() {
    if (!_hook)
        _hook =
            SetWindowsHookExW(WH_KEYBOARD_LL, &KeyThread::hookProc, GetModuleHandleW(nullptr), 0);
    return _hook != nullptr;
}

void KeyThread::removeHook() {
    if (_hook)
        UnhookWindowsHookEx(_hook);
    _hook = nullptr;
}

LRESULT CALLBACK KeyThread::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    KeyThread* self = tKeyThread;
    if (code == HC_ACTION && self) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const KeyEvent event = translateKey(info->vkCode, wParam, info->flags, held(VK_CONTROL),
                                            held(VK_LWIN) || held(VK_RWIN));
        // The event is copied into the queued call. The handler is read only when the call runs on
        // the creating thread, so a handler cleared in the meantime is skipped.
        self->_calls.post([self, event] {
            if (self->keyHandler)
                self->keyHandler(event);
        });
    }
    // Observe only: every key goes on to the next hook and its application.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyThread::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<KeyThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kRunMessage:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case WM_HOTKEY:
        if (self) {
            const int id = static_cast<int>(wParam);
            self->_calls.post([self, id] {
                if (self->hotkeyHandler)
                    self->hotkeyHandler(id);
            });
        }
        return 0;
    case WM_CLOSE:
        // DestroyWindow leads to WM_DESTROY, whose quit message ends the loop in run.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace ks::platform::windows_impl
