#include "web_view_context.h"

#include "app/core/log/ks_log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

// Qt's own setter of the context behind QOpenGLContext::globalShareContext(), exported by Qt
// GUI for its web engine; the public way (Qt::AA_ShareOpenGLContexts) makes the context as the
// application object comes up, whether a web view is ever shown or not.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ks {

bool ensureWebViewContext() {
    if (QOpenGLContext::globalShareContext())
        return true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    static bool failed = false;
    if (failed)
        return false;
    // Owned by the application, so it outlives every web view and goes with the process.
    auto* context = new QOpenGLContext(app);
    if (!context->create()) {
        delete context;
        failed = true;
        KSLog::w(QStringLiteral("web view: no OpenGL context could be made"));
        return false;
    }
    qt_gl_set_global_share_context(context);
    // What the web engine looks for to know the windows' contexts are shared with it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

} // namespace ks
