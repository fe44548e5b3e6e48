#include "screen_region.h"

#include <cmath>
#include <cstring>

namespace ks {

QRect ScreenRegion::toImagePixels(const QRectF& dragged, const QSizeF& overlaySize,
                                  const QSize& imageSize) {
    if (overlaySize.width() <= 0 || overlaySize.height() <= 0 || imageSize.isEmpty())
        return {};
    const QRectF r = dragged.normalized();
    // Per axis: an overlay stretched over the screen may not keep the exact aspect ratio once
    // the window system has rounded its size.
    const double sx = imageSize.width() / overlaySize.width();
    const double sy = imageSize.height() / overlaySize.height();
    // A tiny tolerance keeps 100.0000001 from widening a whole pixel.
    constexpr double kEps = 1e-6;
    int left = int(std::floor(r.left() * sx + kEps));
    int top = int(std::floor(r.top() * sy + kEps));
    int right = int(std::ceil(r.right() * sx - kEps));
    int bottom = int(std::ceil(r.bottom() * sy - kEps));
    left = std::clamp(left, 0, imageSize.width());
    top = std::clamp(top, 0, imageSize.height());
    right = std::clamp(right, 0, imageSize.width());
    bottom = std::clamp(bottom, 0, imageSize.height());
    if (right - left < kMinSide || bottom - top < kMinSide)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

QImage ScreenRegion::toImage(const platform::ScreenImage& shot) {
    if (shot.isEmpty() || shot.pixels.size() < std::size_t(shot.width) * std::size_t(shot.height))
        return {};
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < shot.height; ++y)
        std::memcpy(image.scanLine(y), shot.pixels.data() + std::size_t(y) * shot.width,
                    std::size_t(shot.width) * sizeof(std::uint32_t));
    return image;
}

} // namespace ks
