/*
 * Places, shows, stacks, focuses and shapes the input of windows given as WindowHandle, turning
 * each call into Win32 after toHwnd. Per-window input state lives in _input: the rectangle region,
 * click-through, and whether WS_EX_LAYERED was added here. stateFor creates an entry and installs
 * subclassProc on first use, and subclassProc answers WM_NCHITTEST from that entry. WM_NCDESTROY
 * or the destructor removes the subclass. Every placement goes through place, which adds
 * SWP_NOACTIVATE.
 */
#include "platform/windows/native_window_ops_windows.h"

#include "platform/windows/win_window.h"

#include <commctrl.h>
#include <dwmapi.h>

namespace ks::platform::windows_impl {

namespace {

// Together with subclassProc, this identifies the subclass to SetWindowSubclass and
// RemoveWindowSubclass.
constexpr UINT_PTR kSubclassId = 0x4B53; // ours among the window's subclasses

bool place(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
    return SetWindowPos(window, after, x, y, cx, cy, flags | SWP_NOACTIVATE) != 0;
}

bool isForegroundOrOwned(HWND window) {
    HWND fg = GetForegroundWindow();
    // Also true when the root ancestor of the foreground window is this window.
    return fg != nullptr && (fg == window || GetAncestor(fg, GA_ROOT) == window);
}

} // namespace

NativeWindowOpsWindows::~NativeWindowOpsWindows() {
    // Windows that were already destroyed removed themselves from the map in WM_NCDESTROY.
    // IsWindow guards against handles that are no longer valid.
    for (auto& [window, state] : _input)
        if (IsWindow(window))
            RemoveWindowSubclass(window, &NativeWindowOpsWindows::subclassProc, kSubclassId);
}

bool NativeWindowOpsWindows::exists(WindowHandle w) const {
    return toHwnd(w) != nullptr;
}

std::optional<Rect> NativeWindowOpsWindows::frameRect(WindowHandle w) const {
    return windowRect(w);
}

double NativeWindowOpsWindows::scale(WindowHandle w) const {
    HWND window = toHwnd(w);
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    // 96 DPI is the 100 % baseline, so 144 DPI gives 1.5. A null window, or a zero from
    // GetDpiForWindow, gives 1.0.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

bool NativeWindowOpsWindows::isMinimized(WindowHandle w) const {
    HWND window = toHwnd(w);
    return window && IsIconic(window);
}

bool NativeWindowOpsWindows::isVisible(WindowHandle w) const {
    HWND window = toHwnd(w);
    return window && IsWindowVisible(window);
}

bool NativeWindowOpsWindows::setGeometry(WindowHandle w, const Rect& r) {
    HWND window = toHwnd(w);
    return window && place(window, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER);
}

bool NativeWindowOpsWindows::move(WindowHandle w, Point topLeft) {
    HWND window = toHwnd(w);
    return window && place(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

bool NativeWindowOpsWindows::resize(WindowHandle w, int width, int height) {
    HWND window = toHwnd(w);
    // A zero or negative size is rejected before any call is made.
    return window && width > 0 && height > 0 &&
           place(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

void NativeWindowOpsWindows::show(WindowHandle w, bool activate) {
    if (HWND window = toHwnd(w))
        ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
}

void NativeWindowOpsWindows::hide(WindowHandle w) {
    if (HWND window = toHwnd(w))
        ShowWindow(window, SW_HIDE);
}

void NativeWindowOpsWindows::restore(WindowHandle w) {
    if (HWND window = toHwnd(w))
        ShowWindow(window, SW_RESTORE);
}

void NativeWindowOpsWindows::setTopMost(WindowHandle w, bool onTop) {
    if (HWND window = toHwnd(w))
        place(window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void NativeWindowOpsWindows::raise(WindowHandle w) {
    if (HWND window = toHwnd(w))
        place(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

NativeWindowOpsWindows::InputState& NativeWindowOpsWindows::stateFor(HWND window) {
    auto found = _input.find(window);
    if (found != _input.end())
        return found->second;
    // The subclass is installed once per window, the first time state is needed. data carries
    // this, so subclassProc can reach the map. The new entry has no region and no click-through.
    SetWindowSubclass(window, &NativeWindowOpsWindows::subclassProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
    return _input[window];
}

void NativeWindowOpsWindows::dropState(HWND window) {
    _input.erase(window);
}

void NativeWindowOpsWindows::setInputRegion(WindowHandle w, std::optional<Rect> region) {
    if (HWND window = toHwnd(w))
        stateFor(window).region = region;
}

void NativeWindowOpsWindows::setClickThrough(WindowHandle w, bool on) {
    HWND window = toHwnd(w);
    if (!window)
        return;
    InputState& state = stateFor(window);
    // Returning early on an unchanged value keeps addedLayered intact. Turning click-through on
    // twice would otherwise find WS_EX_LAYERED already set and record false, and turning it off
    // would then leave the window layered.
    if (state.clickThrough == on)
        return;
    state.clickThrough = on;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (on) {
        // A layered window shows nothing until its attributes are set; full opacity keeps it
        // looking as before.
        state.addedLayered = (style & WS_EX_LAYERED) == 0;
        SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        if (state.addedLayered)
            SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    } else {
        style &= ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT);
        if (state.addedLayered)
            style &= ~static_cast<LONG_PTR>(WS_EX_LAYERED);
        state.addedLayered = false;
        SetWindowLongPtrW(window, GWL_EXSTYLE, style);
    }
    // SWP_FRAMECHANGED makes the system take up the changed extended styles.
    place(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void NativeWindowOpsWindows::refreshInputRegion(WindowHandle) {
    // The region is consulted on every hit test, so nothing can go stale.
}

void NativeWindowOpsWindows::clearWindowShape(WindowHandle w) {
    // A null region removes any shape; TRUE redraws the window.
    if (HWND window = toHwnd(w))
        SetWindowRgn(window, nullptr, TRUE);
}

void NativeWindowOpsWindows::enablePerPixelTransparency(WindowHandle w) {
    HWND window = toHwnd(w);
    if (!window)
        return;
    // An empty blur region: nothing is blurred, but DWM now composes the window with the
    // alpha of its content, so transparent pixels show what lies behind.
    HRGN empty = CreateRectRgn(0, 0, -1, -1);
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = empty;
    DwmEnableBlurBehindWindow(window, &blur);
    DeleteObject(empty);
}

int NativeWindowOpsWindows::forceForeground(WindowHandle w) {
    HWND window = toHwnd(w);
    if (!window)
        return 0;
    // The return value says which step worked: 1, 2 or 3 for the step that made the window, or a
    // window rooted in it, the foreground, and 0 for a null handle or when all three fail. Each
    // step is judged with isForegroundOrOwned, not by what SetForegroundWindow returns.
    if (SetForegroundWindow(window) && isForegroundOrOwned(window))
        return 1;

    // Level 2: the system lets the thread that has the input give the foreground away.
    HWND fg = GetForegroundWindow();
    const DWORD fgThread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
    const DWORD self = GetCurrentThreadId();
    // Attaches only when another thread owns the foreground window, and detaches right after, so
    // the input queues are shared only for this one call.
    if (fgThread != 0 && fgThread != self && AttachThreadInput(self, fgThread, TRUE)) {
        SetForegroundWindow(window);
        AttachThreadInput(self, fgThread, FALSE);
    }
    if (isForegroundOrOwned(window))
        return 2;

    // Level 3: a synthesised Alt press counts as user input, which lifts the lock.
    INPUT alt[2] = {};
    alt[0].type = INPUT_KEYBOARD;
    alt[0].ki.wVk = VK_MENU;
    alt[0].ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    // Alt down and Alt up go in one SendInput call, so no Alt stays held afterwards.
    alt[1] = alt[0];
    alt[1].ki.dwFlags = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;
    SendInput(2, alt, sizeof(INPUT));
    SetForegroundWindow(window);
    return isForegroundOrOwned(window) ? 3 : 0;
}

void NativeWindowOpsWindows::focus(WindowHandle w) {
    if (HWND window = toHwnd(w))
        SetFocus(window);
}

void NativeWindowOpsWindows::setSkipTaskbar(WindowHandle w, bool skip) {
    HWND window = toHwnd(w);
    if (!window)
        return;
    // A tool window has no task-bar button and no Alt+Tab entry, yet takes the focus.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // Skipping adds WS_EX_TOOLWINDOW and removes WS_EX_APPWINDOW, which would otherwise force a
    // taskbar button. Unskipping removes only WS_EX_TOOLWINDOW and does not restore
    // WS_EX_APPWINDOW.
    style = skip ? (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW)
                 : (style & ~LONG_PTR(WS_EX_TOOLWINDOW));
    SetWindowLongPtrW(window, GWL_EXSTYLE, style);
}

bool NativeWindowOpsWindows::hideOffScreen(WindowHandle w) {
    HWND window = toHwnd(w);
    const auto rect = frameRect(w);
    if (!window || !rect)
        return false;
    // Keeps the current frame size: a 1 × 1 frame becomes 720 × 530, while 800 × 600 stays as it
    // is.
    const int width = rect->width() <= 2 ? 720 : rect->width();
    const int height = rect->height() <= 2 ? 530 : rect->height();
    return place(window, HWND_TOPMOST, kOffScreen, kOffScreen, width, height, SWP_FRAMECHANGED);
}

LRESULT NativeWindowOpsWindows::hitTest(WindowHandle w, Point screen) const {
    HWND window = toHwnd(w);
    if (!window)
        return HTNOWHERE;
    // MAKELPARAM packs the coordinates as signed 16-bit words, the form WM_NCHITTEST uses, so
    // negative coordinates on monitors left of or above the primary one keep their sign.
    return SendMessageW(window, WM_NCHITTEST, 0,
                        MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y)));
}

LRESULT CALLBACK NativeWindowOpsWindows::subclassProc(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<NativeWindowOpsWindows*>(data);
    // WM_NCDESTROY is the window's last message. The subclass and the map entry go here, so the
    // map never holds a handle that the system may hand out again.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &NativeWindowOpsWindows::subclassProc, kSubclassId);
        self->dropState(window);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    if (message == WM_NCHITTEST) {
        const auto found = self->_input.find(window);
        if (found != self->_input.end()) {
            const InputState& state = found->second;
            // Click-through wins over any region.
            if (state.clickThrough)
                return HTTRANSPARENT;
            if (state.region) {
                // The low and high words are cast to short so that negative screen coordinates
                // keep their sign.
                POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                ScreenToClient(window, &p);
                const Rect& r = *state.region;
                // The edges are inclusive: a region from (0, 0) to (100, 50) accepts the client
                // point (100, 50).
                const bool inside =
                    p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
                return inside ? HTCLIENT : HTTRANSPARENT;
            }
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace ks::platform::windows_impl
