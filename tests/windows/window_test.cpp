/*
 * Exercises the Windows screen, window and foreground helpers against the real desktop and a popup
 * window made by the test. TestWindow registers a class that uses DefWindowProcW and creates one
 * WS_POPUP window. The tests drive that window by its WindowHandle through NativeWindowOpsWindows
 * and ForegroundInfoWindows, and compare the answers with what Win32 reports directly. Rect holds
 * left, top, right and bottom in screen pixels.
 */
#include "platform/windows/foreground_info_windows.h"
#include "platform/windows/native_window_ops_windows.h"
#include "platform/windows/screens_windows.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <doctest.h>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

// A real top-level window of this thread, destroyed at the end of the test.
class TestWindow {
public:
    explicit TestWindow(const std::wstring& title) {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"KestrovaTestWindow";
        // Registering again in a later test fails because the class already exists, but creating
        // the window still works with the existing class.
        RegisterClassExW(&cls);
        // Created without WS_VISIBLE, so the window starts hidden at 100,100 with a size of
        // 400×64.
        _hwnd = CreateWindowExW(0, cls.lpszClassName, title.c_str(), WS_POPUP, 100, 100, 400, 64,
                                nullptr, nullptr, cls.hInstance, nullptr);
    }
    ~TestWindow() {
        if (_hwnd)
            DestroyWindow(_hwnd);
    }
    HWND hwnd() const { return _hwnd; }
    // The ops classes take the HWND's value reinterpreted as a WindowHandle.
    WindowHandle handle() const { return reinterpret_cast<WindowHandle>(_hwnd); }

private:
    HWND _hwnd = nullptr;
};

