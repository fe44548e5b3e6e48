/*
 * Turns files dragged onto the launcher into attachments and, when the first attachment's kind
 * belongs to a tool, opens that tool with the files as its input. Otherwise it publishes the new
 * attachments. Opening, revealing and starting a file go through the shell dependency. Their
 * callbacks only log failures, and nothing waits for them. Each of these actions does nothing
 * until the launcher has its dependencies.
 */
#include "app/core/log/ks_log.h"
#include "mini_records.h"
#include "mini_window.h"
#include "mini_window_services.h"
#include "platform/shell.h"

#include <QUrl>

// Files: dragged onto the launcher (attachments for the assistant, or the input of the tool
// their kind belongs to), opened, shown in their folder, started.

namespace ks {

namespace {

// A file URL gives its local path; any other value passes through as its text, so a plain path
// string arrives unchanged.
QString toLocalPath(const QVariant& value) {
    const QUrl url = value.toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return value.toString();
}

} // namespace

void MiniWindow::setDragHover(bool hover) {
    if (_dragHover == hover)
        return;
    _dragHover = hover;
    _publish();
}

QString MiniWindow::attachmentName() const {
    if (_attachments.isEmpty())
        return {};
    QString name = _attachments.first();
    // Cuts after the last backslash and then after the last slash, so "C:\docs/a.txt" gives
    // "a.txt"; with neither separator lastIndexOf gives -1 and mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

void MiniWindow::dropFiles(const QVariantList& urls) {
    for (const QVariant& url : urls) {
        const QString path = toLocalPath(url);
        // Values that convert to an empty path are skipped; a drop adds to earlier attachments
        // rather than replacing them.
        if (!path.isEmpty())
            _attachments.append(path);
    }
    _dragHover = false;
    // The tool is chosen by the first attachment only, which may come from an earlier drop.
    const QString tool =
        _attachments.isEmpty() ? QString() : mini::toolForDroppedFile(_attachments.first());
    // The tool starts with what was dropped: the first file for the one-file tools, all of
    // them for the batch tools.
    if (!tool.isEmpty()) {
        QVariantList paths;
        for (const QString& path : std::as_const(_attachments))
            paths.append(path);
        _openToolWith(tool, {{QStringLiteral("path"), _attachments.first()},
                             {QStringLiteral("paths"), paths}});
    } else
        _publish();
}

void MiniWindow::clearAttachments() {
    _attachments.clear();
    _publish();
}

void MiniWindow::_openFile(const QString& path) {
    if (!_deps)
        return;
    // The open runs asynchronously and only a failure is logged; the launcher closes at once
    // without waiting for the result.
    _deps->shell.openPath(path.toStdString(), [path](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("open file failed: %1: %2")
                         .arg(path, QString::fromStdString(r.error)));
    });
    _close();
}

void MiniWindow::_locateFile(const QString& path) {
    if (!_deps)
        return;
    _deps->shell.revealPath(path.toStdString(), [path](const platform::ShellResult& r) {
        // A warning is logged also when the reveal succeeded but the shell still reported error
        // text.
        if (!r.ok || !r.error.empty())
            KSLog::w(
                QStringLiteral("reveal file: %1: %2").arg(path, QString::fromStdString(r.error)));
    });
    _close();
}

void MiniWindow::_launchApp(const QString& path) {
    if (!_deps)
        return;
    // Unlike opening or revealing a file, starting an app leaves the launcher open here.
    _deps->shell.launchApp(path.toStdString(), [](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("launch app failed: ") + QString::fromStdString(r.error));
    });
}

} // namespace ks
