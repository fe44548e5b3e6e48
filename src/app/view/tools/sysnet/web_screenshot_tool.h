#pragma once

#include "app/core/net/web_capture.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace ks {

// The web screenshot screen: an address, a viewport (or the full page) and the PNG it becomes.
class WebScreenshotTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QStringList viewports READ viewports CONSTANT)
    Q_PROPERTY(QString viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(bool fullPage READ fullPage WRITE setFullPage NOTIFY viewportChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString output READ output NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString shotUrl READ shotUrl NOTIFY stateChanged)
public:
    WebScreenshotTool(const ToolScreenContext& context, QObject* parent = nullptr);

    static QStringList viewports();
    // "1280x720" → 1280 × 720; an invalid size for anything else.
    static QSize viewportSize(const QString& text);
    // What a typed address means: http/https (a bare host gets https) or a local file; other
    // schemes give an empty address.
    static QUrl address(const QString& typed);

    QVariantMap texts() const;
    QString url() const { return _url; }
    void setUrl(const QString& url);
    QString viewport() const { return _viewport; }
    void setViewport(const QString& viewport);
    bool fullPage() const { return _fullPage; }
    void setFullPage(bool on);
    bool busy() const { return _busy; }
    QString output() const { return _output; }
    QString error() const { return _error; }
    QString shotUrl() const { return _shotUrl; }
    // Where the PNG goes.
    static QString outputPath();
    // Tests: skip the built-in engine.
    void setUseEngine(bool on) { _useEngine = on; }

    Q_INVOKABLE void capture();
    Q_INVOKABLE void open();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void leave();

signals:
    void urlChanged();
    void viewportChanged();
    void stateChanged();
    void finished();

private:
    void _done(const QString& error);

    ToolScreenContext _context;
    WebCapture _capture;
    QString _url;
    QString _viewport = QStringLiteral("1920x1080");
    bool _fullPage = false;
    bool _busy = false;
    bool _useEngine = true;
    QString _output;
    QString _error;
    QString _shotUrl;
};

} // namespace ks
