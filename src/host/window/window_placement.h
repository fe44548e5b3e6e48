#pragma once

#include "platform/platform.h"

#include <optional>

namespace ks {

// Where the card goes: sizes, the centring rule and fitting to a monitor, shared by every
// placement (channel methods, hotkeys, activation).
class WindowPlacement {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    // round(720 s) x round(530 s), or the current size when one was set explicitly and the
    // window is larger than 49 pixels both ways.
    static Size cardSize(double scale, bool sizeSet, std::optional<platform::Rect> current);
    // Centred horizontally in the work area; a quarter of the free height down for cards
    // lower than 200 pixels, else centred. (0, 0) without a monitor.
    static platform::Point cardPosition(std::optional<platform::Monitor> monitor, Size size);
    // The rectangle the window must shrink to (keeping its aspect ratio, centred in the work
    // area) when it is larger than the work area; nothing when it fits.
    static std::optional<platform::Rect> fitted(const platform::Rect& window,
                                                const platform::Rect& work);
    // Applies fitted() to a window on its nearest monitor; logs the change.
    static void fitToMonitor(platform::NativeWindowOps& ops, const platform::Screens& screens,
                             platform::WindowHandle w);
};

} // namespace ks
