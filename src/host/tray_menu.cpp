/*
 * Takes over tray icons that appear as direct children of a watched object. An event filter on the
 * owner sees each new child, a zero-delay timer puts the scan off until the child is fully
 * constructed, and each icon found gets the shared context menu and an activation handler. Menu
 * items and clicks all go through trayAction, which sends quit to the quit callback and every
 * other name to callHotkey. A dynamic property on the icon marks it, so repeated scans attach it
 * once.
 */
#include "host/tray_menu.h"

#include "host/debug_log.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace ks {

namespace {
// Set on an icon once it is attached; attach() skips any icon carrying it, whichever TrayMenu set
// it.
constexpr const char* kAttached = "ks_tray_attached";
}

TrayMenu::TrayMenu(Actions actions, QObject* parent)
    : QObject(parent), _actions(std::move(actions)) {}

TrayMenu::~TrayMenu() = default;

TrayMenu::Factory TrayMenu::factory() {
    return [](Actions actions, QObject* owner) -> std::unique_ptr<QObject> {
        auto tray = std::make_unique<TrayMenu>(std::move(actions));
        tray->watch(owner);
        return tray;
    };
}

// Moves the filter off the previous owner, then scans at once so icons created before watch() are
// taken too.
void TrayMenu::watch(QObject* owner) {
    if (_owner)
        _owner->removeEventFilter(this);
    _owner = owner;
    if (!owner)
        return;
    owner->installEventFilter(this);
    _scan();
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event) {
    // A child is announced while it is still being constructed; look at it once it is whole.
    if (watched == _owner && event->type() == QEvent::ChildAdded && !_scanQueued) {
        _scanQueued = true;
        QTimer::singleShot(0, this, [this] {
            _scanQueued = false;
            _scan();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TrayMenu::_scan() {
    if (!_owner)
        return;
    for (QSystemTrayIcon* icon : _owner->findChildren<QSystemTrayIcon*>(Qt::FindDirectChildrenOnly))
        attach(icon);
}

QMenu* TrayMenu::menu() {
    if (!_menu) {
        _menu = std::make_unique<QMenu>();
        _menu->setObjectName(QStringLiteral("KestrovaTrayMenu"));
        QAction* open = _menu->addAction(QStringLiteral("打开青梭"));
        _menu->addSeparator();
        QAction* quit = _menu->addAction(QStringLiteral("退出青梭"));
        connect(open, &QAction::triggered, this,
                [this] { trayAction(QStringLiteral("tray_show_main")); });
        connect(quit, &QAction::triggered, this,
                [this] { trayAction(QStringLiteral("tray_quit")); });
    }
    return _menu.get();
}

void TrayMenu::attach(QSystemTrayIcon* icon) {
    if (!icon || icon->property(kAttached).toBool())
        return;
    icon->setProperty(kAttached, true);
    // Every icon shares the one menu, which stays owned by this object.
    icon->setContextMenu(menu());
    connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            trayAction(QStringLiteral("tray_show_main"));
    });
    DebugLog::line("[KS] tray icon taken over: left click shows the main surface, menu added");
}

void TrayMenu::trayAction(const QString& name) {
    if (name == QLatin1String("tray_quit")) {
        if (_actions.quit)
            _actions.quit();
        return;
    }
    if (_actions.callHotkey)
        _actions.callHotkey(name);
}

} // namespace ks

// Compiled here rather than with the library's other meta-objects, so that a program taking
// the host window without the tray (the capsule bar) does not link the widgets module.
#include "moc_tray_menu.cpp"
