/*
 * Turns stored settings into effects outside the store: tray icon visibility, the
 * close/minimise-to-tray flags sent to the host window, the log-in start entry, and the hotkeys
 * grabbed again. start() runs the start-up effects once. After that, apply() handles each key the
 * notifier announces, and _onHotkeys() reads the registry's answers. Only the first answer can
 * raise a capsule notice.
 */
#include "app/settings_effects.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/settings/autostart_preference.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "app/l10n/launcher_settings_texts.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <utility>

namespace ks {

namespace {

// Both flags travel together, so a change to either key resends the pair. The reply is awaited
// only to log an exception as a warning, and a cancelled call is dropped silently.
void sendTrayBehaviour() {
    whenSettled(
        NativeWindow::call(QStringLiteral("setTrayBehaviour"),
                           QVariantMap{{"close", KSSettings::closeToTray()},
                                       {"minimize", KSSettings::minimizeToTray()}}),
        [](QFuture<QVariant> f) {
            try {
                if (!f.isCanceled())
                    f.waitForFinished();
            } catch (const std::exception& e) {
                KSLog::w(
                    QStringLiteral("tray behaviour not set: %1").arg(QString::fromUtf8(e.what())));
            }
        });
}

} // namespace

SettingsEffects::SettingsEffects(SettingsNotifier& notifier, HotkeyRegistry& hotkeys,
                                 std::function<QSystemTrayIcon*()> tray, QObject* parent)
    : QObject(parent), _hotkeys(hotkeys), _tray(std::move(tray)) {
    connect(&notifier, &SettingsNotifier::changed, this, &SettingsEffects::apply);
    connect(&_hotkeys, &HotkeyRegistry::changed, this, &SettingsEffects::_onHotkeys);
}

// Only tray_icon goes through apply(). start_on_boot is not applied here, so the log-in entry
// changes only when that key is announced. The registry's first changed signal after this is the
// one _onHotkeys treats as the start-up answer.
void SettingsEffects::start() {
    apply(QStringLiteral("tray_icon"));
    sendTrayBehaviour();
    _hotkeys.apply();
}

void SettingsEffects::apply(const QString& key) {
    if (key == QLatin1String("tray_icon")) {
        // An empty function and a null icon both mean there is no tray, and the key is then
        // ignored.
        if (QSystemTrayIcon* icon = _tray ? _tray() : nullptr)
            icon->setVisible(KSSettings::trayIcon());
    } else if (key == QLatin1String("close_to_tray") || key == QLatin1String("minimize_to_tray")) {
        sendTrayBehaviour();
    } else if (key == QLatin1String("start_on_boot")) {
        // A fresh platform object is made per change, and the preference writes or removes the
        // entry for this executable's path.
        const std::unique_ptr<platform::Autostart> autostart = platform::createAutostart();
        AutostartPreference(*autostart, QCoreApplication::applicationFilePath())
            .setEnabled(KSSettings::startOnBoot());
    }
}

// An empty owner becomes the generic other-program text. For example, keys "Ctrl+Space" select
// hkNotice, and any other keys select hkNoticeNoFallback, both filled with keys and holder.
QString SettingsEffects::conflictNotice(const QString& keys, const QString& owner) {
    const QString holder = owner.isEmpty() ? mini::stext("hkOtherProgram") : owner;
    // The keyboard observer still sees Ctrl+Space and opens at Space key-up; nothing stands in
    // for any other combination.
    return mini::stext(keys == QLatin1String("Ctrl+Space") ? "hkNotice" : "hkNoticeNoFallback")
        .arg(keys, holder);
}

void SettingsEffects::_onHotkeys() {
    const HotkeyRegistry& registry = _hotkeys;
    // Only the answer to the start-up request speaks; a combination the user picks later is
    // reported on the settings page.
    if (std::exchange(_noticeShown, true) || !registry.showHideTaken())
        return;
    // A missing show_hide or keys entry yields an empty string, which conflictNotice treats as not
    // Ctrl+Space.
    const QString keys = registry.status()
                             .value(QStringLiteral("show_hide"))
                             .toMap()
                             .value(QStringLiteral("keys"))
                             .toString();
    const QString notice = conflictNotice(keys, registry.showHideOwner());
    KSLog::w(QStringLiteral("hotkey taken: ") + notice);
    CapsuleAPI::notify(notice);
}

} // namespace ks
