/*
 * Drives one capture at a time, from capture() to a single finished signal. When the built-in
 * engine is usable, a QML engine builds a hidden window from the inline QML. That window loads the
 * page, reports through its loaded and measured signals, and is grabbed into the output file.
 * Otherwise a headless browser process writes the screenshot itself. _busy marks a capture in
 * progress. _generation is bumped on every start, finish, cancel and destruction, so timers and
 * callbacks armed for an earlier capture do nothing. _finish is the one exit that reports: it
 * clears _busy, tears down the window, engine and process through _cleanup, and emits finished
 * once.
 */
#include "app/core/net/web_capture.h"

#include "app/core/log/ks_log.h"
#include "app/core/net/web_view_context.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

namespace ks {

namespace {

// The helper window: frameless, never focused, outside every screen so the user never sees
// it while the page renders.
// clang-format off
const char kWindowQml[] = R"qml(
import QtQuick
import QtQuick.Window
import QtWebEngine
Window {
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus | Qt.WindowTransparentForInput
    color: "white"
    signal loaded(bool ok, string error)
    signal measured(real height)
    function load(address) { view.url = address }
    function measure() {
        view.runJavaScript("Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0)",
                           function(h) { measured(h) })
    }
    WebEngineView {
        id: view
        anchors.fill: parent
        settings.showScrollBars: false
        onLoadingChanged: function(info) {
            if (info.status === WebEngineView.LoadSucceededStatus)
                loaded(true, "")
            else if (info.status === WebEngineView.LoadFailedStatus)
                loaded(false, info.errorString)
        }
    }
}
)qml";
// clang-format on

} // namespace

WebCapture::WebCapture(QObject* parent) : QObject(parent) {}

WebCapture::~WebCapture() {
    // Voids pending callbacks and tears down without emitting finished.
    ++_generation;
    _cleanup();
}

QStringList WebCapture::browserNames() {
    return {QStringLiteral("chromium"), QStringLiteral("chromium-browser"),
            QStringLiteral("google-chrome"), QStringLiteral("microsoft-edge")};
}

