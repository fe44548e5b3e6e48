#pragma once

#include <QObject>
#include <QString>

namespace ks {

// Announces a setting the user has just changed, so that what depends on it (the tray icon,
// the log-in start, the window's close behaviour) follows at once instead of at the next start.
// Lives on the UI thread; the main process's owner makes one and hands it to what announces
// and what listens.
class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    explicit SettingsNotifier(QObject* parent = nullptr) : QObject(parent) {}
    void announce(const QString& key) { emit changed(key); }

signals:
    void changed(const QString& key);
};

} // namespace ks
