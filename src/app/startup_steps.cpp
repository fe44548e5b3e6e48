/*
 * Gathers main-process start-up steps that finish later. One is a translator for the capsule's
 * weather texts. Another is a guarded continuation once the capsule data provider starts. The last
 * is a backend round-trip that hands over the AI key and aligns the log-in start entry with the
 * backend's settings.
 */
#include "app/startup_steps.h"

#include "app/core/backend/backend_client.h"
#include "app/core/settings/autostart_preference.h"
#include "app/view/mini/mini_catalogue.h"
#include "app/view/workbench/settings_page.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace ks {

CapsuleDataProvider::Translator StartupSteps::weatherTexts() {
    return [](const QString& key, const QStringList& args) {
        return mini::capsuleText(key, QVariantList(args.begin(), args.end()));
    };
}

void StartupSteps::startCapsuleDataProvider(CapsuleDataProvider& provider, QObject* context,
                                            std::function<void()> next) {
    // The QPointer makes the continuation do nothing when context was destroyed before the
    // provider calls back. An empty next is skipped the same way.
    QPointer<QObject> guard(context);
    provider.start([guard, next] {
        if (guard && next)
            next();
    });
}

void StartupSteps::syncAutostart(BackendClient& backend, QObject* context) {
    using namespace std::chrono_literals;
    backend.callRpc(
        QStringLiteral("settings.get_all"), {}, 10s, context,
        [&backend, context](const std::optional<QVariantMap>& answer) {
            // An empty answer leaves both the key and the autostart entry untouched.
            if (!answer)
                return;
            SettingsPage::handOverKey(backend, answer->value(QStringLiteral("settings")).toMap(),
                                      context);
            const std::unique_ptr<platform::Autostart> autostart = platform::createAutostart();
            AutostartPreference(*autostart, QCoreApplication::applicationFilePath()).apply(*answer);
        });
}

} // namespace ks
