#include "host/process_role.h"

#include <cstdlib>

namespace ks {

bool isCapsuleEnvironment() {
    return std::getenv("KESTROVA_CAPSULE") != nullptr;
}

ProcessRole currentProcessRole() {
    return isCapsuleEnvironment() ? ProcessRole::Capsule : ProcessRole::Main;
}

} // namespace ks
