#pragma once

#include "app/core/log/ui_error_hub.h"
#include "channel/app_context.h"

#include <QCoreApplication>
#include <QQmlEngine>

extern void qml_register_types_Kestrova();

namespace ks {

// What both roles' entries do first: the module's QML types, its import path, and the
// engine's warnings routed to the error hub.
inline void prepareQmlEngine(QQmlEngine* engine) {
    qml_register_types_Kestrova();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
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

} // namespace ks
