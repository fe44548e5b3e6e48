#include "app/tray.h"

#include "app/core/log/error_log.h"
#include "app/l10n/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSystemTrayIcon>
#include <stdexcept>

namespace ks {

QString AppTray::title(bool zh) {
    return (zh ? S::chinese() : S::english()).trayTitle();
}

QString AppTray::tooltip(bool zh) {
    return (zh ? S::chinese() : S::english()).trayTooltip();
}

QString AppTray::iconPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icons/app_icon.svg");
}

QSystemTrayIcon* AppTray::setup(QObject* parent, bool zh) {
    try {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw std::runtime_error("no system tray is available on this desktop");
        if (!QFileInfo::exists(iconPath()))
            throw std::runtime_error("tray icon file missing: " + iconPath().toStdString());
        auto* icon = new QSystemTrayIcon(QIcon(iconPath()), parent);
        // The menu the icon opens is Chinese whatever the system language; its tooltip
        // speaks the same language.
        icon->setToolTip(tooltip(true));
        // The title shows in the tray host's own menus and notifications.
        icon->setObjectName(title(zh));
        icon->show();
        return icon;
    } catch (const std::exception& e) {
        ErrorLog::appendRecord(QStringLiteral("TRAY_INIT_FAILED"), QString::fromUtf8(e.what()));
        return nullptr;
    }
}

} // namespace ks
