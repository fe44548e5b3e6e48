#pragma once

#include "platform/screen_capture.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace ks {

// Between the selection overlay and the frozen screenshot it shows. The overlay is drawn in
// logical pixels over the whole screen; the picture has the screen's physical pixels (1.5 of
// them per logical pixel on a 150 % screen), so a rectangle dragged on the overlay has to be
// scaled before it is cut out.
class ScreenRegion {
public:
    // Smaller selections (in physical pixels, either side) are treated as a click, not a region.
    static constexpr int kMinSide = 4;

    // The picture's pixels under `dragged` (overlay coordinates, any corner order, may reach
    // past the edges) on an overlay of `overlaySize` showing a picture of `imageSize`. Edges
    // are widened to whole pixels so no partly covered pixel is lost, and the result is kept
    // inside the picture. Empty when the selection is too small or the sizes are unusable.
    static QRect toImagePixels(const QRectF& dragged, const QSizeF& overlaySize,
                               const QSize& imageSize);

    // The screen picture as a QImage (RGB32); null for an empty picture.
    static QImage toImage(const platform::ScreenImage& shot);
};

} // namespace ks
