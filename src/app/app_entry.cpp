/*
 * Runs the process in one of two modes: if the capsule variable is set in the environment,
 * whatever its value, the capsule entry runs. Otherwise the QML engine is prepared and MainApp
 * runs until quit.
 */
#include "app/app_entry.h"

#include "app/capsule_entry.h"
#include "app/main_app.h"
#include "app/role_entry.h"

#include <QLocale>
#include <cstdlib>

namespace ks {

bool isCapsuleMode() {
    return std::getenv("KESTROVA_CAPSULE") != nullptr;
}

bool isZh() {
    // Matches any Chinese locale name, such as zh_CN or zh_TW.
    return QLocale::system().name().startsWith(QLatin1String("zh"));
}

void appMain(const AppContext& context) {
    if (isCapsuleMode()) {
        capsuleAppMain(context);
        return;
    }
    prepareQmlEngine(context.engine);
    runUntilQuit<MainApp>(context);
}

} // namespace ks
