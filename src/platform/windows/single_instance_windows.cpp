/*
 * Decides whether this process is the first instance under a name, and lets later ones ask the
 * first to come forward. claim creates a named mutex, in the global namespace when allowed and
 * otherwise in the session's. The creator keeps the mutex and a message-only window whose user
 * data points back at the object. A later process finds that window by class and title, allows it
 * to take the foreground and posts kRaiseMessage, which windowProc turns into the _raise callback.
 * The destructor clears the back pointer before destroying the window.
 */
#include "platform/windows/single_instance_windows.h"

#include "platform/windows/thread_call_queue.h"
#include "platform/windows/win_text.h"

namespace ks::platform::windows_impl {

namespace {

// A private message above WM_APP; only windowProc acts on it.
constexpr UINT kRaiseMessage = WM_APP + 7;
constexpr const wchar_t* kWindowClass = L"KestrovaSingleInstance";

// The name "app" gives the title "appSingleInstance", which a second process uses to find the
// first one's window.
std::wstring windowTitle(const std::string& name) {
    return widen(name) + L"SingleInstance";
}

} // namespace

bool SingleInstanceWindows::validName(const std::string& name) {
    // At most 64 ASCII letters, digits, underscores and hyphens, so no backslash or other
    // separator reaches the kernel object name.
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

SingleInstanceWindows::~SingleInstanceWindows() {
    if (_window) {
        SetWindowLongPtrW(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
}

SingleInstance::Claim SingleInstanceWindows::claim(const std::string& name) {
    // A name we cannot turn into a kernel object name safely is a programming error; treat it
    // as "another instance runs" so that a second copy never starts by mistake.
    if (!validName(name) || _mutex)
        return Claim::AlreadyRunning;

    const std::wstring base = widen(name) + L"SingleInstanceMutex";
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
        UniqueHandle mutex(CreateMutexW(nullptr, FALSE, (space + base).c_str()));
        // Read at once: CreateMutexW returns a handle even when the mutex already exists and
        // reports that case only through the last error.
        const DWORD error = GetLastError();
        if (!mutex)
            continue; // the global namespace may be refused (no privilege); try the session's
        _mutexName = narrow(space + base);
        // The mutex exists already: its handle is dropped when this pass ends, and Local is not
        // tried, so the other instance counts as running.
        if (error == ERROR_ALREADY_EXISTS)
            break;
        _mutex = std::move(mutex);
        // If the window cannot be made, claim still returns First; only the raise request is lost.
        const wchar_t* cls = messageWindowClass(kWindowClass, &SingleInstanceWindows::windowProc);
        _window = cls ? CreateWindowExW(0, cls, windowTitle(name).c_str(), 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr)
                      : nullptr;
        if (_window)
            SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return Claim::First;
    }

    // Message-only windows are searched by both class and title, so only the window made for this
    // name matches.
    HWND first = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, windowTitle(name).c_str());
    if (first) {
        DWORD pid = 0;
        GetWindowThreadProcessId(first, &pid);
        // Lets the first process bring itself to the foreground, which it could otherwise be
        // refused.
        AllowSetForegroundWindow(pid);
        PostMessageW(first, kRaiseMessage, 0, 0);
    }
    return Claim::AlreadyRunning;
}

LRESULT CALLBACK SingleInstanceWindows::windowProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    if (message == kRaiseMessage) {
        auto* self =
            reinterpret_cast<SingleInstanceWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // User data is zero after the destructor has run, and _raise may be unset; in either case
        // the message is simply consumed.
        if (self && self->_raise)
            self->_raise();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ks::platform::windows_impl
