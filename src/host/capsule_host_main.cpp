#include "host/capsule_host_main.h"

#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/host_window_run.h"
#include "host/process_role.h"
#include "host/window/host_window.h"

#include <QGuiApplication>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ks {

namespace {

// The bar's few threads (the QML loader, the X event reader, the bus connection) allocate
// little; one heap arena for all spares each of them an arena of its own, most of it idle.
void limitHeapArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace

int runCapsuleHost(int argc, char** argv, const AppEntry& appEntry) {
    limitHeapArenas();
    // No QApplication: the widget style, palette and font set up it brings are a few
    // megabytes the bar never draws with.
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kestrova"));
    app.setQuitOnLastWindowClosed(false);

    DebugLog::line("[KS] start role=capsule");
    // The capsule is a small bar of flat shapes and text: Qt Quick's software renderer draws
    // it alike and spares its process a graphics context (with a software OpenGL driver, most
    // of its memory). Chosen before the first window exists; a window keeps the scene graph
    // it was made with.
    if (drawsWithSoftwareSceneGraph(ProcessRole::Capsule)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        DebugLog::line("[KS] scene graph: software");
    }

    ChannelHub hub;
    HostWindow host(ProcessRole::Capsule, &hub, HostPlatform::native());
    return runHostWindow(host, hub, appEntry);
}

} // namespace ks
