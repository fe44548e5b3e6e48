/*
 * Points TEMP and LOCALAPPDATA into the rig's folder before settings are made; start exports the
 * bridge folder only after the backend starts.
 */
#include "support/backend_rig.h"

namespace ks::test {

BackendRig::BackendRig() {
    env.set("TEMP", dir.filePath("tmp"));
    env.set("LOCALAPPDATA", dir.filePath("local"));
    settings = std::make_unique<OwnSettings>();
}

BackendRig::~BackendRig() = default;

bool BackendRig::start() {
    if (!backend.start())
        return false;
    env.set("KESTROVA_BRIDGE_DIR", backend.bridgeDir());
    return true;
}

} // namespace ks::test
