#include "app/main_app.h"

#include "app/app_entry.h"
#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/core/log/error_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/core/settings/autostart_preference.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "app/settings_effects.h"
#include "app/startup_steps.h"
#include "app/tray.h"
#include "app/view/tools/sysnet/sysnet_texts.h"
#include "app/view/workbench/system_dialogs.h"
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <exception>
#include <initializer_list>

namespace ks {

namespace {

const QString kTexts = QStringLiteral("texts");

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

// The main process's locale is fixed to Chinese.
std::unique_ptr<S> loadTexts() {
    return std::unique_ptr<S>(SDelegate::load(QStringLiteral("zh")));
}

} // namespace

MainApp::MainApp(const AppContext& context)
    : _context(context), _engine(context.engine), _settings(KSSettings::filePath()),
      _useSettings(_settings), _secrets(KSScrets::filePath()), _useSecrets(_secrets),
      _window(context.channels), _texts(loadTexts()), _connection(_subscriber),
      _backend(_connection, _subscriber),
      _chat(_backend, TimerSource::system(), nullptr, _texts.get(), &_labels),
      _index(LocalFileIndex::defaultConfig()),
      _search(EverythingSearch::defaultConfig(), EverythingSystem::create()),
      _smtc(context.channels), _weather(StartupSteps::weatherTexts()),
      _desk(*TimerSource::system()) {
    _shellServices.hub = context.channels;
    _shellServices.smtc = &_smtc;
    _shellServices.texts = _texts.get();
    // Made here, not by QML: the engine must never take them for its own.
    for (QObject* object :
         std::initializer_list<QObject*>{_texts.get(), &_backend, &_chat, &_index, &_shellServices})
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    // Everything the launcher screens use, handed over once.
    _launcher.reset(MiniWindowServices::forMainProcess(
        *TimerSource::system(), _backend, _index, _search, _chat, _settingsNotifier, _hotkeys,
        nullptr, &_desk.clipboard(), &_desk.scheduler()));
    QQmlEngine::setObjectOwnership(_launcher.get(), QQmlEngine::CppOwnership);
    _makeWorkbench();
}

void MainApp::_makeWorkbench() {
    auto launcherShown = [] {
        const CapsuleController* c = CapsuleController::current();
        return c && c->data().mode == CapsuleMode::Mini;
    };
    WorkbenchWindow::Hooks hooks;
    // Ending the host's window ends the application, as the host's own "退出青梭" does.
    hooks.quit = [window = QPointer<QQuickWindow>(_context.window)] {
        if (window)
            window->close();
    };
    hooks.foldLauncher = [launcherShown] {
        if (launcherShown())
            CapsuleController::current()->goTo(CapsuleMode::Capsule);
    };
    hooks.launcherShown = launcherShown;
    WorkbenchDeps deps{_backend, *TimerSource::system(), _launcher->deps().shell, &_chat};
    deps.dialogs = systemDialogs();
    deps.labels = &_labels;
    deps.setAutostart = [](bool enabled) {
        const std::unique_ptr<platform::Autostart> autostart = platform::createAutostart();
        return AutostartPreference(*autostart, QCoreApplication::applicationFilePath())
            .setEnabled(enabled);
    };
    _workbench = std::make_unique<WorkbenchWindow>(_engine, std::move(deps), std::move(hooks));
    QQmlEngine::setObjectOwnership(_workbench.get(), QQmlEngine::CppOwnership);
}

// The tray's "打开青梭", the show_main event and the capsule's "open_main" button open the
// workbench.
void MainApp::_routeToWorkbench() {
    CapsuleController* controller = CapsuleController::current();
    if (!controller)
        return;
    WorkbenchWindow* workbench = _workbench.get();
    controller->setMainOpener([workbench] { workbench->open(); });
    controller->setButton(QStringLiteral("open_main"), [workbench] { workbench->open(); });
    QQmlEngine::setObjectOwnership(&_downloads, QQmlEngine::CppOwnership);
    _downloads.onEnded = [](const QString& name, const QString& error) {
        if (error.isEmpty())
            CapsuleAPI::success(sysnet::dlDone() + name);
        else
            CapsuleAPI::error(sysnet::dlFailed() + name);
    };
}

MainApp::~MainApp() {
    delete _tray.data();
    delete _root;
    _workbench.reset();
    if (_engine) {
        QQmlContext* root = _engine->rootContext();
        for (const QString& name : {kTexts, QString::fromLatin1(BackendClient::kContextName),
                                    QString::fromLatin1(ChatVm::kContextName),
                                    QString::fromLatin1(CapsuleShellServices::kContextName),
                                    QString::fromLatin1(MiniWindowServices::kContextName),
                                    QString::fromLatin1(WorkbenchWindow::kContextName)})
            root->setContextProperty(name, static_cast<QObject*>(nullptr));
    }
    _smtc.stop();
}

void MainApp::start() {
    UiErrorHub::install(nullptr, recordUiError);
    std::set_terminate(recordUncaughtAndAbort);
    _prepareWindow();
    _publish();
    // The capsule controller starts the media service as it comes up; started here as well
    // so music reaches the capsule whatever the root screen holds (a second start is a no-op).
    _showRoot();
    _routeToWorkbench();
    _desk.start();
    _smtc.start();
    StartupSteps::startCapsuleDataProvider(_weather, &_lifetime, [this] { _afterFirstWeather(); });
}

void MainApp::_prepareWindow() {
    QQuickWindow* window = _context.window;
    // Kept off the taskbar: the window is reached by hotkey and tray, not by task switching.
    window->setFlags(window->flags() | Qt::FramelessWindowHint | Qt::Tool);
    NativeWindow::stripLayeredStyle();
}

// Screens that QML creates (the shell, the launcher) find the services in the root context.
void MainApp::_publish() {
    QQmlContext* root = _context.engine->rootContext();
    root->setContextProperty(kTexts, _texts.get());
    root->setContextProperty(QLatin1String(BackendClient::kContextName), &_backend);
    root->setContextProperty(QLatin1String(ChatVm::kContextName), &_chat);
    root->setContextProperty(QLatin1String(CapsuleShellServices::kContextName), &_shellServices);
    root->setContextProperty(QLatin1String(MiniWindowServices::kContextName), _launcher.get());
    root->setContextProperty(QLatin1String(WorkbenchWindow::kContextName), _workbench.get());
}

void MainApp::_showRoot() {
    QQmlEngine* engine = _context.engine;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kestrova/CapsuleApp.qml")));
    QObject* object = component.beginCreate(engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        for (const QQmlError& error : component.errors())
            UiErrorHub::report(error.toString());
        delete object;
        return;
    }
    item->setParentItem(_context.contentItem);
    item->setParent(_context.window);
    component.completeCreate();
    _root = item;
}

CapsuleShellState* MainApp::shell() const {
    return _root ? _root->findChild<CapsuleShellState*>() : nullptr;
}

void MainApp::_afterFirstWeather() {
    NativeWindow::hideOffScreen();
    NativeWindow::showFromIdle();
    NativeWindow::setBlurHide(KSSettings::blurHide());
    _context.window->show();
    _shown = true;
    // A child of the host's window: the host finds the icon there and takes over its clicks
    // and its menu ("打开青梭", "退出青梭").
    _tray = AppTray::setup(_context.window, isZh());
    StartupSteps::syncAutostart(_backend, &_lifetime);
    QPointer<QSystemTrayIcon> tray = _tray;
    (new SettingsEffects(
         _settingsNotifier, _hotkeys, [tray] { return tray.data(); }, &_lifetime))
        ->start();
}

} // namespace ks
