#pragma once

// Taking a picture of the screen for text recognition. Qt-free like the rest of the seam.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ks::platform {

// A picture of a whole monitor in its physical pixels: row after row, no padding, each pixel
// 0xAARRGGBB (alpha always 0xFF).
struct ScreenImage {
    int width = 0;
    int height = 0;
    // The monitor's DPI factor: physical pixels per logical pixel.
    double scale = 1.0;
    std::vector<std::uint32_t> pixels;
    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Everything the primary monitor shows right now, windows of this process included;
    // nothing when the system gives no picture (no display, access refused). UI thread only.
    virtual std::optional<ScreenImage> capturePrimary() = 0;
};

// The current platform's screen capture.
std::unique_ptr<ScreenCapture> createScreenCapture();

} // namespace ks::platform
