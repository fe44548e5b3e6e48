#pragma once

#include "platform/platform.h"

namespace ks::platform::windows_impl {

// EnumDisplayMonitors and GetMonitorInfoW; the DPI of each monitor from GetDpiForMonitor,
// which reports the real factor only when the process is per-monitor DPI aware (the host
// makes itself so at start).
class ScreensWindows final : public Screens {
public:
    std::vector<Monitor> monitors() const override;
    std::optional<Point> cursorPos() const override;
};

} // namespace ks::platform::windows_impl