QString WebCapture::findBrowser() {
    for (const QString& name : browserNames()) {
        // The first name, in list order, that resolves on PATH wins.
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool WebCapture::hasWebEngine() {
    const QString qml = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    // Only checks that the module's qmldir file exists under the QML imports path; the module is
    // not loaded here.
    return QFileInfo::exists(QDir(qml).filePath(QStringLiteral("QtWebEngine/qmldir")));
}

void WebCapture::capture(const QUrl& url, QSize viewport, bool fullPage, const QString& output,
                         bool useEngine) {
    // A call made while a capture runs does nothing and gets no finished of its own.
    if (_busy)
        return;
    _busy = true;
    ++_generation;
    _url = url;
    _viewport = viewport;
    _fullPage = fullPage;
    _output = output;
    const int generation = _generation;
    // One deadline for the whole capture, whichever path takes it; the generation of a later
    // capture voids it.
    QTimer::singleShot(kTimeoutMs, this, [this, generation] {
        if (generation == _generation && _busy)
            _finish(QStringLiteral("timed out after %1 s").arg(kTimeoutMs / 1000));
    });
    // The engine needs its QML module, a GUI application and the shared OpenGL context. Lacking
    // any of these, the capture goes to a browser, and without one finished reports "no-engine".
    if (useEngine && hasWebEngine() &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && ensureWebViewContext()) {
        _captureWithEngine();
        return;
    }
    const QString browser = findBrowser();
    if (!browser.isEmpty()) {
        _captureWithBrowser(browser);
        return;
    }
    _finish(QStringLiteral("no-engine"));
}

void WebCapture::_captureWithEngine() {
    // The engine is a child of this and the component a child of the engine, so both go when
    // _cleanup releases the engine.
    _engine = new QQmlEngine(this);
    // Its imports may load on the engine's loader thread: made once it is ready.
    auto* component = new QQmlComponent(_engine, _engine);
    component->setData(QByteArray(kWindowQml), QUrl(QStringLiteral("memory:/WebCapture.qml")));
    if (component->isLoading()) {
        const int generation = _generation;
        connect(component, &QQmlComponent::statusChanged, this, [this, component, generation] {
            // Builds the window for the current capture once, when loading has ended.
            if (generation == _generation && _busy && !component->isLoading())
                _makeWindow(component);
        });
        return;
    }
    _makeWindow(component);
}

void WebCapture::_makeWindow(QQmlComponent* component) {
    QObject* made = component->isReady() ? component->create() : nullptr;
    _window = qobject_cast<QQuickWindow*>(made);
    if (!_window) {
        // An object that was made but is not a window is deleted.
        delete made;
        const QString why = component->errorString().trimmed();
        KSLog::w(QStringLiteral("web capture: %1").arg(why));
        const QString browser = findBrowser();
        if (!browser.isEmpty()) {
            // Tears down the failed engine but keeps _busy and _generation, so the same capture
            // and its deadline carry on through the browser.
            _cleanup();
            _captureWithBrowser(browser);
            return;
        }
        _finish(QStringLiteral("no-engine"));
        return;
    }
    _window->resize(_viewport);
    // Beyond the right edge of every screen.
    int right = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        right = qMax(right, screen->geometry().right());
    // Screens whose right edges are at 1919 and 3839 put the window at x 4039.
    _window->setPosition(right + 200, 0);
    // The window's QML signals carry plain values; string connections reach them.
    connect(_window, SIGNAL(loaded(bool, QString)), this, SLOT(_onLoaded(bool, QString)));
    connect(_window, SIGNAL(measured(double)), this, SLOT(_onMeasured(double)));
    _window->setVisible(true);
    // The address goes as a QVariant because the QML function's parameter is untyped.
    QMetaObject::invokeMethod(_window, "load", Q_ARG(QVariant, QVariant(_url)));
}

// Loaded: let late painting settle, then measure (a full page) or grab.
void WebCapture::_onLoaded(bool ok, const QString& error) {
    // A signal that arrives after the capture finished or was cancelled is ignored.
    if (!_busy || !_window)
        return;
    if (!ok) {
        // An empty error text from the page becomes "load failed".
        _finish(error.isEmpty() ? QStringLiteral("load failed") : error);
        return;
    }
    const int generation = _generation;
    // The generation check drops the settle step if the capture ended in the meantime.
    QTimer::singleShot(kSettleMs, this, [this, generation] {
        if (generation != _generation || !_busy || !_window)
            return;
        if (_fullPage)
            QMetaObject::invokeMethod(_window, "measure");
        else
            _grab();
    });
}

void WebCapture::_onMeasured(double height) {
    if (!_busy || !_window)
        return;
    // The height is clamped between the viewport height and kMaxHeight. With an 800-pixel
    // viewport, a 3000 page gives 3000, 500 gives 800, and 20000 gives 16384.
    _window->resize(_viewport.width(), qBound(_viewport.height(), int(height), kMaxHeight));
    const int generation = _generation;
    // A second settle lets the page lay out and paint at its new height before the grab.
    QTimer::singleShot(kSettleMs, this, [this, generation] {
        if (generation == _generation && _busy)
            _grab();
    });
}

void WebCapture::_grab() {
    if (!_window)
        return;
    // A null image means nothing was drawn and ends the capture with an error.
    const QImage image = _window->grabWindow();
    if (image.isNull()) {
        _finish(QStringLiteral("the page could not be drawn"));
        return;
    }
    // QSaveFile writes to a temporary file and only commit replaces the output, so a failed write
    // leaves no partial PNG under that name.
    QSaveFile file(_output);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        _finish(file.errorString());
        return;
    }
    _finish(QString());
}

void WebCapture::_captureWithBrowser(const QString& browser) {
    auto* process = new QProcess(this);
    _process = process;
    QStringList args{
        QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--hide-scrollbars"), QStringLiteral("--screenshot=") + _output,
        QStringLiteral("--window-size=%1,%2").arg(_viewport.width()).arg(_viewport.height())};
    // Chromium will not start its sandbox as root.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    // The encoded address goes last, after all the switches.
    args << QString::fromLatin1(_url.toEncoded());
    const int generation = _generation;
    connect(process, &QProcess::finished, this,
            [this, process, generation](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (generation != _generation || !_busy)
                    return;
                // Otherwise the browser's standard error, trimmed, becomes the error text, which
                // may be empty.
                if (status == QProcess::NormalExit && code == 0 && QFileInfo::exists(_output))
                    _finish(QString());
                else
                    _finish(QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
            });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, generation](QProcess::ProcessError e) {
                // Only a failure to start is handled here, since such a process emits no finished;
                // other errors are left to the finished handler.
                if (e != QProcess::FailedToStart || generation != _generation || !_busy)
                    return;
                process->deleteLater();
                _finish(process->errorString());
            });
    QFile::remove(_output); // an old screenshot must not pass for a new one
    process->start(browser, args);
}

void WebCapture::cancel() {
    if (!_busy)
        return;
    // Voids the deadline and settle timers; unlike _finish, nothing is emitted.
    ++_generation;
    _busy = false;
    _cleanup();
}

void WebCapture::_finish(const QString& error) {
    if (!_busy)
        return;
    // The _busy check lets finished fire at most once per capture. Clearing and cleaning up before
    // the emit lets a handler start the next capture without its window being torn down
    // afterwards.
    _busy = false;
    ++_generation;
    _cleanup();
    emit finished(error);
}

void WebCapture::_cleanup() {
    if (_window) {
        // Hidden at once; the deletion itself waits for the event loop.
        _window->setProperty("visible", false);
        _window->deleteLater();
    }
    _window = nullptr;
    if (_engine) {
        _engine->deleteLater();
        _engine = nullptr;
    }
    if (_process) {
        // Disconnected before the kill, so the killed browser's finished signal reports nothing;
        // it is then given up to 2 s to end.
        _process->disconnect(this);
        _process->kill();
        _process->waitForFinished(2000);
        _process->deleteLater();
    }
}

} // namespace ks
