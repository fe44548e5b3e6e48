#pragma once

#include "platform/hotkeys.h"
#include "platform/platform.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace ks {

class FocusState;
class HotkeyChannel;
class WindowState;

// Turns system-wide key input into actions (main role only): the three global hotkeys, the
// Ctrl/Alt+Space fallback for when another program owns those combinations, and Escape while
// the card is expanded. Lives on the UI thread.
class KeyActions : public QObject {
    Q_OBJECT
public:
    struct Deps {
        WindowState* state = nullptr;
        FocusState* focus = nullptr;
        HotkeyChannel* channel = nullptr;
        platform::NativeWindowOps* ops = nullptr;
        std::function<platform::WindowHandle()> window;
    };

    KeyActions(Deps deps, platform::KeyInput input, QObject* parent = nullptr);
    ~KeyActions() override;

    // Registers the hotkeys and starts the observer; once per process.
    void start();
    // Shutdown: the observer first, then the hotkeys.
    void stopObserver();
    void unregisterHotkeys();

    void onHotkey(int id);
    void onKey(const platform::KeyEvent& e);

private:
    void _activate();
    void _logDelayedCheck();

    Deps _d;
    platform::KeyInput _input;
    QTimer _diagnostic;
    bool _started = false;
};

} // namespace ks
