/*
 * Prepares the QML engine, then runs CapsuleApp until the event loop quits.
 */
#include "app/capsule_entry.h"

#include "app/capsule_app.h"
#include "app/role_entry.h"

namespace ks {

void capsuleAppMain(const AppContext& context) {
    prepareQmlEngine(context.engine);
    runUntilQuit<CapsuleApp>(context);
}

} // namespace ks
