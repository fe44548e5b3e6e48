/*
 * Answers questions about other applications' windows on an X11 display through xcb. It finds the
 * foreground window, climbs from any window to its managed client window, and reads a window's
 * process id, title and screen rectangle. Every query uses the shared connection and root window
 * from x11Connection and x11RootWindow, and answers 0, empty or nullopt when there is no
 * connection, no window or no reply.
 */
#include "platform/linux/x11_connection.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace ks::platform {

namespace linux_impl {

namespace {

// Reads a property as raw bytes; empty when absent.
std::string readProperty(xcb_connection_t* c, xcb_window_t w, std::uint32_t atom,
                         std::uint32_t type, std::uint32_t maxLongs = 1024) {
    // A zero atom means the name could not be interned; no request is sent.
    if (!atom)
        return {};
    // Length counts 32-bit units, so the default reads at most 4096 bytes from offset 0, without
    // deleting.
    auto cookie = xcb_get_property(c, 0, w, atom, type, 0, maxLongs);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return {};
    // A missing property gives a reply of length zero, so the result is empty.
    std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

std::uint32_t readCardinal(xcb_connection_t* c, xcb_window_t w, const char* name,
                           std::uint32_t type) {
    const std::string raw = readProperty(c, w, x11Atom(name), type, 1);
    // Fewer than four bytes, including a missing property, reads as 0, which callers treat as
    // "none".
    if (raw.size() < 4)
        return 0;
    std::uint32_t v = 0;
    // memcpy avoids assuming the reply bytes are aligned for a 32-bit read.
    std::memcpy(&v, raw.data(), 4);
    return v;
}

class XcbForegroundInfo final : public ForegroundInfo {
public:
    WindowHandle foreground() const override {
        xcb_connection_t* c = x11Connection();
        if (!c)
            return 0;
        // The window manager's active window is returned as given, without climbing through
        // root().
        if (const std::uint32_t active =
                readCardinal(c, x11RootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW))
            return active;
        // Without a window manager the focus window is the answer.
        auto cookie = xcb_get_input_focus(c);
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, cookie, nullptr);
        if (!reply)
            return 0;
        const xcb_window_t focus = reply->focus;
        std::free(reply);
        // Focus values None (0) and PointerRoot (1) are not windows, so they give 0; any real
        // window is climbed to its client.
        return focus > XCB_INPUT_FOCUS_POINTER_ROOT ? root(focus) : 0;
    }

    // Returns w itself when there is no connection, w is 0, a tree query fails, or 32 levels pass
    // without an answer.
    WindowHandle root(WindowHandle w) const override {
        xcb_connection_t* c = x11Connection();
        if (!c || !w)
            return w;
        const std::uint32_t wmState = x11Atom("WM_STATE");
        const xcb_window_t screenRoot = x11RootWindow();
        auto current = static_cast<xcb_window_t>(w);
        // Climb to the client window a window manager knows (it carries WM_STATE); frames and
        // the root are never the answer.
        for (int depth = 0; depth < 32; ++depth) {
            if (!readProperty(c, current, wmState, XCB_GET_PROPERTY_TYPE_ANY, 1).empty())
                return current;
            auto cookie = xcb_query_tree(c, current);
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
            if (!tree)
                break;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            // A window whose parent is the root is top-level. Without a window manager no window
            // carries WM_STATE, so an inner window W3 under top-level T climbs W3, then T, and
            // returns T.
            if (parent == screenRoot || parent == XCB_NONE)
                return current;
            current = parent;
        }
        return w;
    }

    std::int64_t processId(WindowHandle w) const override {
        xcb_connection_t* c = x11Connection();
        if (!c || !w)
            return 0;
        // A window without _NET_WM_PID gives 0, not a real process id.
        return readCardinal(c, static_cast<xcb_window_t>(w), "_NET_WM_PID", XCB_ATOM_CARDINAL);
    }

    std::string title(WindowHandle w) const override {
        xcb_connection_t* c = x11Connection();
        if (!c || !w)
            return {};
        const auto window = static_cast<xcb_window_t>(w);
        std::string name = readProperty(c, window, x11Atom("_NET_WM_NAME"), x11Atom("UTF8_STRING"));
        // Falls back to the older WM_NAME of any type, returned as its stored bytes.
        if (name.empty())
            name = readProperty(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        return name;
    }

    std::optional<Rect> rect(WindowHandle w) const override {
        xcb_connection_t* c = x11Connection();
        if (!c || !w)
            return std::nullopt;
        const auto window = static_cast<xcb_window_t>(w);
        xcb_get_geometry_reply_t* geo =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (!geo)
            return std::nullopt;
        const int width = geo->width;
        const int height = geo->height;
        std::free(geo);
        // Geometry gives only the size usefully. The position is relative to the parent, which may
        // be a frame, so the window's origin is translated into root coordinates.
        xcb_translate_coordinates_reply_t* pos = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, x11RootWindow(), 0, 0), nullptr);
        if (!pos)
            return std::nullopt;
        // Right and bottom are origin plus size: a 300×200 window at (100, 50) gives {100, 50,
        // 400, 250}.
        const Rect r{pos->dst_x, pos->dst_y, pos->dst_x + width, pos->dst_y + height};
        std::free(pos);
        return r;
    }
};

} // namespace
} // namespace linux_impl

std::unique_ptr<ForegroundInfo> createForegroundInfo() {
    // The object keeps no state; every call reaches the display through the shared connection.
    return std::make_unique<linux_impl::XcbForegroundInfo>();
}

} // namespace ks::platform
