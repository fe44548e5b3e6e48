/*
 * Defines the app's logging category and sends warnings to it without quoting.
 */
#include "app/core/log/ks_log.h"

Q_LOGGING_CATEGORY(lcApp, "kestrova.app")

namespace ks {

void KSLog::w(const QString& message) {
    qCWarning(lcApp).noquote() << message;
}

} // namespace ks
