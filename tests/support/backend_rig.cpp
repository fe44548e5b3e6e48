#include "support/backend_rig.h"

#include "app/core/settings/settings.h"

namespace ks::test {

BackendRig::BackendRig() {
    env.set("TEMP", dir.filePath("tmp"));
    env.set("LOCALAPPDATA", dir.filePath("local"));
    KSSettings::resetForTesting();
}

BackendRig::~BackendRig() {
    KSSettings::resetForTesting();
}

bool BackendRig::start() {
    if (!backend.start())
        return false;
    env.set("KESTROVA_BRIDGE_DIR", backend.bridgeDir());
    return true;
}

} // namespace ks::test
