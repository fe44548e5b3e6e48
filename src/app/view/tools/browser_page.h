#pragma once

#include "tool_screen_context.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The launcher's browser tab, and the backend's tool pages shown in it. The embedded view is
// confined: only pages of the local backend and the address the user typed load inside it;
// any other link goes to the user's own browser. Without the web component installed the
// page says so and offers to open the address in the browser instead.
class BrowserPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the browser page for its tab")
    Q_PROPERTY(QUrl initialUrl READ initialUrl CONSTANT)
    Q_PROPERTY(QString currentAddress READ currentAddress NOTIFY changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(bool webEngineAvailable READ webEngineAvailable CONSTANT)
public:
    static constexpr char kStartPage[] = "https://cn.bing.com/";

    BrowserPage(const ToolScreenContext& context, QObject* parent = nullptr);

    // Trimmed; empty → the start page; without "http://" or "https://" → "https://" + it.
    static QString normalizeAddress(const QString& address);
    // A page on this machine's loopback interface over http(s).
    static bool isLoopbackPage(const QUrl& url);
    // Whether the Qt WebEngine QML module is installed (and not switched off by KS_NO_WEBENGINE).
    static bool webEngineInstalled();

    QUrl initialUrl() const { return _initial; }
    QString currentAddress() const { return _current; }
    bool loading() const { return _loading; }
    void setLoading(bool loading);
    bool webEngineAvailable() const { return _webEngine; }
    // Tests pretend the component is missing.
    void setWebEngineAvailable(bool available) { _webEngine = available; }

    // Whether a navigation to `url` may happen inside the view; a refused one has been handed
    // to the user's browser (http and https only, never other schemes).
    Q_INVOKABLE bool allowInside(const QUrl& url);
    // The view went to another page (history, redirect, the page's own navigation).
    Q_INVOKABLE void setCurrentUrl(const QUrl& url);
    // "在系统浏览器打开" / "在浏览器中打开": the current address in the user's browser.
    Q_INVOKABLE void openInSystemBrowser();

signals:
    void changed();

private:
    void _openExternal(const QUrl& url);

    ToolScreenContext _context;
    QUrl _initial;
    QString _current;
    bool _loading = true;
    bool _webEngine;
};

} // namespace ks
