#include "app/core/settings/autostart_preference.h"

#include <QLoggingCategory>

namespace ks {

Q_LOGGING_CATEGORY(lcAutostart, "kestrova.autostart")

AutostartPreference::AutostartPreference(platform::Autostart& autostart, QString program)
    : _autostart(autostart), _program(std::move(program)) {}

bool AutostartPreference::apply(const QVariantMap& answer) {
    const QVariant nested = answer.value(QStringLiteral("settings"));
    const QVariantMap preferences =
        nested.typeId() == QMetaType::QVariantMap ? nested.toMap() : answer;
    const QVariant value = preferences.value(QStringLiteral("auto_start"));
    // A backend that keeps no such preference, or a wrong type, is no reason to change what the
    // user has.
    if (value.typeId() != QMetaType::Bool)
        return true;
    return setEnabled(value.toBool());
}

bool AutostartPreference::setEnabled(bool enabled) {
    // An entry is always rewritten when on: the program may have moved since it was made.
    if (!enabled && !_autostart.isEnabled())
        return true;
    const platform::AutostartResult result = _autostart.setEnabled(enabled, _program.toStdString());
    if (!result.ok)
        qCWarning(lcAutostart).noquote()
            << "autostart not changed:" << QString::fromStdString(result.error);
    return result.ok;
}

} // namespace ks