bool topmost(HWND w) {
    return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

TEST_CASE("screens: monitors and work areas as the system reports them") {
    ScreensWindows screens;
    const auto monitors = screens.monitors();
    REQUIRE_FALSE(monitors.empty());
    int primaries = 0;
    for (const auto& m : monitors) {
        CHECK_FALSE(m.bounds.isEmpty());
        CHECK_FALSE(m.work.isEmpty());
        // The work area lies inside its monitor.
        CHECK(m.work.left >= m.bounds.left);
        CHECK(m.work.top >= m.bounds.top);
        CHECK(m.work.right <= m.bounds.right);
        CHECK(m.work.bottom <= m.bounds.bottom);
        CHECK(m.scale >= 1.0);
        primaries += m.primary ? 1 : 0;
        if (m.primary) {
            // The primary monitor is expected at the origin, with the size that SM_CXSCREEN and
            // SM_CYSCREEN report.
            CHECK(m.bounds.width() == GetSystemMetrics(SM_CXSCREEN));
            CHECK(m.bounds.height() == GetSystemMetrics(SM_CYSCREEN));
            CHECK(m.bounds.left == 0);
            CHECK(m.bounds.top == 0);
        }
    }
    CHECK(primaries == 1);
    REQUIRE(screens.cursorPos());
    const auto under = screens.underCursor();
    REQUIRE(under);
    // A point far outside every monitor still maps to the nearest one.
    CHECK(screens.nearestTo(Point{-100000, -100000}).has_value());
}

TEST_CASE("window ops: geometry, topmost, off-screen parking on a real window") {
    TestWindow window(L"kestrova test");
    REQUIRE(window.hwnd());
    NativeWindowOpsWindows ops;
    const WindowHandle w = window.handle();
    CHECK(ops.exists(w));
    CHECK_FALSE(ops.isVisible(w));
    ops.show(w, false);
    CHECK(ops.isVisible(w));

    REQUIRE(ops.setGeometry(w, Rect{50, 60, 450, 124}));
    CHECK(ops.frameRect(w) == Rect{50, 60, 450, 124});
    REQUIRE(ops.move(w, Point{70, 80}));
    // move keeps the 400×64 size: 70+400=470 and 80+64=144.
    CHECK(ops.frameRect(w) == Rect{70, 80, 470, 144});
    REQUIRE(ops.resize(w, 300, 200));
    // resize keeps the top-left corner: 70+300=370 and 80+200=280.
    CHECK(ops.frameRect(w) == Rect{70, 80, 370, 280});
    // A zero width is refused.
    CHECK_FALSE(ops.resize(w, 0, 200));
    CHECK(ops.scale(w) >= 1.0);

    ops.setTopMost(w, true);
    CHECK(topmost(window.hwnd()));
    ops.setTopMost(w, false);
    CHECK_FALSE(topmost(window.hwnd()));

    REQUIRE(ops.hideOffScreen(w));
    // Parking keeps the 300×200 size at -32000,-32000 and leaves the window topmost, visible and
    // not minimized.
    CHECK(ops.frameRect(w) == Rect{-32000, -32000, -32000 + 300, -32000 + 200});
    CHECK(topmost(window.hwnd()));
    CHECK(ops.isVisible(w)); // parked, not hidden
    CHECK_FALSE(ops.isMinimized(w));

    ops.hide(w);
    CHECK_FALSE(ops.isVisible(w));
}

TEST_CASE("window ops: window region and input region") {
    TestWindow window(L"kestrova region");
    REQUIRE(window.hwnd());
    NativeWindowOpsWindows ops;
    const WindowHandle w = window.handle();
    ops.show(w, false);
    REQUIRE(ops.setGeometry(w, Rect{100, 100, 500, 164}));

    // A shape set by anyone is removed, so the whole window is drawn again.
    REQUIRE(SetWindowRgn(window.hwnd(), CreateRectRgn(0, 0, 40, 40), TRUE));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    CHECK(GetWindowRgn(window.hwnd(), probe) != ERROR);
    ops.clearWindowShape(w);
    CHECK(GetWindowRgn(window.hwnd(), probe) == ERROR);
    DeleteObject(probe);

    // Hit tests: everything is client until a region is set; then outside is transparent
    // (the region's bounds count as inside).
    CHECK(ops.hitTest(w, Point{110, 110}) == HTCLIENT);
    // The region is given in window coordinates: 10,10 to 60,30 of a window at 100,100 covers
    // screen 110,110 to 160,130.
    ops.setInputRegion(w, Rect{10, 10, 60, 30});
    struct Case {
        Point screen;
        LRESULT expected;
    };
    // The corners 110,110 and 160,130 count as inside because the edges are included; 109 and 161
    // lie one pixel outside, and 300,150 lies well outside.
    for (const Case& c : {Case{{110, 110}, HTCLIENT}, Case{{160, 130}, HTCLIENT},
                          Case{{135, 120}, HTCLIENT}, Case{{109, 110}, HTTRANSPARENT},
                          Case{{161, 120}, HTTRANSPARENT}, Case{{300, 150}, HTTRANSPARENT}}) {
        CAPTURE(c.screen.x);
        CAPTURE(c.screen.y);
        CHECK(ops.hitTest(w, c.screen) == c.expected);
    }
    // Kept across a move: the region is in window coordinates.
    REQUIRE(ops.move(w, Point{200, 200}));
    CHECK(ops.hitTest(w, Point{215, 215}) == HTCLIENT);
    // After the move, screen 115,115 is no longer inside the region.
    CHECK(ops.hitTest(w, Point{115, 115}) != HTCLIENT);

    ops.setClickThrough(w, true);
    // Click-through overrides the region and makes every point transparent; turning it off must
    // clear both WS_EX_TRANSPARENT and WS_EX_LAYERED.
    CHECK(ops.hitTest(w, Point{215, 215}) == HTTRANSPARENT);
    CHECK((GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0);
    ops.setClickThrough(w, false);
    CHECK((GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE) & (WS_EX_TRANSPARENT | WS_EX_LAYERED)) ==
          0);
    ops.setInputRegion(w, std::nullopt);
    // With no region, the whole window is client again: 300,230 lies inside the moved window,
    // which spans 200..600 by 200..264.
    CHECK(ops.hitTest(w, Point{300, 230}) == HTCLIENT);
}

TEST_CASE("window ops and foreground info: foreground, root, owner, title") {
    TestWindow window(L"青梭 test window");
    REQUIRE(window.hwnd());
    NativeWindowOpsWindows ops;
    ForegroundInfoWindows info;
    const WindowHandle w = window.handle();
    ops.show(w, true);

    // The level is 0 to 3, and the display decides how far it gets; the only rule is that a
    // positive level means the window really is in front.
    const int level = ops.forceForeground(w);
    MESSAGE("forced foreground level under this display: ", level);
    // An honest report: success means the window really is in front, failure that it is not.
    CHECK((level >= 0 && level <= 3));
    CHECK((level > 0) == (info.foreground() == w));

    CHECK(info.root(w) == w);
    CHECK(info.processId(w) == static_cast<std::int64_t>(GetCurrentProcessId()));
    CHECK(info.title(w) == "青梭 test window");
    CHECK(info.rect(w) == ops.frameRect(w));
    // A 400×64 window does not cover a monitor.
    CHECK_FALSE(info.coversMonitor(w));

    // A value expected to name no window; every call must then report failure as false, empty, 0
    // or HTNOWHERE.
    const WindowHandle gone = 0x7ffffff0;
    CHECK_FALSE(ops.exists(gone));
    CHECK_FALSE(ops.frameRect(gone));
    CHECK_FALSE(ops.setGeometry(gone, Rect{0, 0, 10, 10}));
    CHECK(ops.forceForeground(gone) == 0);
    CHECK(info.processId(gone) == 0);
    CHECK(info.title(gone).empty());
    CHECK(ops.hitTest(gone, Point{0, 0}) == HTNOWHERE);
}
