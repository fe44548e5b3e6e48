/*
 * Drives the web screenshot screen. It holds the typed address, the chosen viewport and the
 * full-page flag. capture turns the typed text into an http, https or file URL and starts the
 * WebCapture into a fixed PNG in the app's temp folder. WebCapture's finished signal and the early
 * failures both end in _done. _done clears busy, stores either the output path or an error text,
 * and emits stateChanged and finished. open and reveal act on that file only while it exists.
 */
#include "web_screenshot_tool.h"

#include "app/core/paths.h"
#include "platform/shell.h"
#include "sysnet_texts.h"

#include <QDir>
#include <QFileInfo>

namespace ks {

WebScreenshotTool::WebScreenshotTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context) {
    connect(&_capture, &WebCapture::finished, this, &WebScreenshotTool::_done);
}

QStringList WebScreenshotTool::viewports() {
    return {QStringLiteral("1920x1080"), QStringLiteral("1280x720"), QStringLiteral("1366x768"),
            QStringLiteral("375x667"), QStringLiteral("414x896")};
}

QSize WebScreenshotTool::viewportSize(const QString& text) {
    // "1280x720" splits into two parts. "1280X720" or "1280" gives one part and an invalid size,
    // as does any zero or negative side.
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return {};
    bool okW = false;
    bool okH = false;
    const QSize size(parts[0].toInt(&okW), parts[1].toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0 ? size : QSize();
}

QUrl WebScreenshotTool::address(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url = QUrl::fromUserInput(text);
    // A bare "example.com" comes back from fromUserInput as http and is raised to https. Text with
    // "://" keeps the scheme it was typed with.
    if (!text.contains(QLatin1String("://")) && !text.startsWith(u'/') &&
        url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));
    const QString scheme = url.scheme().toLower();
    // Schemes such as ftp give an empty URL, and capture reports that as an unsupported address.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("file"))
        return {};
    return url;
}

QString WebScreenshotTool::outputPath() {
    return QDir(Paths::temp()).filePath(QStringLiteral("ks_webshot.png"));
}

QVariantMap WebScreenshotTool::texts() const {
    return sysnet::texts();
}

void WebScreenshotTool::setUrl(const QString& url) {
    if (url == _url)
        return;
    _url = url;
    emit urlChanged();
}

void WebScreenshotTool::setViewport(const QString& viewport) {
    // Only entries of viewports() are accepted, and other text is ignored silently.
    if (viewport == _viewport || !viewports().contains(viewport))
        return;
    _viewport = viewport;
    emit viewportChanged();
}

void WebScreenshotTool::setFullPage(bool on) {
    if (on == _fullPage)
        return;
    _fullPage = on;
    // fullPage has no signal of its own and shares viewportChanged, as the property declaration
    // says.
    emit viewportChanged();
}

void WebScreenshotTool::capture() {
    const QString typed = _url.trimmed();
    // A second capture while one is running is ignored, and so is an empty address.
    if (typed.isEmpty() || _busy)
        return;
    _busy = true;
    _output.clear();
    _error.clear();
    _shotUrl = typed;
    emit stateChanged();
    const QUrl url = address(typed);
    if (!url.isValid() || url.isEmpty()) {
        // The bad address goes through _done so that busy is cleared and the error is shown, just
        // as for a failed capture.
        _done(QStringLiteral("unsupported address"));
        return;
    }
    // Creates the temp folder first, so the PNG has a folder to be written into.
    QDir().mkpath(Paths::temp());
    _capture.capture(url, viewportSize(_viewport), _fullPage, outputPath(), _useEngine);
}

void WebScreenshotTool::_done(const QString& error) {
    _busy = false;
    if (error.isEmpty())
        _output = outputPath();
    else if (error == QLatin1String("no-engine"))
        _error = sysnet::shotNoEngine();
    else
        _error = sysnet::shotFailed() + error;
    emit stateChanged();
    emit finished();
}

void WebScreenshotTool::open() {
    if (!_output.isEmpty() && QFileInfo::exists(_output))
        _context.shell.openPath(_output.toStdString());
}

void WebScreenshotTool::reveal() {
    if (!_output.isEmpty() && QFileInfo::exists(_output))
        _context.shell.revealPath(_output.toStdString());
}

void WebScreenshotTool::leave() {
    _capture.cancel();
    _busy = false;
}

} // namespace ks
