/*
 * Answers questions about the foreground window, or any window given by handle, through Win32
 * calls, turning handles into HWNDs with toHwnd and titles into UTF-8 with narrow. Each query
 * returns zero, empty or false when the handle maps to no window.
 */
#include "platform/windows/foreground_info_windows.h"

#include "platform/windows/win_text.h"
#include "platform/windows/win_window.h"

#include <windows.h>

namespace ks::platform::windows_impl {

WindowHandle ForegroundInfoWindows::foreground() const {
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

WindowHandle ForegroundInfoWindows::root(WindowHandle w) const {
    HWND window = toHwnd(w);
    // GA_ROOT walks up the parent chain to the top-level window.
    return window ? reinterpret_cast<WindowHandle>(GetAncestor(window, GA_ROOT)) : 0;
}

std::int64_t ForegroundInfoWindows::processId(WindowHandle w) const {
    HWND window = toHwnd(w);
    DWORD pid = 0;
    if (window)
        GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::string ForegroundInfoWindows::title(WindowHandle w) const {
    HWND window = toHwnd(w);
    if (!window)
        return {};
    wchar_t buffer[257] = {};
    // GetWindowTextW writes at most 256 characters plus the terminator into the 257-unit buffer
    // and returns how many it copied. It returns zero for an empty title or on failure.
    const int n = GetWindowTextW(window, buffer, 257);
    return n > 0 ? narrow(std::wstring_view(buffer, static_cast<std::size_t>(n))) : std::string();
}

std::optional<Rect> ForegroundInfoWindows::rect(WindowHandle w) const {
    return windowRect(w);
}

bool ForegroundInfoWindows::coversMonitor(WindowHandle w) const {
    HWND window = toHwnd(w);
    const auto r = rect(w);
    if (!window || !r)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // MONITOR_DEFAULTTONEAREST always yields a monitor, even for a window outside every screen.
    // The window counts as covering it when its rectangle contains the monitor's, so a window
    // larger than the monitor counts too.
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        return false;
    const RECT& m = info.rcMonitor;
    return r->left <= m.left && r->top <= m.top && r->right >= m.right && r->bottom >= m.bottom;
}

} // namespace ks::platform::windows_impl
