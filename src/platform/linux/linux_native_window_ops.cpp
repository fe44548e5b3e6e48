#include "platform/linux/qt_geometry.h"
#include "platform/linux/x11_connection.h"

#include <QColor>
#include <QRegion>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace ks::platform {

namespace linux_impl {

namespace {

// What the input shape of one window should be; kept so it can be sent again whenever the
// window system or Qt may have reset it.
struct InputState {
    std::optional<Rect> region;
    bool clickThrough = false;
};

class QtNativeWindowOps final : public NativeWindowOps {
public:
    bool exists(WindowHandle w) const override { return findWindow(w) != nullptr; }

    std::optional<Rect> frameRect(WindowHandle w) const override {
        QWindow* win = findWindow(w);
        if (!win)
            return std::nullopt;
        return toPhysical(win->frameGeometry(), win->devicePixelRatio());
    }

    double scale(WindowHandle w) const override {
        QWindow* win = findWindow(w);
        return win ? win->devicePixelRatio() : 1.0;
    }

    bool isMinimized(WindowHandle w) const override {
        QWindow* win = findWindow(w);
        return win && (win->windowStates() & Qt::WindowMinimized);
    }

    bool isVisible(WindowHandle w) const override {
        QWindow* win = findWindow(w);
        return win && win->isVisible();
    }

    bool setGeometry(WindowHandle w, const Rect& r) override {
        QWindow* win = findWindow(w);
        if (!win)
            return false;
        win->setGeometry(toLogical(r, win->devicePixelRatio()));
        return true;
    }

    bool move(WindowHandle w, Point p) override {
        QWindow* win = findWindow(w);
        if (!win)
            return false;
        const double s = win->devicePixelRatio();
        win->setPosition(toLogical(p.x, s), toLogical(p.y, s));
        return true;
    }

    bool resize(WindowHandle w, int width, int height) override {
        QWindow* win = findWindow(w);
        if (!win)
            return false;
        const double s = win->devicePixelRatio();
        win->resize(toLogical(width, s), toLogical(height, s));
        return true;
    }

    void show(WindowHandle w, bool activate) override {
        QWindow* win = findWindow(w);
        if (!win)
            return;
        // Read by the xcb plugin: map with a zero user time so the window manager leaves the
        // focus where it is.
        win->setProperty("_q_showWithoutActivating", !activate);
        if (win->windowStates() & Qt::WindowMinimized)
            win->showNormal();
        else
            win->show();
        if (activate)
            win->requestActivate();
    }

    void hide(WindowHandle w) override {
        if (QWindow* win = findWindow(w))
            win->hide();
    }

    void restore(WindowHandle w) override {
        QWindow* win = findWindow(w);
        if (win && (win->windowStates() & Qt::WindowMinimized))
            win->setWindowStates(win->windowStates() & ~Qt::WindowMinimized);
    }

    void setTopMost(WindowHandle w, bool onTop) override {
        QWindow* win = findWindow(w);
        if (!win)
            return;
        // On a mapped xcb window this only updates _NET_WM_STATE_ABOVE; nothing is re-created.
        win->setFlag(Qt::WindowStaysOnTopHint, onTop);
        if (onTop)
            win->raise();
    }

    void raise(WindowHandle w) override {
        if (QWindow* win = findWindow(w))
            win->raise();
    }

    void setInputRegion(WindowHandle w, std::optional<Rect> region) override {
        if (region && region->isEmpty())
            region.reset();
        _input[w].region = region;
        _applyInput(w);
    }

    void setClickThrough(WindowHandle w, bool on) override {
        _input[w].clickThrough = on;
        _applyInput(w);
    }

    void refreshInputRegion(WindowHandle w) override {
        if (_input.count(w))
            _applyInput(w);
    }

    void clearWindowShape(WindowHandle w) override {
        if (QWindow* win = findWindow(w))
            win->setMask(QRegion());
    }

    void enablePerPixelTransparency(WindowHandle w) override {
        QWindow* win = findWindow(w);
        // Qt Quick windows clear to their colour; a transparent one lets the alpha channel of
        // the surface (requested before creation) reach the compositor.
        if (win && win->inherits("QQuickWindow"))
            win->setProperty("color", QColor(Qt::transparent));
    }

