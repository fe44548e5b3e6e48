/*
 * Grabs the primary screen through Qt and returns it as packed 32-bit pixels with full alpha,
 * together with that screen's device pixel ratio. createScreenCapture hands out this Qt-backed
 * capturer. capturePrimary returns nothing when there is no GUI application or primary screen, or
 * when the grab fails.
 */
#include "platform/screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace ks::platform {

namespace {

// The X server's root window holds what every monitor shows; Qt reads it in physical pixels.
class QtScreenCapture final : public ScreenCapture {
public:
    std::optional<ScreenImage> capturePrimary() override {
        if (!qGuiApp)
            return std::nullopt;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        const QPixmap shot = screen->grabWindow(0);
        if (shot.isNull())
            return std::nullopt;
        // RGB32 stores each pixel as one 32-bit word, so a scan line can be read directly as an
        // array of uint32.
        const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
        ScreenImage out;
        out.width = image.width();
        out.height = image.height();
        out.scale = screen->devicePixelRatio();
        // One word per pixel, with rows packed back to back and no padding.
        out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
        for (int y = 0; y < out.height; ++y) {
            // Rows are read one at a time through constScanLine because a QImage scan line may be
            // padded past width pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            std::uint32_t* target = out.pixels.data() + std::size_t(y) * std::size_t(out.width);
            // Alpha is forced to full in every pixel, whatever the converted image left in the top
            // byte.
            for (int x = 0; x < out.width; ++x)
                target[x] = row[x] | 0xFF000000u;
        }
        return out;
    }
};

} // namespace

std::unique_ptr<ScreenCapture> createScreenCapture() {
    return std::make_unique<QtScreenCapture>();
}

} // namespace ks::platform
