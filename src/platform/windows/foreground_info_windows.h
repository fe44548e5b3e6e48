#pragma once

#include "platform/platform.h"

namespace ks::platform::windows_impl {

// GetForegroundWindow and friends; works on any process's windows.
class ForegroundInfoWindows final : public ForegroundInfo {
public:
    WindowHandle foreground() const override;
    WindowHandle root(WindowHandle w) const override;
    std::int64_t processId(WindowHandle w) const override;
    // At most 256 UTF-16 units of the title, as UTF-8.
    std::string title(WindowHandle w) const override;
    std::optional<Rect> rect(WindowHandle w) const override;

    // Whether the window covers the whole monitor it is on (a full-screen game or video).
    bool coversMonitor(WindowHandle w) const;
};

} // namespace ks::platform::windows_impl
