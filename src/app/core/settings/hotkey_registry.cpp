#include "app/core/settings/hotkey_registry.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"

#include <QPointer>

namespace ks {

namespace {

void callHost(const QVariantMap& request, HotkeyRegistry::Answer answer) {
    whenSettled(
        NativeWindow::callHotkey(QStringLiteral("set_hotkeys"), request),
        [answer](QFuture<QVariant> f) {
            QVariantMap result;
            try {
                if (!f.isCanceled())
                    result = f.result().toMap();
            } catch (const std::exception& e) {
                KSLog::w(
                    QStringLiteral("hotkeys not applied: %1").arg(QString::fromUtf8(e.what())));
            }
            answer(result);
        });
}

} // namespace

bool HotkeyRegistry::awaitsRecording(const QString& settingKey) {
    // A combination grabbed system-wide is gone from every other program (Ctrl+Shift+V is a
    // terminal's paste, Ctrl+Shift+S an editor's Save As), so these rows' defaults are only
    // offered until the user records a shortcut. The launcher's own show/hide keeps its default.
    const QString action = actionFor(settingKey);
    return !action.isEmpty() && action != QLatin1String("show_hide") &&
           !KSSettings::contains(settingKey);
}

QString HotkeyRegistry::toGrab(const QString& settingKey) {
    // An empty text has the host grab nothing for the action.
    return awaitsRecording(settingKey) ? QString() : KSSettings::getString(settingKey, QString());
}

HotkeyRegistry::HotkeyRegistry(Transport transport, QObject* parent)
    : QObject(parent), _transport(transport ? std::move(transport) : Transport(callHost)) {}

void HotkeyRegistry::suspend() {
    ++_sent;
    _transport({{"suspended", true}}, [](const QVariantMap&) {});
}

void HotkeyRegistry::apply() {
    // The voice row keeps its shortcut under hotkey_screenshot and the OCR row under
    // hotkey_clipboard, the keys those rows have always written.
    const QVariantMap request{{"show_hide", KSSettings::hotkeyShowHide()},
                              {"voice_input", toGrab("hotkey_screenshot")},
                              {"screenshot_ocr", toGrab("hotkey_clipboard")},
                              {"ai_chat", toGrab("hotkey_ai")},
                              {"double_ctrl", KSSettings::hotkeyDoubleCtrl()},
                              {"suspended", false}};
    const quint64 sent = ++_sent;
    QPointer<HotkeyRegistry> self(this);
    _transport(request, [self, sent](const QVariantMap& answer) {
        // An answer overtaken by a newer request says nothing about what is grabbed now.
        if (!self || sent != self->_sent)
            return;
        self->_status = answer;
        emit self->changed();
    });
}

bool HotkeyRegistry::showHideTaken() const {
    return taken(QStringLiteral("show_hide"));
}

QString HotkeyRegistry::showHideOwner() const {
    return owner(QStringLiteral("show_hide"));
}

bool HotkeyRegistry::taken(const QString& action) const {
    const QVariantMap entry = _status.value(action).toMap();
    return !entry.isEmpty() && !entry.value(QStringLiteral("ok")).toBool();
}

QString HotkeyRegistry::owner(const QString& action) const {
    return _status.value(action).toMap().value(QStringLiteral("owner")).toString();
}

QString HotkeyRegistry::actionFor(const QString& settingKey) {
    if (settingKey == QLatin1String("hotkey_show_hide"))
        return QStringLiteral("show_hide");
    if (settingKey == QLatin1String("hotkey_screenshot"))
        return QStringLiteral("voice_input");
    if (settingKey == QLatin1String("hotkey_clipboard"))
        return QStringLiteral("screenshot_ocr");
    if (settingKey == QLatin1String("hotkey_ai"))
        return QStringLiteral("ai_chat");
    return {};
}

} // namespace ks
