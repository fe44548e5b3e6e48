/*
 * Captures the primary monitor through GDI and hands out the capturer from createScreenCapture.
 * capturePrimary finds the monitor at the origin, copies its rectangle of the screen into a
 * compatible memory bitmap, reads that back as top-down 32-bit rows, makes every pixel opaque and
 * records the monitor's scale. Each GDI object it obtains is released on every path, and any
 * failure gives nullopt.
 */
#include "platform/screen_capture.h"

#include <windows.h>
// The header below builds on the declarations of <windows.h>.
#include <shellscalingapi.h>

namespace ks::platform {

namespace {

// The primary monitor through GDI: a copy of the screen's device context read out as 32-bit
// rows from the top. Physical pixels in a per-monitor DPI aware process (the host sets that).
class GdiScreenCapture final : public ScreenCapture {
public:
    std::optional<ScreenImage> capturePrimary() override {
        // The primary monitor has its top-left corner at (0, 0) in screen coordinates;
        // MONITOR_DEFAULTTOPRIMARY covers the case where no monitor contains that point.
        const POINT origin{0, 0};
        const HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!monitor || !GetMonitorInfoW(monitor, &info))
            return std::nullopt;
        const RECT r = info.rcMonitor;
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        if (width <= 0 || height <= 0)
            return std::nullopt;
        HDC screen = GetDC(nullptr);
        if (!screen)
            return std::nullopt;
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
        std::optional<ScreenImage> out;
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            // The source offset picks this monitor's part of the virtual screen; CAPTUREBLT also
            // copies layered windows.
            if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT)) {
                BITMAPINFO bmi{};
                bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
                bmi.bmiHeader.biWidth = width;
                bmi.bmiHeader.biHeight = -height; // rows from the top
                bmi.bmiHeader.biPlanes = 1;
                bmi.bmiHeader.biBitCount = 32;
                bmi.bmiHeader.biCompression = BI_RGB;
                ScreenImage image;
                image.width = width;
                image.height = height;
                image.pixels.resize(std::size_t(width) * std::size_t(height));
                // The bitmap is deselected before GetDIBits reads it, since the bitmap must not be
                // selected into a device context then.
                SelectObject(memory, old);
                // Only a full read of every row counts; a partial read leaves out empty.
                if (GetDIBits(memory, bitmap, 0, UINT(height), image.pixels.data(), &bmi,
                              DIB_RGB_COLORS) == height) {
                    // With BI_RGB at 32 bits the top byte carries no alpha, so each pixel is set
                    // fully opaque.
                    for (std::uint32_t& p : image.pixels)
                        p |= 0xFF000000u;
                    UINT dpiX = 0;
                    UINT dpiY = 0;
                    if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) &&
                        dpiX > 0)
                        image.scale = dpiX / 96.0;
                    out = std::move(image);
                }
            } else {
                SelectObject(memory, old);
            }
            DeleteObject(bitmap);
        }
        if (memory)
            DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return out;
    }
};

} // namespace

std::unique_ptr<ScreenCapture> createScreenCapture() {
    return std::make_unique<GdiScreenCapture>();
}

} // namespace ks::platform
