#include "host/host_main.h"

#include "channel/app_context.h"
#include "channel/method_channel.h"
#include "host/backend/backend_give_up_notice.h"
#include "host/backend/backend_launcher.h"
#include "host/debug_log.h"
#include "host/process_role.h"
#include "host/window/host_window.h"
#include "platform/web_view_setup.h"

#include <QApplication>
#include <QQuickWindow>

namespace ks {

int runHost(int argc, char** argv, const AppEntry& appEntry) {
    const ProcessRole role = currentProcessRole();
    // The embedded web view of the tool pages may need its sandbox settled before the
    // application object exists. Its shared OpenGL context is made when the first web view is
    // (so a start without one never loads the OpenGL driver), except when the user chose an
    // OpenGL scene graph: the windows' contexts must then share with it from the start.
    if (role == ProcessRole::Main) {
        platform::prepareWebView();
        if (!drawsWithSoftwareSceneGraph(role))
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    // Widgets are needed for the tray icon; the windows themselves are Qt Quick.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kestrova"));
    app.setQuitOnLastWindowClosed(false);

    DebugLog::format("[KS] start role=%s", role == ProcessRole::Capsule ? "capsule" : "main");
    // The capsule bar and the launcher are flat shapes, text and icons: Qt Quick's software
    // renderer draws them alike and spares the windows a graphics context (with a software
    // OpenGL driver, most of a process's memory and a frame of every open). Chosen before the
    // first window exists; a window keeps the scene graph it was made with.
    if (drawsWithSoftwareSceneGraph(role)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        DebugLog::line("[KS] scene graph: software");
    }
    // Main role: the backend runs before any window exists. The programs started here end
    // with this process, after the window's shutdown.
    BackendLauncher backends;
    if (role == ProcessRole::Main)
        backends.ensureBackends();

    ChannelHub hub;
    HostWindow host(role, &hub, HostPlatform::native());
    host.enableCapsuleLink();
    if (!host.create()) {
        DebugLog::line("[KS] window creation failed");
        return 1;
    }
    BackendGiveUpNotice::connect(backends, host.capsuleOutbox(), &host);
    // Quit on close: a window closed for good ends the process.
    QObject::connect(&host, &HostWindow::closed, &app, &QCoreApplication::quit);
    AppContext context;
    context.engine = host.engine();
    context.window = host.window();
    context.contentItem = host.window()->contentItem();
    context.channels = &hub;
    const QStringList all = app.arguments();
    context.arguments = all.mid(1);
    appEntry(context);

    app.exec();
    DebugLog::line("[KS] message loop ended");
    host.shutdown();
    return 0;
}

} // namespace ks
