#pragma once

#include "platform/autostart.h"

#include <QString>
#include <QVariantMap>

namespace ks {

// Keeps the log-in registration in step with the backend-side preference `auto_start`: read
// once the backend answers at start, and again whenever the preference is written.
class AutostartPreference {
public:
    AutostartPreference(platform::Autostart& autostart, QString program);

    // Applies `auto_start` from a `settings.get_all` answer ({"settings": {...}}) or from the
    // preference map itself. A map without a boolean `auto_start` changes nothing. Returns
    // false only when the registration could not be changed (the reason is logged).
    bool apply(const QVariantMap& answer);
    bool setEnabled(bool enabled);

private:
    platform::Autostart& _autostart;
    QString _program;
};

} // namespace ks
