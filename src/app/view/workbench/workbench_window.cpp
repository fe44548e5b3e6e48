/*
 * Owns the workbench's top-level window and the screen shown inside it. The constructor fills
 * `_deps` with window callbacks that reach the window through `this`. The window itself is made
 * once and kept until destruction. `open` places and shows the window and builds a WorkbenchFrame
 * with its QML item in a fresh context. `close`, the window manager's close event and the
 * destructor all save the geometry first and then tear the screen down.
 */
#include "workbench_window.h"

#include "app/core/log/ks_log.h"
#include "app/core/log/ui_error_hub.h"
#include "app/core/settings/settings.h"
#include "workbench_frame.h"
#include "workbench_geometry.h"
#include "workflow_recording.h"
#include "workbench_labels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <memory>
#include <utility>

namespace ks {

namespace {

const char kScreenUrl[] = "qrc:/qt/qml/Kestrova/Workbench.qml";

// The primary screen's area goes first, because WorkbenchGeometry::place falls back to the first
// area.
QList<QRect> workAreas() {
    QList<QRect> out;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        out << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            out << screen->availableGeometry();
    return out;
}

} // namespace

WorkbenchWindow::WorkbenchWindow(QQmlEngine* engine, WorkbenchDeps deps, Hooks hooks,
                                 const QString& geometryFile, QObject* parent)
    : QObject(parent), _engine(engine), _deps(std::move(deps)), _hooks(std::move(hooks)),
      _geometryFile(geometryFile.isEmpty() ? WorkbenchGeometry::defaultPath() : geometryFile) {
    // These callbacks do nothing, or return an empty rectangle, until `_makeWindow` has run.
    _deps.window.geometry = [this] {
        return _window ? _window->geometry() : QRect();
    };
    _deps.window.setGeometry = [this](const QRect& rect) {
        if (_window)
            _window->setGeometry(rect);
    };
    _deps.window.workArea = [this] {
        QScreen* screen = _window ? _window->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    };
    _deps.window.minimize = [this] {
        if (_window)
            _window->showMinimized();
    };
    _deps.window.backToCapsule = [this] {
        close();
    };
    _deps.window.quit = _hooks.quit;
    // A recording is made here only when the caller supplied none. It is parented to this object,
    // so it outlives each screen's frame.
    if (!_deps.recording) {
        _recording =
            new WorkflowRecording(_deps.backend, _deps.timers, WorkbenchTexts(true), {}, {}, this);
        _deps.recording = _recording;
    }
    _deps.acceptsIntents = [this] {
        // Intents count only while the workbench is visible and the launcher is not showing.
        return isOpen() && !(_hooks.launcherShown && _hooks.launcherShown());
    };
}

WorkbenchWindow::~WorkbenchWindow() {
    // The geometry is saved before the screen is torn down, because `_remember` reads the frame's
    // maximised state.
    if (isOpen())
        _remember();
    _endScreen();
    if (_window) {
        // Its own destruction sends events; none of them is ours to handle any more.
        _window->removeEventFilter(this);
        QQuickWindow* window = std::exchange(_window, nullptr);
        delete window;
    }
}

QQuickWindow* WorkbenchWindow::window() const {
    return _window;
}

WorkbenchFrame* WorkbenchWindow::frame() const {
    return _frame;
}

QQuickItem* WorkbenchWindow::screen() const {
    return _screen;
}

bool WorkbenchWindow::isOpen() const {
    return _window && _window->isVisible();
}

void WorkbenchWindow::_makeWindow() {
    if (_window)
        return;
    _window = new QQuickWindow();
    _window->setTitle(QStringLiteral("青梭"));
    // Our own title bar; the window manager still gives it a taskbar entry and focus.
    _window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    // The minimum size is set before placement, so the window is never shrunk below it.
    _window->setMinimumSize(QSize(WorkbenchGeometry::kMinWidth, WorkbenchGeometry::kMinHeight));
    _window->setColor(Qt::white);
    _window->setGeometry(
        WorkbenchGeometry::place(_rememberedGeometry(), workAreas()));
    _window->installEventFilter(this);
    // Minimised states are skipped, so the frame keeps the maximised state it had before
    // minimising.
    connect(_window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (_frame && state != Qt::WindowMinimized)
            _frame->setMaximisedBySystem(state == Qt::WindowMaximized);
    });
}

