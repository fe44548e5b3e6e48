#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace ks {

// The host's side of the tray icon. The application module creates the icon (as a child of the
// host's window, with its own tooltip and picture); the host takes over what the icon does:
// a left click or double click asks for the main surface, the context menu holds "打开青梭" and
// "退出青梭". Icons are picked up as they appear under the watched window.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Calls a method on kestrova/hotkey with the integer 0; false when it could not be sent.
        std::function<bool(const QString& method)> callHotkey;
        // Runs the shutdown order and ends the event loop.
        std::function<void()> quit;
    };

    // Makes a tray menu that watches `owner` (see watch()). Only the main role has a tray: its
    // host window is handed this, and the widgets module it needs is linked there alone.
    using Factory = std::function<std::unique_ptr<QObject>(Actions actions, QObject* owner)>;
    static Factory factory();

    explicit TrayMenu(Actions actions, QObject* parent = nullptr);
    ~TrayMenu() override;

    // Takes over every tray icon that is or becomes a child of `owner`.
    void watch(QObject* owner);
    void attach(QSystemTrayIcon* icon);
    // The two-item menu (created on first use, kept for the life of the process).
    QMenu* menu();
    // "tray_quit" quits; any other name goes to the application module.
    void trayAction(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _scan();

    Actions _actions;
    QPointer<QObject> _owner;
    std::unique_ptr<QMenu> _menu;
    bool _scanQueued = false;
};

} // namespace ks
