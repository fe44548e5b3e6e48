#pragma once

#include "platform/platform.h"

#include <map>
#include <string>
#include <vector>

namespace ks::platform::fake {

// A scriptable desktop for tests: monitors, a cursor and windows whose state tests read back.
// The three interfaces share it, so a window moved by the ops is what the foreground sees.
struct FakeWindow {
    Rect rect;
    double scale = 1.0;
    bool visible = false;
    bool minimized = false;
    bool topMost = false;
    bool clickThrough = false;
    std::optional<Rect> inputRegion;
    int inputRegionApplied = 0; // how often the region reached the "window system"
    int shapeCleared = 0;
    int transparencyEnabled = 0;
    int focusCount = 0;
    bool skipTaskbar = false;
    std::int64_t pid = 0;
    std::string title;
};

class FakeDesktop {
public:
    std::vector<Monitor> monitors;
    std::optional<Point> cursor;
    std::map<WindowHandle, FakeWindow> windows;
    WindowHandle foreground = 0;
    // Level forceForeground reports (0 = failure); the window becomes foreground when > 0.
    int foregroundLevel = 1;
    // Every ops call as "name(handle)", in order, for tests of sequences.
    std::vector<std::string> calls;
    // Windows made by real code (a Qt window's id) join the desktop on their first operation.
    bool adoptUnknownWindows = false;

    FakeWindow* find(WindowHandle w);
    const FakeWindow* find(WindowHandle w) const;
};

class FakeScreens final : public Screens {
public:
    explicit FakeScreens(FakeDesktop* desktop) : _d(desktop) {}
    std::vector<Monitor> monitors() const override { return _d->monitors; }
    std::optional<Point> cursorPos() const override { return _d->cursor; }

private:
    FakeDesktop* _d;
};

class FakeNativeWindowOps final : public NativeWindowOps {
public:
    explicit FakeNativeWindowOps(FakeDesktop* desktop) : _d(desktop) {}

    bool exists(WindowHandle w) const override { return _d->find(w) != nullptr; }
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

private:
    FakeWindow* _touch(const char* name, WindowHandle w);
    FakeDesktop* _d;
};

class FakeForegroundInfo final : public ForegroundInfo {
public:
    explicit FakeForegroundInfo(FakeDesktop* desktop) : _d(desktop) {}
    WindowHandle foreground() const override { return _d->foreground; }
    WindowHandle root(WindowHandle w) const override { return w; }
    std::int64_t processId(WindowHandle w) const override;
    std::string title(WindowHandle w) const override;
    std::optional<Rect> rect(WindowHandle w) const override;

private:
    FakeDesktop* _d;
};

} // namespace ks::platform::fake
