#pragma once

// The platform seam: small Qt-free interfaces (UTF-8 std::string, plain structs, std::function
// callbacks) with one implementation per platform under linux/ and windows/, and scriptable
// fakes under fake/. Nothing outside this folder includes X11, xcb, D-Bus or Win32 headers.
//
// Units: every rectangle and point here is in physical pixels of the virtual desktop (what the
// native window system uses); `scale` is the DPI factor (DPI / 96, the device pixel ratio).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks::platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A native top-level window: the X11 window id on Linux, the HWND on Windows; 0 is none.
using WindowHandle = std::uintptr_t;

struct Monitor {
    Rect bounds;        // the whole monitor
    Rect work;          // the monitor minus panels and task bars
    double scale = 1.0; // DPI / 96
    bool primary = false;
};

// Monitors, work areas and DPI.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Monitor> monitors() const = 0;
    // Where the mouse cursor is; nothing when the system cannot tell.
    virtual std::optional<Point> cursorPos() const = 0;

    // The monitor containing the point, else the one closest to it; nothing without monitors.
    std::optional<Monitor> nearestTo(Point p) const;
    // The monitor sharing the largest area with the rectangle, else the one closest to it.
    std::optional<Monitor> nearestTo(const Rect& r) const;
    // The monitor under the cursor (nearest to it); the primary one when the cursor is unknown.
    std::optional<Monitor> underCursor() const;
};

// Operations on one of this process's own top-level windows. Every operation on an unknown
// handle does nothing and reports failure. Calls come from the UI thread.
class NativeWindowOps {
public:
    virtual ~NativeWindowOps() = default;

    virtual bool exists(WindowHandle w) const = 0;
    // The outer rectangle of the window (frameless windows: the client area).
    virtual std::optional<Rect> frameRect(WindowHandle w) const = 0;
    // DPI factor of the monitor the window is on.
    virtual double scale(WindowHandle w) const = 0;
    virtual bool isMinimized(WindowHandle w) const = 0;
    virtual bool isVisible(WindowHandle w) const = 0;

    // Moves and sizes in one step; the window is not activated or re-ordered.
    virtual bool setGeometry(WindowHandle w, const Rect& r) = 0;
    virtual bool move(WindowHandle w, Point topLeft) = 0;
    virtual bool resize(WindowHandle w, int width, int height) = 0;
    // Shows the window; `activate` false keeps the focus where it is.
    virtual void show(WindowHandle w, bool activate) = 0;
    virtual void hide(WindowHandle w) = 0;
    virtual void restore(WindowHandle w) = 0;
    // Always-on-top on or off; also raises the window within its layer when turned on.
    virtual void setTopMost(WindowHandle w, bool onTop) = 0;
    virtual void raise(WindowHandle w) = 0;

    // The part of the window that takes mouse input, in window coordinates; nothing = all of
    // it. Clicks elsewhere reach whatever lies below. Kept across resizes.
    virtual void setInputRegion(WindowHandle w, std::optional<Rect> region) = 0;
    // The whole window ignores the mouse while on (overrides the input region).
    virtual void setClickThrough(WindowHandle w, bool on) = 0;
    // Applies the input region again (after the window system may have reset it).
    virtual void refreshInputRegion(WindowHandle w) = 0;
    // Removes any visible shape so the whole window is drawn again.
    virtual void clearWindowShape(WindowHandle w) = 0;
    // Makes transparent pixels of the content show what lies behind the window.
    virtual void enablePerPixelTransparency(WindowHandle w) = 0;

    // Brings the window to the foreground with the strongest means needed: 1 = an ordinary
    // request was enough, 2 = a request on behalf of the user (pager/source indication),
    // 3 = the input focus was set directly; 0 = nothing worked.
    virtual int forceForeground(WindowHandle w) = 0;
    // Gives the keyboard focus to the window without raising it.
    virtual void focus(WindowHandle w) = 0;
    // Keeps the window out of the task bar and the window switcher (pager) while it still
    // takes the keyboard focus like any window.
    virtual void setSkipTaskbar(WindowHandle w, bool skip) = 0;
};

// The window the user works in right now (any process).
class ForegroundInfo {
public:
    virtual ~ForegroundInfo() = default;
    virtual WindowHandle foreground() const = 0;
    // The top-level ancestor of a window (the window itself when it is top-level).
    virtual WindowHandle root(WindowHandle w) const = 0;
    // The owning process id, 0 when unknown.
    virtual std::int64_t processId(WindowHandle w) const = 0;
    virtual std::string title(WindowHandle w) const = 0;
    virtual std::optional<Rect> rect(WindowHandle w) const = 0;
};

// One running main instance per user session.
class SingleInstance {
public:
    enum class Claim {
        First,          // this process is the one; it keeps the claim until destroyed
        AlreadyRunning, // another instance holds it and has been asked to come forward
    };
    virtual ~SingleInstance() = default;
    // `name` identifies the program (letters, digits, '_' and '-').
    virtual Claim claim(const std::string& name) = 0;
    // Called when a later start asks this (first) instance to come forward. Delivered on the
    // thread that called claim(), from its event loop.
    virtual void setRaiseHandler(std::function<void()> handler) = 0;
};

// The implementations of the platform this program is built for.
std::unique_ptr<Screens> createScreens();
std::unique_ptr<NativeWindowOps> createNativeWindowOps();
std::unique_ptr<ForegroundInfo> createForegroundInfo();
std::unique_ptr<SingleInstance> createSingleInstance();

} // namespace ks::platform
