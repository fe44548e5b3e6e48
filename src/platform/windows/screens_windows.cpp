/*
 * Lists each display with its bounds, work area, primary flag and scale, and reads the cursor
 * position. monitors() passes its own vector to EnumDisplayMonitors through the LPARAM, and
 * addMonitor, called once per monitor before that call returns, appends one entry for each.
 */
#include "platform/windows/screens_windows.h"

#include <windows.h>
// The header below builds on the declarations of <windows.h>.
#include <shellscalingapi.h>

namespace ks::platform::windows_impl {

namespace {

Rect toRect(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
            static_cast<int>(r.bottom)};
}

BOOL CALLBACK addMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    auto* out = reinterpret_cast<std::vector<Monitor>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(handle, &info))
        return TRUE; // gone in the meantime; the others still count
    Monitor monitor;
    monitor.bounds = toRect(info.rcMonitor);
    monitor.work = toRect(info.rcWork);
    monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    UINT dpiX = 0;
    UINT dpiY = 0;
    // 120 DPI gives 1.25; when the query fails, the Monitor's default scale stays.
    if (SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0)
        monitor.scale = dpiX / 96.0;
    out->push_back(monitor);
    return TRUE;
}

} // namespace

std::vector<Monitor> ScreensWindows::monitors() const {
    std::vector<Monitor> out;
    EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::optional<Point> ScreensWindows::cursorPos() const {
    POINT p{};
    // Nullopt when the position cannot be read, for example while no desktop is accessible.
    if (!GetCursorPos(&p))
        return std::nullopt;
    return Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

} // namespace ks::platform::windows_impl
