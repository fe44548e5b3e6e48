#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QSystemTrayIcon;

namespace ks {

class HotkeyRegistry;
class SettingsNotifier;

// What the main process does with the user's settings beyond storing them: the tray icon
// shown or hidden, closing and minimising to the tray (told to the host), the log-in start
// entry, and the global hotkeys grabbed anew. Applied once at start-up and again whenever the
// settings page changes one of them. The first hotkey answer that reports the show/hide
// combination taken puts one notice on the capsule naming who holds it and what still works.
class SettingsEffects : public QObject {
    Q_OBJECT
public:
    // Follows what `notifier` announces and what `hotkeys` answers; `tray` gives the tray icon
    // (null when there is none).
    SettingsEffects(SettingsNotifier& notifier, HotkeyRegistry& hotkeys,
                    std::function<QSystemTrayIcon*()> tray, QObject* parent = nullptr);

    void start();
    void apply(const QString& key);

    // The notice for a show/hide hotkey that `owner` holds ("" when unknown).
    static QString conflictNotice(const QString& keys, const QString& owner);

private:
    void _onHotkeys();

    HotkeyRegistry& _hotkeys;
    std::function<QSystemTrayIcon*()> _tray;
    // The start-up answer has been looked at.
    bool _noticeShown = false;
};

} // namespace ks
