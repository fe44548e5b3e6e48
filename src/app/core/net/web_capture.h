#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QProcess;

namespace ks {

// Renders a web page at a viewport size into a PNG. The built-in web engine draws the page in
// a helper window of its own, kept away from the user's screen, which is grabbed once the page
// has loaded (and, for a full page, grown to the page's height). When the web engine cannot be
// loaded, a Chromium-family browser found on PATH takes the screenshot in headless mode.
class WebCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kSettleMs = 800;    // after the load, for late painting
    static constexpr int kMaxHeight = 16384; // a full page is cut here

    explicit WebCapture(QObject* parent = nullptr);
    ~WebCapture() override;

    // The browsers looked for on PATH, in order.
    static QStringList browserNames();
    // The first of them found on PATH, or "".
    static QString findBrowser();
    // Whether the built-in engine's QML module is installed.
    static bool hasWebEngine();

    // `useEngine` false skips the built-in engine (tests of the fallback).
    void capture(const QUrl& url, QSize viewport, bool fullPage, const QString& output,
                 bool useEngine = true);
    void cancel();
    bool busy() const { return _busy; }

signals:
    // `error` empty on success; then `output` holds the PNG.
    void finished(const QString& error);

private slots:
    void _onLoaded(bool ok, const QString& error);
    void _onMeasured(double height);

private:
    void _captureWithEngine();
    void _makeWindow(QQmlComponent* component);
    void _captureWithBrowser(const QString& browser);
    void _grab();
    void _finish(const QString& error);
    void _cleanup();

    QUrl _url;
    QSize _viewport;
    bool _fullPage = false;
    QString _output;
    bool _busy = false;
    int _generation = 0;
    QQmlEngine* _engine = nullptr;
    QPointer<QQuickWindow> _window;
    QPointer<QProcess> _process;
};

} // namespace ks
