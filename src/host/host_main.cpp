#include "host/host_main.h"

#include "channel/method_channel.h"
#include "host/backend/backend_give_up_notice.h"
#include "host/backend/backend_launcher.h"
#include "host/capsule_host_main.h"
#include "host/debug_log.h"
#include "host/host_window_run.h"
#include "host/process_role.h"
#include "host/tray_menu.h"
#include "host/window/host_window.h"
#include "platform/web_view_setup.h"

#include <QApplication>
#include <QQuickWindow>

namespace ks {

int runHost(int argc, char** argv, const AppEntry& appEntry) {
    if (currentProcessRole() == ProcessRole::Capsule)
        return runCapsuleHost(argc, argv, appEntry);
    // The embedded web view of the tool pages may need its sandbox settled before the
    // application object exists. Its shared OpenGL context is made when the first web view is
    // (so a start without one never loads the OpenGL driver), except when the user chose an
    // OpenGL scene graph: the windows' contexts must then share with it from the start.
    platform::prepareWebView();
    const bool software = drawsWithSoftwareSceneGraph(ProcessRole::Main);
    if (!software)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Widgets are needed for the tray icon; the windows themselves are Qt Quick.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kestrova"));
    app.setQuitOnLastWindowClosed(false);

    DebugLog::line("[KS] start role=main");
    // The launcher is flat shapes, text and icons: Qt Quick's software renderer draws it alike
    // and spares the window a graphics context (with a software OpenGL driver, most of the
    // process's memory and a frame of every open). Chosen before the first window exists; a
    // window keeps the scene graph it was made with.
    if (software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        DebugLog::line("[KS] scene graph: software");
    }
    // The backend runs before any window exists. The programs started here end with this
    // process, after the window's shutdown.
    BackendLauncher backends;
    backends.ensureBackends();

    ChannelHub hub;
    HostWindow host(ProcessRole::Main, &hub, HostPlatform::native());
    host.enableCapsuleLink();
    host.setTrayMenu(TrayMenu::factory());
    return runHostWindow(host, hub, appEntry, [&] {
        BackendGiveUpNotice::connect(backends, host.capsuleOutbox(), &host);
    });
}

} // namespace ks
