#pragma once

#include <QString>

class QObject;
class QSystemTrayIcon;

namespace ks {

// The notification-area icon of the main process. Clicks are the host's business; this only
// puts the icon there, or records TRAY_INIT_FAILED and lets the process go on without one.
class AppTray {
public:
    static QString title(bool zh);
    static QString tooltip(bool zh);
    static QString iconPath();
    static QSystemTrayIcon* setup(QObject* parent, bool zh);
};

} // namespace ks
