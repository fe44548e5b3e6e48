#include "app/capsule_app.h"

#include "app/core/log/ui_debug_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/core/native_window.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "channel/capsule_frame.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcCapsuleShell, "kestrova.capsule.shell")

namespace ks {

namespace {

const QString kTexts = QStringLiteral("texts");

void trace(const QString& text) {
    qCDebug(lcCapsuleShell).noquote() << text;
    UiDebugLog::append(QStringLiteral("[capsule] ") + text);
}

// The capsule process's locale is fixed to Chinese.
std::unique_ptr<S> loadTexts() {
    return std::unique_ptr<S>(SDelegate::load(QStringLiteral("zh")));
}

} // namespace

CapsuleApp::CapsuleApp(const AppContext& context)
    : _context(context), _engine(context.engine), _settings(KSSettings::filePath()),
      _useSettings(_settings), _window(context.channels), _texts(loadTexts()),
      _windowOps(context.window), _pipe(capsuleLinkName(), *TimerSource::system()),
      _content(
          *_texts, [] { return QDateTime::currentDateTime(); },
          [this] {
              // Asked once a second: the settings the main process writes reach the bar
              // within that second.
              _settings.reloadIfChanged();
              return KSSettings::capWeather();
          }),
      _shapes(
          _content, _windowOps, *TimerSource::system(), [this] { return _uptime.elapsed(); },
          trace),
      _card(*TimerSource::system(),
            [](const QString& text) {
                if (QClipboard* clipboard = QGuiApplication::clipboard())
                    clipboard->setText(text);
            }),
      _model(_content, _shapes, _card, &_pipe, trace) {
    _uptime.start();
    _content.setPreferences({[] { return KSSettings::capClock(); },
                             [] {
                                 // Until the user picks one the line keeps its own gradient.
                                 const QString color = KSSettings::themeColor();
                                 return KSSettings::contains(QStringLiteral("theme_color")) &&
                                                QColor::isValidColorName(color)
                                            ? color
                                            : QString();
                             }});
    // Made here, not by QML: the engine must never take them for its own.
    for (QObject* object : std::initializer_list<QObject*>{&_content, &_shapes, &_card, &_model})
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    // The bar never takes the keyboard by itself; a click that opens the card does, so that
    // Escape reaches it, and a click elsewhere then folds it.
    if (QQuickWindow* window = _context.window) {
        QObject::connect(&_model, &CapsuleProcessShellModel::activateWindowRequested, window,
                         &QWindow::requestActivate);
        QObject::connect(&_model, &CapsuleProcessShellModel::raiseWindowRequested, window,
                         &QWindow::raise);
        QObject::connect(window, &QWindow::activeChanged, &_model,
                         [this, window] { _model.windowActiveChanged(window->isActive()); });
    }
}

CapsuleApp::~CapsuleApp() {
    _model.stop();
    delete _root;
    if (_engine)
        _engine->rootContext()->setContextProperty(kTexts, static_cast<QObject*>(nullptr));
}

void CapsuleApp::start() {
    _prepareWindow();
    _showRoot();
    _model.start();
    _settle.setSingleShot(true);
    _settle.setInterval(kSettleMs);
    QObject::connect(&_settle, &QTimer::timeout, [this] { _releaseStartupMemory(); });
    _settle.start();
}

// Start-up (compiling and instantiating the bar's screens, the first frames) leaves garbage in
// the script heap, components no screen holds any more and free blocks in the C heap that the
// idle bar never uses again. The bar lives for the whole session; this is most of its private
// memory.
void CapsuleApp::_releaseStartupMemory() {
    if (_engine) {
        _engine->collectGarbage();
        _engine->trimComponentCache();
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    trace(QStringLiteral("start-up memory released"));
}

void CapsuleApp::_prepareWindow() {
    QQuickWindow* window = _context.window;
    // Kept off the taskbar and above other windows: the capsule is reached by pointer only.
    window->setFlags(window->flags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::Tool);
    NativeWindow::stripLayeredStyle();
}

void CapsuleApp::_showRoot() {
    QQmlEngine* engine = _context.engine;
    engine->rootContext()->setContextProperty(kTexts, _texts.get());
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Kestrova/CapsuleProcessApp.qml")));
    QObject* object = component.beginCreate(engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        for (const QQmlError& error : component.errors())
            UiErrorHub::report(error.toString());
        delete object;
        return;
    }
    component.setInitialProperties(item, {{QStringLiteral("shell"), QVariant::fromValue(&_model)}});
    item->setParentItem(_context.contentItem);
    item->setParent(_context.window);
    component.completeCreate();
    _root = item;
}

} // namespace ks
