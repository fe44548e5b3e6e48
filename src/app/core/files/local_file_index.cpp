#include "app/core/files/local_file_index.h"

#include "app/core/files/file_index_codec.h"
#include "app/core/files/file_search_paths.h"
#include "app/core/files/file_tree_scan.h"
#include "app/core/log/ks_log.h"
#include "app/core/text_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent>

namespace ks {

struct LocalFileIndex::BuildOutput {
    FileNameTable table;
    bool loaded = false;  // from the index file, which then stays as it is
    QByteArray fileBytes; // what to save after a walk
};

LocalFileIndex::Config LocalFileIndex::defaultConfig() {
    Config config;
    config.indexFile = FileSearchPaths::indexFile();
    config.roots = FileSearchPaths::indexRoots();
    config.excludedNames = FileSearchPaths::excludedNames();
    return config;
}

LocalFileIndex::LocalFileIndex(Config config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {
    connect(&_watcher, &QFutureWatcherBase::finished, this, &LocalFileIndex::_onBuildFinished);
}

LocalFileIndex::~LocalFileIndex() {
    // The worker polls this between folders, so quitting mid-build does not wait for a whole
    // walk; its result is dropped with the watcher.
    _watcher.cancel();
}

bool LocalFileIndex::isIndexFileExpired() const {
    const QFileInfo info(_config.indexFile);
    if (!info.isFile())
        return true;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return true;
    return modified.secsTo(QDateTime::currentDateTime()) > _config.expirySeconds;
}

void LocalFileIndex::build() {
    if (_building)
        return;
    if (_ready && !isIndexFileExpired())
        return;

    // The file is read here, on the owning thread; decoding a 400,000-entry file takes
    // seconds, so that and any walk happen in the worker, which gets the bytes as its input.
    QByteArray saved;
    const bool haveFile = _readIndexFile(&saved);
    _building = true;
    emit buildingChanged();
    FileTreeScan::IndexInput input;
    input.roots = _config.roots;
    input.excludedNames = _config.excludedNames;
    input.maxDepth = _config.maxDepth;
    input.maxEntries = _config.maxEntries;
    const QString indexFile = _config.indexFile;
    const std::function<void()> beforeWork = _config.beforeWork;
    _watcher.setFuture(QtConcurrent::run([input, saved, haveFile, indexFile, beforeWork](
                                             QPromise<std::shared_ptr<BuildOutput>>& promise) {
        // A failure here (decoding a huge file can run out of memory) ends this build with no
        // result; the owner sees that and allows the next one.
        try {
            if (beforeWork)
                beforeWork();
            auto output = std::make_shared<BuildOutput>();
            if (haveFile) {
                QString error;
                if (!FileIndexCodec::decode(saved, &output->table, &error))
                    KSLog::w(QStringLiteral("file index: ignoring %1: %2").arg(indexFile, error));
                // An empty index file counts as no file: the folders are walked again.
                if (!output->table.isEmpty()) {
                    output->loaded = true;
                    promise.addResult(std::move(output));
                    return;
                }
            }
            output->table =
                FileTreeScan::indexScan(input, [&promise] { return promise.isCanceled(); });
            if (promise.isCanceled())
                return;
            // Encoding is pure work on the worker's own table, so it is done here as well.
            output->fileBytes = FileIndexCodec::encode(output->table);
            promise.addResult(std::move(output));
        } catch (const std::exception& e) {
            KSLog::w(
                QStringLiteral("file index: build failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            KSLog::w(QStringLiteral("file index: build failed"));
        }
    }));
}

bool LocalFileIndex::_readIndexFile(QByteArray* bytes) const {
    QFile file(_config.indexFile);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        KSLog::w(QStringLiteral("file index: cannot read %1: %2")
                     .arg(_config.indexFile, file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

void LocalFileIndex::_onBuildFinished() {
    if (_watcher.isCanceled())
        return;
    if (_watcher.future().resultCount() == 0) {
        // The worker failed (and said why); the items stay as they were.
        _building = false;
        emit buildingChanged();
        return;
    }
    std::shared_ptr<BuildOutput> output = _watcher.result();
    _items = std::move(output->table);
    const bool becameReady = !_ready;
    _ready = true;
    _building = false;
    if (becameReady)
        emit readyChanged();
    emit buildingChanged();
    if (!output->loaded)
        _save(output->fileBytes);
    emit buildFinished();
}

void LocalFileIndex::_save(const QByteArray& bytes) {
    const QString error = TextFile::writeAtomically(_config.indexFile, bytes);
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("file index: cannot save %1: %2").arg(_config.indexFile, error));
}

QStringList LocalFileIndex::query(const QString& text) const {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || _items.isEmpty())
        return {};
    return _items.query(needle, _config.maxResults);
}

} // namespace ks
