#pragma once

#include "platform/platform.h"

#include <QRect>
#include <cmath>

class QScreen;
class QWindow;

namespace ks::platform::linux_impl {

// Qt speaks device-independent pixels, the seam physical ones. On X11 Qt keeps one device
// pixel ratio per screen and the usual layouts put each screen's physical origin at its
// logical origin times that ratio, which is what these conversions assume.
inline int toPhysical(int v, double scale) {
    return static_cast<int>(std::lround(v * scale));
}
inline int toLogical(int v, double scale) {
    return static_cast<int>(std::lround(v / scale));
}
inline Rect toPhysical(const QRect& r, double scale) {
    const int left = toPhysical(r.x(), scale);
    const int top = toPhysical(r.y(), scale);
    return Rect{left, top, left + toPhysical(r.width(), scale),
                top + toPhysical(r.height(), scale)};
}
inline QRect toLogical(const Rect& r, double scale) {
    return QRect(toLogical(r.left, scale), toLogical(r.top, scale), toLogical(r.width(), scale),
                 toLogical(r.height(), scale));
}

// The window of this process with that native id; null when there is none. Windows whose
// native counterpart does not exist yet are never created by the lookup.
QWindow* findWindow(WindowHandle handle);

} // namespace ks::platform::linux_impl
