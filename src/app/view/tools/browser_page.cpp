#include "browser_page.h"

#include "app/core/log/ks_log.h"
#include "app/core/net/web_view_context.h"
#include "platform/shell.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QLibraryInfo>

namespace ks {

namespace {

bool isWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Two addresses name the same page whatever their fragment and a trailing slash.
QString pageKey(const QUrl& url) {
    QString s =
        url.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
            .toString();
    return s;
}

} // namespace

BrowserPage::BrowserPage(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _webEngine(webEngineInstalled()) {
    _current = normalizeAddress(context.address);
    _initial = QUrl(_current);
}

QString BrowserPage::normalizeAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QLatin1String(kStartPage);
    if (trimmed.startsWith(QLatin1String("http://")) ||
        trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

bool BrowserPage::isLoopbackPage(const QUrl& url) {
    if (!isWebScheme(url))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool BrowserPage::webEngineInstalled() {
    // KS_NO_WEBENGINE: the page behaves as where the component is missing (tests, and
    // machines whose graphics stack cannot run it).
    const QByteArray off = qgetenv("KS_NO_WEBENGINE");
    if (off.startsWith('1') || off.startsWith('t'))
        return false;
    // The web view renders through a context shared with it; without one (there is no
    // OpenGL) it would crash at its first use.
    if (!ensureWebViewContext())
        return false;
    const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    return QFileInfo::exists(imports + QStringLiteral("/QtWebEngine/qmldir"));
}

void BrowserPage::setLoading(bool loading) {
    if (loading == _loading)
        return;
    _loading = loading;
    emit changed();
}

bool BrowserPage::allowInside(const QUrl& url) {
    if (isLoopbackPage(url) || pageKey(url) == pageKey(_initial))
        return true;
    _openExternal(url);
    return false;
}

void BrowserPage::setCurrentUrl(const QUrl& url) {
    const QString text = url.toString();
    if (text.isEmpty() || text == _current)
        return;
    _current = text;
    emit changed();
}

void BrowserPage::openInSystemBrowser() {
    _openExternal(QUrl(_current));
}

void BrowserPage::_openExternal(const QUrl& url) {
    // A page's link may name any scheme; only web addresses leave for the browser.
    if (!isWebScheme(url) || url.host().isEmpty()) {
        KSLog::w(QStringLiteral("browser: not opening %1").arg(url.toString()));
        return;
    }
    const QString address = url.toString(QUrl::FullyEncoded);
    _context.shell.openPath(address.toStdString(), [address](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("browser: opening %1 failed: %2")
                         .arg(address, QString::fromStdString(r.error)));
    });
}

} // namespace ks
