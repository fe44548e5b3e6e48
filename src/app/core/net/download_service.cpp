/*
 * Provides a list model of downloads, newest first, and drives one DownloadJob per attempt. add()
 * prepends an Item, and _run connects the job's named, progressed and finished signals so they
 * copy the job's state into the item and emit dataChanged. Items are found by id because
 * prepending shifts rows. A successful job starts a background SHA-256, whose result is applied
 * only while the item still points at that file. Use makes a service the process-wide current()
 * for its lifetime.
 */
#include "app/core/net/download_service.h"

#include "app/core/log/ks_log.h"
#include "app/core/net/byte_units.h"
#include "app/core/net/download_job.h"
#include "app/core/net/download_names.h"
#include "app/core/net/future_delivery.h"
#include "app/core/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace ks {

namespace {

// Set and restored only by Use; null when no Use is alive.
DownloadService* g_current = nullptr;

const QString kCancelled = QStringLiteral("已取消");
const QString kSchemeOnly = QStringLiteral("仅支持 http/https 链接");

// Streams the file into the hash; an empty string means it could not be opened or read.
QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool isImageName(const QString& name) {
    static const QStringList kinds{"jpg", "jpeg", "png", "gif", "bmp", "webp"};
    // The comparison ignores case, so "photo.JPG" counts.
    return kinds.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

// Uses nest: each one saves the previous service and restores it when destroyed, so they must end
// in reverse order.
DownloadService::Use::Use(DownloadService& service) : _previous(g_current) {
    g_current = &service;
}

DownloadService::Use::~Use() {
    g_current = _previous;
}

DownloadService* DownloadService::current() {
    return g_current;
}

DownloadService::DownloadService(QObject* parent) : QAbstractListModel(parent) {}

DownloadService::~DownloadService() {
    // Deleting the running jobs aborts their transfers while the service still exists; a job that
    // is already gone leaves a null pointer, and deleting null does nothing.
    for (const QPointer<DownloadJob>& job : std::as_const(_jobs))
        delete job.data();
}

QString DownloadService::defaultFolder() {
    return QDir(Paths::temp()).filePath(QStringLiteral("kestrova_downloads"));
}

int DownloadService::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant DownloadService::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const Item& it = _items.at(index.row());
    switch (role) {
    case IdRole:
        return it.id;
    case UrlRole:
        return it.url;
    case FileNameRole:
        return it.fileName;
    case SavedPathRole:
        return it.savedPath;
    case ProgressRole:
        return it.progress;
    case StatusRole:
        return it.status;
    case TotalRole:
        return it.total;
    case ReceivedRole:
        return it.received;
    case ErrorRole:
        return it.error;
    case SpeedRole:
        return it.speed;
    case PercentTextRole:
        // Progress 0.42 at 2,097,152 B/s shows "42% · 2.0MB/s".
        return QString::number(it.progress * 100, 'f', 0) + QStringLiteral("% · ") +
               downloads::speedText(it.speed);
    case SpeedTextRole:
        return downloads::speedText(it.speed);
    case SizeTextRole:
        // For example "512.0 KB / 2.0 MB"; with an unknown total, only the received size is shown.
        return downloads::sizeText(it.received) +
               (it.total > 0 ? QStringLiteral(" / ") + downloads::sizeText(it.total) : QString());
    case IsImageRole:
        return it.status == QLatin1String("done") && isImageName(it.savedPath);
    case Sha256Role:
        return it.sha256;
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadService::roleNames() const {
    return {{IdRole, "itemId"},
            {UrlRole, "url"},
            {FileNameRole, "fileName"},
            {SavedPathRole, "savedPath"},
            {ProgressRole, "progress"},
            {StatusRole, "status"},
            {TotalRole, "totalBytes"},
            {ReceivedRole, "receivedBytes"},
            {ErrorRole, "errorText"},
            {SpeedRole, "speed"},
            {PercentTextRole, "percentText"},
            {SpeedTextRole, "speedText"},
            {SizeTextRole, "sizeText"},
            {IsImageRole, "isImage"},
            {Sha256Role, "sha256"}};
}

// Returns 0 when nothing was added: an empty input, or an http(s) address with no file name. Any
// other input is still listed as an error row, but it is never run.
int DownloadService::add(const QString& rawUrl, const QString& folder) {
    const QString url = rawUrl.trimmed();
    if (url.isEmpty())
        return 0;
    Item item;
    item.url = url;
    item.folder = folder.isEmpty() ? defaultFolder() : folder;
    const bool web =
        url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    if (web) {
        item.fileName = downloads::nameFromUrl(url);
        if (item.fileName.isEmpty())
            return 0;
    } else {
        item.status = QStringLiteral("error");
        item.progress = -1;
        item.error = kSchemeOnly;
        item.fileName = url;
    }
    item.id = _nextId++;
    // Row 0 keeps the newest item first; begin/endInsertRows tell views about the shift.
    beginInsertRows(QModelIndex(), 0, 0);
    _items.prepend(item);
    endInsertRows();
    emit countChanged();
    if (web)
        _run(item.id);
    return item.id;
}

const DownloadService::Item* DownloadService::item(int id) const {
    const int row = _row(id);
    return row < 0 ? nullptr : &_items.at(row);
}

// A linear search: ids never change, but rows move with every add().
int DownloadService::_row(int id) const {
    for (int i = 0; i < _items.size(); ++i)
        if (_items.at(i).id == id)
            return i;
    return -1;
}

void DownloadService::_changed(int id) {
    const int row = _row(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void DownloadService::_run(int id) {
    const int row = _row(id);
    if (row < 0)
        return;
    Item& it = _items[row];
    const QUrl url(it.url);
    // Passing the earlier partial file makes the job resume it.
    auto* job = new DownloadJob(url, it.folder, it.fileName, it.partial, this);
    _jobs.insert(id, job);
    it.status = QStringLiteral("downloading");
    it.error.clear();
    it.sha256.clear();
    it.speed = 0;
    // On a resume the target name is already known; on a first attempt savedPath stays empty until
    // the job emits named.
    it.savedPath = it.partial.isEmpty() ? QString() : QDir(it.folder).filePath(it.fileName);
    // Each handler looks the row up again because rows move; if the item is gone, the update is
    // dropped.
    connect(job, &DownloadJob::named, this, [this, id, job] {
        const int r = _row(id);
        if (r < 0)
            return;
        _items[r].fileName = job->name();
        _items[r].partial = job->partial();
        _items[r].savedPath = QDir(_items[r].folder).filePath(job->name());
        _changed(id);
    });
    connect(job, &DownloadJob::progressed, this, [this, id, job] {
        const int r = _row(id);
        if (r < 0)
            return;
        Item& i = _items[r];
        i.received = job->received();
        i.total = job->total();
        i.speed = job->speed();
        i.progress = i.total > 0 ? double(i.received) / double(i.total) : 0;
        _changed(id);
    });
    connect(job, &DownloadJob::finished, this,
            [this, id, job](const QString& error, bool cancelled) {
                // Removing the job first lets retry() accept the item; deleteLater is used because
                // this runs inside the job's own signal.
                _jobs.remove(id);
                job->deleteLater();
                const int r = _row(id);
                if (r < 0)
                    return;
                Item& i = _items[r];
                i.received = job->received();
                i.total = job->total();
                i.fileName = job->name();
                // The partial file is kept so that a retry can resume from it.
                if (!job->partial().isEmpty())
                    i.partial = job->partial();
                // Cancellation is shown as an error row with the kCancelled text, which retry()
                // accepts.
                if (cancelled || !error.isEmpty()) {
                    i.status = QStringLiteral("error");
                    i.progress = -1;
                    i.error = cancelled ? kCancelled : error;
                    i.speed = 0;
                } else {
                    i.status = QStringLiteral("done");
                    i.progress = 1;
                    i.savedPath = job->savedPath();
                    i.partial.clear();
                    _hash(id, i.savedPath);
                }
                _changed(id);
                // onEnded is not called for cancellations; the error is empty on success.
                if (!cancelled && onEnded)
                    onEnded(i.fileName, i.error);
            });
    _changed(id);
    // Started only after the connections exist, so an early failure such as a folder that cannot
    // be created still reaches the handlers.
    job->start();
}

void DownloadService::cancel(int id) {
    if (DownloadJob* job = _jobs.value(id))
        job->cancel();
}

void DownloadService::retry(int id) {
    const int row = _row(id);
    // Only items in the error state, with no job still running, can be retried.
    if (row < 0 || _jobs.value(id) || _items.at(row).status != QLatin1String("error"))
        return;
    Item& it = _items[row];
    // Non-http entries keep their error for good.
    if (it.error == kSchemeOnly)
        return; // not an address this tool downloads
    it.status = QStringLiteral("pending");
    it.progress = 0;
    it.error.clear();
    _changed(id);
    _run(id);
}

void DownloadService::_hash(int id, const QString& path) {
    // QtConcurrent::run computes the digest on the thread pool, away from the calling code.
    deliverResult(
        QtConcurrent::run(sha256Of, path), this,
        [this, id, path](const QString& digest) {
            const int r = _row(id);
            // A digest is dropped if its item is gone, or if a newer attempt has changed the
            // item's savedPath.
            if (r < 0 || _items.at(r).savedPath != path)
                return;
            // An empty digest is logged and still stored, which leaves the shown checksum empty.
            if (digest.isEmpty())
                KSLog::w(QStringLiteral("download: cannot read %1 for its checksum").arg(path));
            _items[r].sha256 = digest;
            _changed(id);
        },
        [](const QString& error) { KSLog::w(QStringLiteral("download checksum: %1").arg(error)); });
}

} // namespace ks
