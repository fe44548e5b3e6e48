#pragma once

#include "host/capsule_link/capsule_outbox.h"
#include "host/host_platform.h"
#include "host/process_role.h"
#include "host/tray_menu.h"
#include "platform/hotkeys.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ks {

class CapsuleLink;
class CardBehaviour;
class ChannelHub;
class MediaBridge;
class WindowChannel;
class WindowState;

// The one top-level window of a host process: its Qt Quick window and engine, the host's
// channel endpoints, the base window behaviour (close and minimise to tray, size log) and the
// shutdown order.
class HostWindow : public QObject {
    Q_OBJECT
public:
    // The single-instance name; also what a later start looks for.
    static constexpr const char* kInstanceName = "KestrovaSingleInstanceMutex";

    HostWindow(ProcessRole role, ChannelHub* hub, HostPlatform platform,
               WindowState* state = nullptr, QObject* parent = nullptr);
    ~HostWindow() override;

    // Single-instance check (main role), window, engine, then the channels in their fixed
    // order. False when another instance runs or the window cannot be made; the process then
    // exits with code 1. The main window stays hidden; the capsule window is shown without
    // taking the focus.
    bool create();
    // The shutdown order; runs once, later calls do nothing.
    void shutdown();

    ProcessRole role() const { return _role; }
    bool isCapsule() const { return _role == ProcessRole::Capsule; }
    QQuickWindow* window() const { return _window.get(); }
    QQmlEngine* engine() const { return _engine.get(); }
    platform::WindowHandle handle() const;
    WindowState& state() const { return *_state; }
    // Capsule commands wait here until the capsule link takes them.
    CapsuleCommandQueue& capsuleQueue() { return _capsuleQueue; }
    // Main role: create() starts the capsule process and its link (the program does; tests of
    // the window alone leave it off, and capsule commands then stay in capsuleQueue()).
    void enableCapsuleLink(bool enabled = true) { _capsuleLinkEnabled = enabled; }
    // Main role: the tray menu that takes over the application's tray icons. Set before
    // create(); without it the window has no tray (the capsule, tests).
    void setTrayMenu(TrayMenu::Factory factory) { _trayMenu = std::move(factory); }
    // The link to the capsule process; null unless enabled in the main role.
    CapsuleLink* capsuleLink() const { return _capsuleLink.get(); }
    // Where the host's own capsule commands go: the link once it exists, the queue before.
    CapsuleOutbox& capsuleOutbox();

    // The process's window, published during set-up and cleared at shutdown; for code that
    // is not handed the window (hooks, background threads).
    static HostWindow* current();

    // Key input for the main role's hotkeys (tests hand in fakes); the platform's otherwise.
    void useKeyInput(platform::KeyInput keys) {
        _keyInput = std::move(keys);
        _keyInputSet = true;
    }
    // Focus rules, kestrova/hotkey and the tray menu; null before create().
    CardBehaviour* cardBehaviour() const { return _behaviour.get(); }

signals:
    // The window was closed for good (not hidden to the tray); the event loop should end.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _createWindow();
    void _createWindowChannels();
    void _startFocusPoll();
    void _startCapsuleLink();
    void _createHotkeyChannel();
    void _registerHotkeys();
    void _createMediaChannel();
    void _raiseForOtherInstance();
    void _armFocusRetry(int ms);
    void _onFocusRetry();
    void _onResized();

    ProcessRole _role;
    ChannelHub* _hub;
    HostPlatform _platform;
    WindowState* _state;
    bool _shutDown = false;
    CapsuleCommandQueue _capsuleQueue;
    bool _capsuleLinkEnabled = false;
    TrayMenu::Factory _trayMenu;
    std::unique_ptr<CapsuleLink> _capsuleLink;
    std::unique_ptr<CardBehaviour> _behaviour;
    platform::KeyInput _keyInput;
    bool _keyInputSet = false;
    QTimer _focusRetry;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<WindowChannel> _windowChannel;
    // kestrova/smtc (main role); declared last so it goes first, ending the media thread.
    std::unique_ptr<MediaBridge> _mediaBridge;
};

} // namespace ks
