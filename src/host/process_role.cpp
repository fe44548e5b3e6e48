/*
 * Derives the process role and renderer choice from environment variables, read afresh on every
 * call.
 */
#include "host/process_role.h"

#include <cstdlib>

namespace ks {

bool isCapsuleEnvironment() {
    return std::getenv("KESTROVA_CAPSULE") != nullptr;
}

ProcessRole currentProcessRole() {
    return isCapsuleEnvironment() ? ProcessRole::Capsule : ProcessRole::Main;
}

bool drawsWithSoftwareSceneGraph([[maybe_unused]] ProcessRole role) {
    const char* chosen = std::getenv("QT_QUICK_BACKEND");
    // An empty QT_QUICK_BACKEND counts as unset.
    return chosen == nullptr || *chosen == '\0';
}

} // namespace ks
