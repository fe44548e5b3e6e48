#pragma once

#include "host/tray_menu.h"
#include "platform/hotkeys.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWindow;

namespace ks {

class ChannelHub;
class FocusPoll;
class FocusState;
class HotkeyChannel;
class KeyActions;
class WindowState;

// Everything that decides when the card comes forward and when it is asked to go away, put
// together for one host window: focus rules and their poll thread, kestrova/hotkey, the key
// actions (main role) and the tray icon's menu (main role).
class CardBehaviour : public QObject {
    Q_OBJECT
public:
    struct Deps {
        ChannelHub* hub = nullptr;
        WindowState* state = nullptr;
        platform::NativeWindowOps* ops = nullptr;
        platform::Screens* screens = nullptr;
        platform::ForegroundInfo* foreground = nullptr;
        std::function<platform::WindowHandle()> window;
        std::function<std::int64_t()> capsulePid;
        std::function<void(int)> armFocusRetry;
        std::function<void()> quit;
        std::function<std::uint64_t()> now;
        // Makes the tray menu for the watched window; none: no tray (the capsule).
        TrayMenu::Factory tray;
    };

    explicit CardBehaviour(Deps deps, QObject* parent = nullptr);
    ~CardBehaviour() override;

    // Activation events of the window and tray icons created under it.
    void watch(QWindow* window);
    void startPoll();
    void stopPoll();
    // Main role: hotkeys and the keyboard observer.
    void startKeys(platform::KeyInput input);
    void stopObserver();
    void unregisterHotkeys();
    void closeChannel();

    FocusState& focus() { return *_focus; }
    HotkeyChannel& hotkeys() { return *_channel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Deps _d;
    // The host destroys its window during shutdown, before this object goes.
    QPointer<QWindow> _window;
    std::unique_ptr<HotkeyChannel> _channel;
    std::unique_ptr<FocusState> _focus;
    std::unique_ptr<FocusPoll> _poll;
    std::unique_ptr<KeyActions> _keys;
    TrayMenu::Actions _trayActions;
    std::unique_ptr<QObject> _tray;
};

} // namespace ks
