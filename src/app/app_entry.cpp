#include "app/app_entry.h"

#include "app/capsule/main/capsule_controller.h"
#include "app/capsule/main/smtc_service.h"
#include "app/capsule_app.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/log/error_log.h"
#include "app/core/log/ks_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "app/startup_steps.h"
#include "app/tray.h"
#include "app/view/mini/mini_window_services.h"
#include "app/viewmodel/chat_vm.h"
#include "channel/app_context.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdlib>
#include <exception>

extern void qml_register_types_Kestrova();

namespace ks {

namespace {

void recordUiError(const QString& text, const QString& stack) {
    ErrorLog::appendRecord(QStringLiteral("UI_ERROR"), text, stack);
}

// Errors that escape everything end the process; write them down first.
[[noreturn]] void recordUncaughtAndAbort() {
    QString text = QStringLiteral("unknown error");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    ErrorLog::appendRecord(QStringLiteral("UNCAUGHT_ERROR"), text);
    std::abort();
}

void routeQmlErrors(QQmlEngine* engine) {
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            UiErrorHub::report(error.description(),
                               error.url().toString() + u':' + QString::number(error.line()));
    });
}

// Puts a root screen into the host's window, filling it.
void showRoot(const AppContext& context, const QString& file) {
    QQmlEngine* engine = context.engine;
    engine->rootContext()->setContextProperty(QStringLiteral("texts"),
                                              SDelegate::load(QStringLiteral("zh"), engine));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kestrova/") + file));
    QObject* object = component.beginCreate(engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        for (const QQmlError& error : component.errors())
            UiErrorHub::report(error.toString());
        delete object;
        return;
    }
    item->setParentItem(context.contentItem);
    item->setParent(context.window);
    component.completeCreate();
}

void prepareWindow(const AppContext& context, bool capsule) {
    QQuickWindow* window = context.window;
    Qt::WindowFlags flags = window->flags() | Qt::FramelessWindowHint;
    if (capsule)
        flags |= Qt::WindowStaysOnTopHint;
    // Kept off the taskbar: the window is reached by hotkey and tray, not by task switching.
    flags |= Qt::Tool;
    window->setFlags(flags);
    NativeWindow::stripLayeredStyle();
}

void startMain(const AppContext& context) {
    UiErrorHub::install(nullptr, recordUiError);
    std::set_terminate(recordUncaughtAndAbort);
    prepareWindow(context, false);
    // The process's backend client and chat view model, handed on by reference. They belong
    // to the application object, which outlives the window and every screen in it; screens
    // that QML creates find them in the root context.
    QObject* app = QCoreApplication::instance();
    auto* backend = new BackendClient(RpcConnection::instance(), StreamSubscriber::instance(), app);
    auto* chat = new ChatVm(*backend, TimerSource::system(), app);
    context.engine->rootContext()->setContextProperty(QLatin1String(BackendClient::kContextName),
                                                      backend);
    context.engine->rootContext()->setContextProperty(QLatin1String(ChatVm::kContextName), chat);
    // Everything the launcher screens use, handed over once.
    auto* launcher = MiniWindowServices::forMainProcess(*TimerSource::system(), *backend,
                                                        LocalFileIndex::instance(),
                                                        EverythingSearch::instance(), *chat, app);
    context.engine->rootContext()->setContextProperty(
        QLatin1String(MiniWindowServices::kContextName), launcher);
    // The capsule controller starts the media service as it comes up; started here as well
    // so music reaches the capsule whatever the root screen holds (a second start is a no-op).
    SmtcService::attach(context.channels);
    showRoot(context, QStringLiteral("CapsuleApp.qml"));
    SmtcService::start();
    QQuickWindow* window = context.window;
    StartupSteps::startCapsuleDataProvider(window, [window, backend] {
        NativeWindow::hideOffScreen();
        NativeWindow::showFromIdle();
        NativeWindow::setBlurHide(KSSettings::blurHide());
        window->show();
        AppTray::setup(window, isZh());
        StartupSteps::syncAutostart(*backend, window);
    });
}

void startCapsule(const AppContext& context) {
    // Lives until the event loop ends, and goes then, while the host's window still stands.
    auto* capsule = new CapsuleApp(context);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), [capsule] { delete capsule; });
    capsule->start();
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
    NativeWindow::attach(context.channels);
    CapsuleController::attach(context.channels);
    if (isCapsuleMode())
        startCapsule(context);
    else
        startMain(context);
}

} // namespace ks
