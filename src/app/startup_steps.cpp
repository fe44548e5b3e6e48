#include "app/startup_steps.h"

#include "app/capsule/capsule_data_provider.h"

#include <QPointer>

namespace ks {

void StartupSteps::startCapsuleDataProvider(QObject* context, std::function<void()> next) {
    // The provider's texts come from the launcher, which registered them when it started.
    QPointer<QObject> guard(context);
    CapsuleDataProvider::instance().start([guard, next] {
        if (guard && next)
            next();
    });
}

} // namespace ks
