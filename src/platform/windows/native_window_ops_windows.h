#pragma once

#include "platform/platform.h"

#include <map>
#include <windows.h>

namespace ks::platform::windows_impl {

// Win32 operations on the process's own top-level windows. The input region is answered in
// WM_NCHITTEST through a window subclass: outside the rectangle the window reports
// HTTRANSPARENT, so the click goes to what lies below. Click-through of the whole window uses
// the transparent and layered extended styles, which, unlike HTTRANSPARENT, also pass clicks
// to other processes' windows.
class NativeWindowOpsWindows final : public NativeWindowOps {
public:
    // The off-screen parking place: far outside any monitor, yet still a shown window, so
    // the system keeps it composed and it comes back without a flash.
    static constexpr int kOffScreen = -32000;

    ~NativeWindowOpsWindows() override;

    bool exists(WindowHandle w) const override;
    std::optional<Rect> frameRect(WindowHandle w) const override;
    double scale(WindowHandle w) const override;
    bool isMinimized(WindowHandle w) const override;
    bool isVisible(WindowHandle w) const override;

    bool setGeometry(WindowHandle w, const Rect& r) override;
    bool move(WindowHandle w, Point topLeft) override;
    bool resize(WindowHandle w, int width, int height) override;
    void show(WindowHandle w, bool activate) override;
    void hide(WindowHandle w) override;
    void restore(WindowHandle w) override;
    void setTopMost(WindowHandle w, bool onTop) override;
    void raise(WindowHandle w) override;

    void setInputRegion(WindowHandle w, std::optional<Rect> region) override;
    void setClickThrough(WindowHandle w, bool on) override;
    void refreshInputRegion(WindowHandle w) override;
    void clearWindowShape(WindowHandle w) override;
    void enablePerPixelTransparency(WindowHandle w) override;

    int forceForeground(WindowHandle w) override;
    void focus(WindowHandle w) override;
    void setSkipTaskbar(WindowHandle w, bool skip) override;

    // Parks the window at (-32000, -32000), topmost, without activating it; a size of 2 pixels
    // or less becomes 720 × 530 so that it comes back usable.
    bool hideOffScreen(WindowHandle w);
    // What the window answers to a hit test at the screen point (for the log and tests).
    LRESULT hitTest(WindowHandle w, Point screen) const;

private:
    struct InputState {
        std::optional<Rect> region;
        bool clickThrough = false;
        bool addedLayered = false;
    };
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    InputState& stateFor(HWND window);
    void dropState(HWND window);

    std::map<HWND, InputState> _input;
};

} // namespace ks::platform::windows_impl