    // Each level is reported only when the window then really has the input focus (or the
    // window manager names it active): a request that was merely sent is no success.
    int forceForeground(WindowHandle w) override {
        QWindow* win = findWindow(w);
        if (!win)
            return 0;
        win->raise();
        win->requestActivate();
        xcb_connection_t* c = x11Connection();
        if (!c)
            return 1; // no X server (offscreen): nothing could say otherwise
        const auto xw = static_cast<xcb_window_t>(w);
        const std::uint32_t root = x11RootWindow();
        // Qt queues its request until the next event-loop turn; it must go out before we look.
        xcb_flush(c);
        if (_becomesActive(c, root, xw, kLevelOneWaitMs))
            return 1;
        if (_hasWindowManager(c, root)) {
            // Source 2 (pager) is what window managers obey even from a background program;
            // the ordinary request above may be refused by focus-stealing prevention.
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = xw;
            ev.type = x11Atom("_NET_ACTIVE_WINDOW");
            ev.data.data32[0] = 2;
            ev.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&ev));
            xcb_flush(c);
            if (_becomesActive(c, root, xw, kLevelTwoWaitMs))
                return 2;
        }
        // The input focus set directly; the server refuses it for a window that is not viewable.
        const xcb_void_cookie_t cookie =
            xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, xw, XCB_CURRENT_TIME);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            return 0;
        }
        return _becomesActive(c, root, xw, 0) ? 3 : 0;
    }

    void focus(WindowHandle w) override {
        if (QWindow* win = findWindow(w))
            win->requestActivate();
    }

    void setSkipTaskbar(WindowHandle w, bool skip) override {
        QWindow* win = findWindow(w);
        xcb_connection_t* c = x11Connection();
        if (!win || !c)
            return;
        const auto xw = static_cast<xcb_window_t>(w);
        const std::uint32_t state = x11Atom("_NET_WM_STATE");
        const std::uint32_t atoms[] = {x11Atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                       x11Atom("_NET_WM_STATE_SKIP_PAGER")};
        if (!state || !atoms[0] || !atoms[1])
            return;
        if (!win->isVisible()) {
            // Before mapping the window owns its state list; Qt keeps atoms it does not manage
            // when it adds its own on show.
            if (skip)
                xcb_change_property(c, XCB_PROP_MODE_APPEND, xw, state, XCB_ATOM_ATOM, 32, 2,
                                    atoms);
            xcb_flush(c);
            return;
        }
        // A mapped window asks the window manager (EWMH _NET_WM_STATE client message).
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xw;
        ev.type = state;
        ev.data.data32[0] = skip ? 1 : 0; // add : remove
        ev.data.data32[1] = atoms[0];
        ev.data.data32[2] = atoms[1];
        ev.data.data32[3] = 1; // a normal application
        xcb_send_event(c, 0, x11RootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
    }

private:
    // How long a level may take to show its effect. The window manager acts on its own
    // schedule; these are short because the UI thread waits.
    static constexpr int kLevelOneWaitMs = 20;
    static constexpr int kLevelTwoWaitMs = 50;

    static bool _isActive(xcb_connection_t* c, std::uint32_t root, xcb_window_t w) {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const bool focused = focus && focus->focus == w;
        std::free(focus);
        if (focused)
            return true;
        const std::uint32_t active = x11Atom("_NET_ACTIVE_WINDOW");
        if (!active || !root)
            return false;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool named = reply && xcb_get_property_value_length(reply) >= 4 &&
                           *static_cast<const xcb_window_t*>(xcb_get_property_value(reply)) == w;
        std::free(reply);
        return named;
    }

    // Whether the window is (or within `waitMs` becomes) the active one.
    static bool _becomesActive(xcb_connection_t* c, std::uint32_t root, xcb_window_t w,
                               int waitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (true) {
            if (_isActive(c, root, w))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static bool _hasWindowManager(xcb_connection_t* c, std::uint32_t root) {
        const std::uint32_t check = x11Atom("_NET_SUPPORTING_WM_CHECK");
        if (!check || !root)
            return false;
        auto cookie = xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        const bool has = reply && xcb_get_property_value_length(reply) >= 4;
        std::free(reply);
        return has;
    }

    void _applyInput(WindowHandle w) {
        const InputState& state = _input[w];
        xcb_connection_t* c = x11Connection();
        if (!c || !findWindow(w))
            return;
        const auto window = static_cast<xcb_window_t>(w);
        if (state.clickThrough) {
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
        } else if (state.region) {
            const Rect& r = *state.region;
            // X11 coordinates are 16-bit; a larger rectangle covers the whole window anyway.
            const int left = std::clamp(r.left, -32768, 32767);
            const int top = std::clamp(r.top, -32768, 32767);
            const xcb_rectangle_t rect{static_cast<int16_t>(left), static_cast<int16_t>(top),
                                       static_cast<uint16_t>(std::clamp(r.right - left, 0, 65535)),
                                       static_cast<uint16_t>(std::clamp(r.bottom - top, 0, 65535))};
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 1, &rect);
        } else {
            // No mask: the input shape falls back to the whole window.
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
        }
        xcb_flush(c);
    }

    std::map<WindowHandle, InputState> _input;
};

} // namespace
} // namespace linux_impl

std::unique_ptr<NativeWindowOps> createNativeWindowOps() {
    return std::make_unique<linux_impl::QtNativeWindowOps>();
}

} // namespace ks::platform
