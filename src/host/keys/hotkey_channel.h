#pragma once

#include "channel/method_channel.h"
#include "platform/platform.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <string>

namespace ks {

class WindowState;

// kestrova/hotkey on the host side: named actions sent to the application module, filtered by
// the KS_HOTKEY_* switches, and set_card_expanded coming back. dispatch() may be called from
// any thread (the focus poll thread sends esc_collapse).
class HotkeyChannel : public QObject {
    Q_OBJECT
public:
    enum Action {
        ToggleCapsule = 1,
        ShowMain = 2,
        Quit = 3,
        // The settings page's further shortcuts: only grabbed once the application names them.
        VoiceInput = 4,
        ScreenshotOcr = 5,
        AiChat = 6,
        EscCollapse = 7
    };

    struct Deps {
        WindowState* state = nullptr;
        platform::ForegroundInfo* foreground = nullptr;
        platform::Screens* screens = nullptr;
        std::function<platform::WindowHandle()> window;
    };

    HotkeyChannel(ChannelHub* hub, Deps deps, QObject* parent = nullptr);
    ~HotkeyChannel() override;

    // The method name of an action id; null for an unknown id.
    static const char* actionName(int id);
    // True when the action's method call was sent.
    bool dispatch(int id);
    // What answers `set_hotkeys` (the key actions, once the hotkeys are registered); none:
    // the method is not implemented.
    using Configure = std::function<QVariantMap(const QVariantMap& request)>;
    void setConfigure(Configure configure) { _configure = std::move(configure); }
    // Calls any method with one argument when the channel is ready (tray actions).
    bool call(const QString& method, const QVariant& argument);
    // The foreground window covers its whole monitor.
    bool foregroundIsFullScreen() const;
    // A non-empty, trimmed part of the comma-separated list occurs in the title.
    static bool titleBlacklisted(const std::string& title, const std::string& list);
    void close();

private:
    void _onCall(const MethodCall& call, const Reply& reply);

    MethodChannel _channel;
    Deps _d;
    Configure _configure;
};

} // namespace ks
