#pragma once

#include "channel/method_channel.h"
#include "platform/platform.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

namespace ks {

class CapsuleOutbox;
class WindowState;

// The host ends of kestrova/window and kestrova/hitregion: window geometry, input region,
// focus flags and capsule commands, each answered at once on the UI thread.
class WindowChannel : public QObject {
    Q_OBJECT
public:
    struct Deps {
        platform::NativeWindowOps* ops = nullptr;
        platform::Screens* screens = nullptr;
        WindowState* state = nullptr;
        CapsuleOutbox* capsule = nullptr;
        bool isCapsule = false;
        // The process's top-level window; 0 while there is none.
        std::function<platform::WindowHandle()> window;
        // Arms the focus retry timer after showFromIdle (first retry after `ms`).
        std::function<void(int ms)> armFocusRetry;
        // Milliseconds of the clock the blur guard is measured in.
        std::function<std::uint64_t()> now;
    };

    WindowChannel(ChannelHub* hub, Deps deps, QObject* parent = nullptr);
    ~WindowChannel() override;

    MethodResult handleWindow(const MethodCall& call);
    MethodResult handleHitRegion(const MethodCall& call);

private:
    MethodResult _setTopCenter();
    MethodResult _setDesktopBounds();
    MethodResult _setLayered();
    MethodResult _setClickThrough(const MethodCall& call);
    MethodResult _setWindowSize(const MethodCall& call);
    MethodResult _setWindowBounds(const MethodCall& call);
    MethodResult _setWindowRegion();
    MethodResult _setBlurGuard(const MethodCall& call);
    MethodResult _setBlurHide(const MethodCall& call);
    MethodResult _setAlwaysOnTop(const MethodCall& call);
    // {close, minimize}: whether closing and minimising hide the window to the tray.
    MethodResult _setTrayBehaviour(const MethodCall& call);
    MethodResult _hideOffScreen();
    MethodResult _showFromIdle();
    MethodResult _showCapsuleWindow(const MethodCall& call);
    MethodResult _hideCapsuleWindow();
    MethodResult _sendCapsuleCommand(const MethodCall& call);

    std::uint64_t _now() const;

    Deps _d;
    MethodChannel _window;
    MethodChannel _hitRegion;
};

} // namespace ks
