/*
 * Connects the download screen to a download service: the process-wide one when it exists, else
 * one this screen owns. Add, cancel and retry pass straight to the service by id. Open and reveal
 * act only on a finished item whose file is still on disk. The folder is typed in or chosen in a
 * dialog whose result comes back through a future.
 */
#include "file_download_tool.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/core/net/download_service.h"
#include "copy_feedback.h"
#include "platform/shell.h"
#include "sysnet_texts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>

namespace ks {

FileDownloadTool::FileDownloadTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _service(DownloadService::current()),
      _copy(new CopyFeedback(context.timers, this)) {
    // With no current service, the tool owns one through _own and _service points into it, so that
    // service lives and dies with the tool.
    if (!_service) {
        _own = std::make_unique<DownloadService>();
        _service = _own.get();
    }
    connect(_copy, &CopyFeedback::copiedChanged, this, &FileDownloadTool::copiedChanged);
}

FileDownloadTool::~FileDownloadTool() = default;

QVariantMap FileDownloadTool::texts() const {
    return sysnet::texts();
}

void FileDownloadTool::setUrl(const QString& url) {
    if (url == _url)
        return;
    _url = url;
    emit urlChanged();
}

QString FileDownloadTool::folderText() const {
    return _folder.isEmpty() ? sysnet::dlTempFolder() : _folder;
}

QAbstractItemModel* FileDownloadTool::items() const {
    return _service;
}

bool FileDownloadTool::copied() const {
    return _copy->copied();
}

void FileDownloadTool::add() {
    const QString url = _url.trimmed();
    if (url.isEmpty())
        return;
    // The field is cleared only when the service's add returns nonzero; on 0 the typed address
    // stays.
    if (_service->add(url, _folder) != 0)
        setUrl(QString());
}

void FileDownloadTool::cancel(int id) {
    _service->cancel(id);
}

void FileDownloadTool::retry(int id) {
    _service->retry(id);
}

QString FileDownloadTool::_path(int id) const {
    const DownloadService::Item* item = _service->item(id);
    // Empty unless the item exists, its status is exactly "done" and its saved file is still on
    // disk; open and reveal then do nothing.
    if (!item || item->status != QLatin1String("done") || !QFileInfo::exists(item->savedPath))
        return {};
    return item->savedPath;
}

void FileDownloadTool::open(int id) {
    const QString path = _path(id);
    if (!path.isEmpty())
        _context.shell.openPath(path.toStdString());
}

void FileDownloadTool::reveal(int id) {
    const QString path = _path(id);
    if (!path.isEmpty())
        _context.shell.revealPath(path.toStdString());
}

void FileDownloadTool::copySha(int id) {
    if (const DownloadService::Item* item = _service->item(id))
        _copy->copy(item->sha256);
}

void FileDownloadTool::setFolder(const QString& folder) {
    if (folder == _folder)
        return;
    _folder = folder;
    emit folderChanged();
}

void FileDownloadTool::chooseFolder() {
    // The callback checks this pointer before calling setFolder, so a screen destroyed while the
    // dialog was open is not touched.
    QPointer<FileDownloadTool> self(this);
    const QString start = _folder.isEmpty() ? DownloadService::defaultFolder() : _folder;
    auto dialog = [start]() -> QFuture<QString> {
        return QtFuture::makeReadyFuture(
            QFileDialog::getExistingDirectory(nullptr, sysnet::dlChooseTitle(), start));
    };
    whenOwnerStillThere(
        NativeWindow::withTopMostOff<QString>(dialog), this, [self](QFuture<QString> done) {
            // done.result() can rethrow an exception stored in the future, so it is caught and
            // logged; an empty choice, as from a cancelled dialog, keeps the folder.
            try {
                const QString chosen = done.result();
                if (self && !chosen.isEmpty())
                    self->setFolder(chosen);
            } catch (const std::exception& e) {
                KSLog::w(QStringLiteral("folder dialog: %1").arg(QString::fromUtf8(e.what())));
            }
        });
}

} // namespace ks
