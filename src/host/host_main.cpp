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

namespace ks {

int runHost(int argc, char** argv, const AppEntry& appEntry) {
    if (currentProcessRole() == ProcessRole::Capsule)
        return runCapsuleHost(argc, argv, appEntry);
    // The embedded web view of the tool pages shares the windows' OpenGL contexts and may need
    // its sandbox settled; both must be done before the application object exists. Only the
    // main process shows web views: the shared context is made as the application object comes
    // up and loads the OpenGL driver, which in the capsule process (software scene graph) would
    // be most of its memory for nothing.
    platform::prepareWebView();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Widgets are needed for the tray icon; the windows themselves are Qt Quick.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kestrova"));
    app.setQuitOnLastWindowClosed(false);

    DebugLog::line("[KS] start role=main");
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
