#include "app/startup_steps.h"

#include "app/capsule/capsule_data_provider.h"

#include <QPointer>

namespace ks {

void StartupSteps::startCapsuleDataProvider(QObject* context, std::function<void()> next) {
    // WORKAROUND: the launcher registers the provider's texts when it starts; until the real
    // launcher replaces the stand-in, its Chinese texts are registered here.
    CapsuleDataProvider::setTranslator([](const QString& key, const QStringList&) {
        return CapsuleDataProvider::launcherTextZh(key);
    });
    QPointer<QObject> guard(context);
    CapsuleDataProvider::instance().start([guard, next] {
        if (guard && next)
            next();
    });
}

} // namespace ks
