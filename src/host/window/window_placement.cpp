/*
 * Computes the card window's size and position, and shrinks windows that are too large for their
 * monitor. cardSize and cardPosition are pure, and the size's height decides the vertical rule in
 * cardPosition. fitted is the pure geometry behind fitToMonitor. fitToMonitor reads the frame
 * through NativeWindowOps, finds the nearest monitor through Screens, and writes back only when
 * fitted returns a rectangle.
 */
#include "host/window/window_placement.h"

#include "host/debug_log.h"

#include <algorithm>
#include <cmath>

namespace ks {

WindowPlacement::Size WindowPlacement::cardSize(double scale, bool sizeSet,
                                                std::optional<platform::Rect> current) {
    // A stored size wins only when both sides exceed 49. Without one, scale 1.5 gives round(1080)
    // x round(795).
    if (sizeSet && current && current->width() > 49 && current->height() > 49)
        return {current->width(), current->height()};
    return {static_cast<int>(std::lround(720 * scale)), static_cast<int>(std::lround(530 * scale))};
}

platform::Point WindowPlacement::cardPosition(std::optional<platform::Monitor> monitor, Size size) {
    if (!monitor)
        return {0, 0};
    const platform::Rect& work = monitor->work;
    // With a 300-high work area, a 150-high card sits (300-150)/4 = 37 down (integer division),
    // and a 250-high card sits (300-250)/2 = 25 down.
    const int divisor = size.height < 200 ? 4 : 2;
    return {work.left + (work.width() - size.width) / 2,
            work.top + (work.height() - size.height) / divisor};
}

std::optional<platform::Rect> WindowPlacement::fitted(const platform::Rect& window,
                                                      const platform::Rect& work) {
    const int w = window.width();
    const int h = window.height();
    const int W = work.width();
    const int H = work.height();
    // Empty or inverted rectangles give nothing, which also keeps w and h away from zero in the
    // divisions below.
    if (w < 1 || h < 1 || W < 1 || H < 1)
        return std::nullopt;
    if (w <= W && h <= H)
        return std::nullopt;
    // f is the smaller ratio of the overflowing sides, so both sides fit and the aspect ratio is
    // kept. A 2000x1000 window in a 1600x1200 area gets f = 0.8, that is 1600x800, placed 200
    // pixels below the top.
    double f = 1.0;
    if (w > W)
        f = std::min(f, static_cast<double>(W) / w);
    if (h > H)
        f = std::min(f, static_cast<double>(H) / h);
    // Truncation, not rounding, keeps each new side within the work area.
    const int nw = static_cast<int>(w * f);
    const int nh = static_cast<int>(h * f);
    const int x = work.left + (W - nw) / 2;
    const int y = work.top + (H - nh) / 2;
    return platform::Rect{x, y, x + nw, y + nh};
}

void WindowPlacement::fitToMonitor(platform::NativeWindowOps& ops, const platform::Screens& screens,
                                   platform::WindowHandle w) {
    const std::optional<platform::Rect> rect = ops.frameRect(w);
    if (!rect)
        return;
    const std::optional<platform::Monitor> monitor = screens.nearestTo(*rect);
    if (!monitor)
        return;
    const std::optional<platform::Rect> target = fitted(*rect, monitor->work);
    if (!target)
        return;
    // Runs only when the window did not fit. It resizes first, then makes the window top-most and
    // shows it without activating it.
    ops.setGeometry(w, *target);
    ops.setTopMost(w, true);
    ops.show(w, false);
    DebugLog::format("[KS] clamp window: %dx%d -> %dx%d at (%d,%d)", rect->width(), rect->height(),
                     target->width(), target->height(), target->left, target->top);
}

} // namespace ks
