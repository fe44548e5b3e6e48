#include "app/startup_steps.h"

#include <QTimer>

namespace ks {

void StartupSteps::startCapsuleDataProvider(QObject* context, std::function<void()> next) {
    QTimer::singleShot(0, context, std::move(next));
}

} // namespace ks
