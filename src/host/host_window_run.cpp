/*
 * Runs one host window from creation to shutdown, wiring window close to application quit and
 * handing the engine, window, content item, channel hub and arguments to the application entry.
 */
#include "host/host_window_run.h"

#include "channel/app_context.h"
#include "channel/method_channel.h"
#include "host/debug_log.h"
#include "host/window/host_window.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace ks {

int runHostWindow(HostWindow& host, ChannelHub& hub, const AppEntry& appEntry,
                  const std::function<void()>& created) {
    if (!host.create()) {
        DebugLog::line("[KS] window creation failed");
        return 1;
    }
    // Called before appEntry, so whatever it connects exists when the application starts.
    if (created)
        created();
    QCoreApplication* app = QCoreApplication::instance();
    QObject::connect(&host, &HostWindow::closed, app, &QCoreApplication::quit);
    AppContext context;
    context.engine = host.engine();
    context.window = host.window();
    context.contentItem = host.window()->contentItem();
    context.channels = &hub;
    // mid(1) drops the program path, leaving only the user's arguments.
    context.arguments = QCoreApplication::arguments().mid(1);
    appEntry(context);

    QCoreApplication::exec();
    DebugLog::line("[KS] message loop ended");
    host.shutdown();
    return 0;
}

} // namespace ks
