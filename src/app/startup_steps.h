#pragma once

#include <functional>

class QObject;

namespace ks {

// Start-up steps whose subsystems are still being built; each keeps its place in the order.
class StartupSteps {
public:
    // Stand-in for the capsule data provider's start (first weather refresh): completes at
    // once until the provider exists, then start-up continues with `next`.
    static void startCapsuleDataProvider(QObject* context, std::function<void()> next);
};

} // namespace ks
