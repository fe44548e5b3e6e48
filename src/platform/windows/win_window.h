#pragma once

// The two window lookups both the foreground reader and the window operations need.

#include "platform/platform.h"

#include <optional>
#include <windows.h>

namespace ks::platform::windows_impl {

// The window behind a handle, or null when the handle is empty or the window is gone.
inline HWND toHwnd(WindowHandle w) {
    HWND window = reinterpret_cast<HWND>(w);
    return w != 0 && IsWindow(window) ? window : nullptr;
}

// The window's outer rectangle in physical pixels.
inline std::optional<Rect> windowRect(WindowHandle w) {
    HWND window = toHwnd(w);
    RECT r{};
    if (!window || !GetWindowRect(window, &r))
        return std::nullopt;
    return Rect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                static_cast<int>(r.bottom)};
}

} // namespace ks::platform::windows_impl
