/*
 * Reports monitors and the cursor position in physical pixels from Qt's screen list, and maps a
 * native window id back to its QWindow. Each screen's logical geometry and available area go
 * through toPhysical with that screen's device pixel ratio. The cursor is scaled by the ratio of
 * the screen under it. Both queries return empty when no QGuiApplication exists, so calling them
 * before the application is built is harmless.
 */
#include "platform/linux/qt_geometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace ks::platform {

namespace linux_impl {

// A linear search over every Qt window; a zero handle or a missing application gives nullptr
// without searching.
QWindow* findWindow(WindowHandle handle) {
    if (handle == 0 || !qGuiApp)
        return nullptr;
    const auto windows = QGuiApplication::allWindows();
    for (QWindow* w : windows) {
        // Only windows that already have a platform window are compared, because winId() would
        // create a native window for one that has none.
        if (w->handle() && static_cast<WindowHandle>(w->winId()) == handle)
            return w;
    }
    return nullptr;
}

namespace {

class QtScreens final : public Screens {
public:
    std::vector<Monitor> monitors() const override {
        std::vector<Monitor> out;
        if (!qGuiApp)
            return out;
        const QScreen* primary = QGuiApplication::primaryScreen();
        const auto screens = QGuiApplication::screens();
        for (const QScreen* s : screens) {
            const double scale = s->devicePixelRatio();
            out.push_back(Monitor{toPhysical(s->geometry(), scale),
                                  toPhysical(s->availableGeometry(), scale), scale, s == primary});
        }
        return out;
    }

    std::optional<Point> cursorPos() const override {
        if (!qGuiApp)
            return std::nullopt;
        const QPoint p = QCursor::pos();
        const QScreen* s = QGuiApplication::screenAt(p);
        // A cursor that no screen reports, such as one in a gap between monitors, falls back to a
        // ratio of 1.0.
        const double scale = s ? s->devicePixelRatio() : 1.0;
        return Point{toPhysical(p.x(), scale), toPhysical(p.y(), scale)};
    }
};

} // namespace
} // namespace linux_impl

std::unique_ptr<Screens> createScreens() {
    return std::make_unique<linux_impl::QtScreens>();
}

} // namespace ks::platform