bool WorkbenchWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window manager's close (Alt+F4): the same as the close button.
    if (watched == _window && event->type() == QEvent::Close) {
        // The event is passed on unchanged, so the window still closes. This handler only saves
        // the geometry, ends the screen and tells listeners.
        _remember();
        _endScreen();
        emit openChanged();
    }
    return QObject::eventFilter(watched, event);
}

void WorkbenchWindow::_makeScreen() {
    // Without an engine there is no screen. The window still opens, but it is empty.
    if (_frame || !_engine)
        return;
    _frame = new WorkbenchFrame(_deps, true, this);
    // C++ ownership keeps QML's garbage collector from deleting a frame that `_endScreen` deletes
    // itself.
    QQmlEngine::setObjectOwnership(_frame, QQmlEngine::CppOwnership);
    _context = new QQmlContext(_engine->rootContext(), this);
    _context->setContextProperty(QStringLiteral("workbench"), _frame.data());
    QQmlComponent component(_engine, QUrl(QLatin1String(kScreenUrl)));
    // beginCreate followed by completeCreate lets the item be parented into the window before its
    // completion handlers run.
    QObject* object = component.beginCreate(_context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        for (const QQmlError& error : component.errors())
            UiErrorHub::report(error.toString());
        delete object;
    } else {
        // The visual parent makes the item draw in the window. The QObject parent ties its
        // lifetime to the window in case `_endScreen` never runs.
        item->setParentItem(_window->contentItem());
        item->setParent(_window);
        component.completeCreate();
        item->setFocus(true);
        _screen = item;
    }
    // The frame starts even when the QML failed to load.
    _frame->start();
    // The chat view model speaks the screen's language once the screen has been drawn.
    if (_deps.labels) {
        // The connection is held in a shared pointer so the lambda can disconnect itself after the
        // first swapped frame, which makes `install` run once per screen.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(_window, &QQuickWindow::frameSwapped, this, [this, connection] {
            disconnect(*connection);
            if (_frame && _deps.labels)
                _deps.labels->install(_frame->zh());
        });
    }
}

void WorkbenchWindow::_endScreen() {
    // Later, not now: the close button that got here is still running its handler.
    if (_screen) {
        // The item is hidden and unparented right away so it disappears now, although deletion
        // waits.
        _screen->setVisible(false);
        _screen->setParentItem(nullptr);
        _screen->deleteLater();
        _screen = nullptr;
    }
    if (_frame) {
        _frame->deleteLater();
        _frame = nullptr;
    }
    if (_context) {
        _context->deleteLater();
        _context = nullptr;
    }
}

// The setting is read at each call, so changing it takes effect at the next opening.
QRect WorkbenchWindow::_rememberedGeometry() const {
    // "记住窗口位置" off: every opening starts centred, whatever was saved.
    return KSSettings::windowRememberPosition() ? WorkbenchGeometry::load(_geometryFile) : QRect();
}

void WorkbenchWindow::open() {
    _makeWindow();
    // Placement is recomputed only when hidden. Opening an already visible window keeps it where
    // it is.
    if (!isOpen()) {
        _window->setGeometry(
            WorkbenchGeometry::place(_rememberedGeometry(), workAreas()));
    }
    _makeScreen();
    if (_hooks.foldLauncher)
        _hooks.foldLauncher();
    // A minimised window needs showNormal; show alone would leave it minimised.
    if (_window->windowState() == Qt::WindowMinimized)
        _window->showNormal();
    else
        _window->show();
    _window->raise();
    _window->requestActivate();
    emit openChanged();
}

void WorkbenchWindow::close() {
    if (!_window)
        return;
    // A hidden window's geometry is not saved again.
    if (_window->isVisible())
        _remember();
    _window->hide();
    _endScreen();
    emit openChanged();
}

void WorkbenchWindow::_remember() {
    if (!_window)
        return;
    // A maximised window keeps the geometry it had before: the next opening is a normal one.
    if (_frame && _frame->maximised())
        return;
    // A failed write is only logged; closing goes on.
    if (!WorkbenchGeometry::save(_geometryFile, _window->geometry()))
        KSLog::w(QStringLiteral("Workbench: could not remember the window geometry"));
}

} // namespace ks
