#include "app/app_entry.h"

#include "app/capsule_app.h"
#include "app/core/log/ui_error_hub.h"
#include "app/main_app.h"
#include "channel/app_context.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <cstdlib>

extern void qml_register_types_Kestrova();

namespace ks {

namespace {

void routeQmlErrors(QQmlEngine* engine) {
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            UiErrorHub::report(error.description(),
                               error.url().toString() + u':' + QString::number(error.line()));
    });
}

// The process role's owner lives until the event loop ends, and goes then, while the host's
// window still stands.
template <class Owner> void runUntilQuit(const AppContext& context) {
    auto* owner = new Owner(context);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), [owner] { delete owner; });
    owner->start();
}

} // namespace

bool isCapsuleMode() {
    return std::getenv("KESTROVA_CAPSULE") != nullptr;
}

bool isZh() {
    return QLocale::system().name().startsWith(QLatin1String("zh"));
}

void appMain(const AppContext& context) {
    qml_register_types_Kestrova();
    context.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    routeQmlErrors(context.engine);
    if (isCapsuleMode())
        runUntilQuit<CapsuleApp>(context);
    else
        runUntilQuit<MainApp>(context);
}

} // namespace ks
