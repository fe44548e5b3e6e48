#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ks::platform {

namespace {

long long overlapArea(const Rect& a, const Rect& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// Squared distance from a point to a rectangle (0 inside, right and bottom edges exclusive).
long long distance2(const Rect& r, Point p) {
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

} // namespace

std::optional<Monitor> Screens::nearestTo(Point p) const {
    const std::vector<Monitor> all = monitors();
    std::optional<Monitor> best;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const Monitor& m : all) {
        const long long d = distance2(m.bounds, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = m;
        }
    }
    return best;
}

std::optional<Monitor> Screens::nearestTo(const Rect& r) const {
    const std::vector<Monitor> all = monitors();
    std::optional<Monitor> best;
    long long bestArea = 0;
    for (const Monitor& m : all) {
        const long long area = overlapArea(m.bounds, r);
        if (area > bestArea) {
            bestArea = area;
            best = m;
        }
    }
    if (best)
        return best;
    return nearestTo(Point{r.left + r.width() / 2, r.top + r.height() / 2});
}

std::optional<Monitor> Screens::underCursor() const {
    if (const std::optional<Point> p = cursorPos())
        return nearestTo(*p);
    const std::vector<Monitor> all = monitors();
    for (const Monitor& m : all) {
        if (m.primary)
            return m;
    }
    if (!all.empty())
        return all.front();
    return std::nullopt;
}

} // namespace ks::platform
