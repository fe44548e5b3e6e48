/*
 * Implements each CapsuleAPI call by writing its name and arguments to the debug log; none of them
 * changes state or shows anything on a capsule.
 */
#include "app/capsule/capsule_api.h"

#include <QLoggingCategory>

// Every call below is traced under this one category, so Qt's logging rules turn all of these
// traces on or off together.
Q_LOGGING_CATEGORY(lcCapsuleApi, "kestrova.capsule.api")

namespace ks {

void CapsuleAPI::idle() {
    qCDebug(lcCapsuleApi) << "idle";
}

void CapsuleAPI::loading(const QString& text) {
    qCDebug(lcCapsuleApi) << "loading" << text;
}

void CapsuleAPI::success(const QString& text) {
    qCDebug(lcCapsuleApi) << "success" << text;
}

void CapsuleAPI::error(const QString& text) {
    qCDebug(lcCapsuleApi) << "error" << text;
}

void CapsuleAPI::notify(const QString& text) {
    qCDebug(lcCapsuleApi) << "notify" << text;
}

void CapsuleAPI::music(const QString& title, const QString& artist, double progress) {
    qCDebug(lcCapsuleApi) << "music" << title << artist << progress;
}

void CapsuleAPI::updateProgress(double progress) {
    qCDebug(lcCapsuleApi) << "updateProgress" << progress;
}

} // namespace ks
