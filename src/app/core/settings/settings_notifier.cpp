/*
 * Gives one process-wide notifier, made on first call and kept until exit.
 */
#include "app/core/settings/settings_notifier.h"

namespace ks {

SettingsNotifier& SettingsNotifier::instance() {
    static SettingsNotifier notifier;
    return notifier;
}

} // namespace ks
