/*
 * Fake window operations act on the FakeWindow entries of a shared FakeDesktop. Every changing
 * operation goes through _touch, which logs "name(handle)", may adopt an unknown handle and
 * returns the window or null. Queries read the map directly and log nothing. Operations on unknown
 * windows change nothing; those that return bool give false, and forceForeground gives 0.
 */
#include "platform/fake/fake_window_system.h"

namespace ks::platform::fake {

FakeWindow* FakeDesktop::find(WindowHandle w) {
    const auto it = windows.find(w);
    return it == windows.end() ? nullptr : &it->second;
}

const FakeWindow* FakeDesktop::find(WindowHandle w) const {
    const auto it = windows.find(w);
    return it == windows.end() ? nullptr : &it->second;
}

FakeWindow* FakeNativeWindowOps::_touch(const char* name, WindowHandle w) {
    _d->calls.push_back(std::string(name) + "(" + std::to_string(w) + ")");
    // The call is logged before the lookup, so failed operations appear in calls. Handle 0 is
    // never adopted, even with adoptUnknownWindows on.
    if (w != 0 && _d->adoptUnknownWindows && !_d->find(w))
        _d->windows[w] = FakeWindow{};
    return _d->find(w);
}

std::optional<Rect> FakeNativeWindowOps::frameRect(WindowHandle w) const {
    // Queries never adopt, so a window joins only through an operation.
    if (const FakeWindow* fw = _d->find(w))
        return fw->rect;
    return std::nullopt;
}

double FakeNativeWindowOps::scale(WindowHandle w) const {
    const FakeWindow* fw = _d->find(w);
    // An unknown window reports scale 1.0, the same as a new FakeWindow.
    return fw ? fw->scale : 1.0;
}

bool FakeNativeWindowOps::isMinimized(WindowHandle w) const {
    const FakeWindow* fw = _d->find(w);
    // An unknown window counts as neither minimized nor visible.
    return fw && fw->minimized;
}

bool FakeNativeWindowOps::isVisible(WindowHandle w) const {
    const FakeWindow* fw = _d->find(w);
    return fw && fw->visible;
}

bool FakeNativeWindowOps::setGeometry(WindowHandle w, const Rect& r) {
    FakeWindow* fw = _touch("setGeometry", w);
    if (!fw)
        return false;
    fw->rect = r;
    return true;
}

bool FakeNativeWindowOps::move(WindowHandle w, Point p) {
    FakeWindow* fw = _touch("move", w);
    if (!fw)
        return false;
    // Keeps the size: a 100x50 window at (0,0) moved to (10,20) becomes (10,20)-(110,70).
    fw->rect = Rect{p.x, p.y, p.x + fw->rect.width(), p.y + fw->rect.height()};
    return true;
}

bool FakeNativeWindowOps::resize(WindowHandle w, int width, int height) {
    FakeWindow* fw = _touch("resize", w);
    if (!fw)
        return false;
    // Keeps the top-left corner and moves only right and bottom.
    fw->rect.right = fw->rect.left + width;
    fw->rect.bottom = fw->rect.top + height;
    return true;
}

void FakeNativeWindowOps::show(WindowHandle w, bool activate) {
    // Both kinds of show make the window visible and not minimized. Only an activating show logs
    // as "show" and makes the window foreground.
    if (FakeWindow* fw = _touch(activate ? "show" : "showNoActivate", w)) {
        fw->visible = true;
        fw->minimized = false;
        if (activate)
            _d->foreground = w;
    }
}

void FakeNativeWindowOps::hide(WindowHandle w) {
    if (FakeWindow* fw = _touch("hide", w))
        fw->visible = false;
}

void FakeNativeWindowOps::restore(WindowHandle w) {
    // Clears minimized and leaves visibility as it was.
    if (FakeWindow* fw = _touch("restore", w))
        fw->minimized = false;
}

void FakeNativeWindowOps::setTopMost(WindowHandle w, bool onTop) {
    // The flag is part of the logged name, so sequence tests can tell the two calls apart.
    if (FakeWindow* fw = _touch(onTop ? "setTopMost(true)" : "setTopMost(false)", w))
        fw->topMost = onTop;
}

void FakeNativeWindowOps::raise(WindowHandle w) {
    // Only logs the call; no FakeWindow field models stacking order.
    _touch("raise", w);
}

void FakeNativeWindowOps::setInputRegion(WindowHandle w, std::optional<Rect> region) {
    if (FakeWindow* fw = _touch("setInputRegion", w)) {
        // The counter rises on every call, also for an unchanged or empty region, so tests can
        // count how often a region was applied.
        fw->inputRegion = region;
        ++fw->inputRegionApplied;
    }
}

void FakeNativeWindowOps::setClickThrough(WindowHandle w, bool on) {
    if (FakeWindow* fw = _touch("setClickThrough", w))
        fw->clickThrough = on;
}

void FakeNativeWindowOps::refreshInputRegion(WindowHandle w) {
    // A refresh counts as one more application of the stored region without changing it.
    if (FakeWindow* fw = _touch("refreshInputRegion", w))
        ++fw->inputRegionApplied;
}

void FakeNativeWindowOps::clearWindowShape(WindowHandle w) {
    if (FakeWindow* fw = _touch("clearWindowShape", w))
        ++fw->shapeCleared;
}

void FakeNativeWindowOps::enablePerPixelTransparency(WindowHandle w) {
    if (FakeWindow* fw = _touch("enablePerPixelTransparency", w))
        ++fw->transparencyEnabled;
}

int FakeNativeWindowOps::forceForeground(WindowHandle w) {
    if (!_touch("forceForeground", w))
        return 0;
    // A level of 0 leaves the foreground unchanged and returns 0 as failure; any positive level
    // makes this window foreground and is returned.
    if (_d->foregroundLevel > 0)
        _d->foreground = w;
    return _d->foregroundLevel;
}

void FakeNativeWindowOps::focus(WindowHandle w) {
    if (FakeWindow* fw = _touch("focus", w))
        ++fw->focusCount;
}

void FakeNativeWindowOps::setSkipTaskbar(WindowHandle w, bool skip) {
    if (FakeWindow* fw = _touch("setSkipTaskbar", w))
        fw->skipTaskbar = skip;
}

std::int64_t FakeForegroundInfo::processId(WindowHandle w) const {
    const FakeWindow* fw = _d->find(w);
    // An unknown window reports process id 0 and an empty title.
    return fw ? fw->pid : 0;
}

std::string FakeForegroundInfo::title(WindowHandle w) const {
    const FakeWindow* fw = _d->find(w);
    return fw ? fw->title : std::string();
}

std::optional<Rect> FakeForegroundInfo::rect(WindowHandle w) const {
    if (const FakeWindow* fw = _d->find(w))
        return fw->rect;
    return std::nullopt;
}

} // namespace ks::platform::fake
