#include "app/core/files/local_file_index.h"

#include "app/core/files/file_index_codec.h"
#include "app/core/files/file_search_paths.h"
#include "app/core/files/file_tree_scan.h"
#include "app/core/log/ks_log.h"
#include "app/core/match/match_index.h"
#include "app/core/text_file.h"
#include "platform/folder_watcher.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent>

namespace ks {

namespace {

// The matcher's fold of every name, item for item; built where the table was made.
std::shared_ptr<MatchIndex> matchIndexOf(const FileNameTable& table) {
    auto index = std::make_shared<MatchIndex>();
    index->reserve(int(table.size()), int(table.size()) * 24);
    for (qsizetype i = 0; i < table.size(); ++i)
        index->add(table.nameAt(i));
    return index;
}

} // namespace

struct LocalFileIndex::BuildOutput {
    FileNameTable table;
    std::shared_ptr<MatchIndex> matchIndex;
    bool loaded = false;  // from the index file, which then stays as it is
    QByteArray fileBytes; // what to save after a walk
};

LocalFileIndex::Config LocalFileIndex::defaultConfig() {
    Config config;
    config.indexFile = FileSearchPaths::indexFile();
    config.roots = FileSearchPaths::indexRoots();
    config.excludedNames = FileSearchPaths::excludedNames();
    config.watchFolders = 8192;
    return config;
}

LocalFileIndex::LocalFileIndex(Config config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {
    connect(&_watcher, &QFutureWatcherBase::finished, this, &LocalFileIndex::_onBuildFinished);
    _rewalkTimer.setSingleShot(true);
    connect(&_rewalkTimer, &QTimer::timeout, this, &LocalFileIndex::rewalk);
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
    _startBuild(true);
}

void LocalFileIndex::rewalk() {
    if (_building) {
        _rewalkTimer.start(_config.rewalkMs);
        return;
    }
    _startBuild(false);
}

int LocalFileIndex::watchedFolders() const {
    return _folderWatcher ? _folderWatcher->watchedFolders() : 0;
}

void LocalFileIndex::_startBuild(bool useFile) {
    // The file is read here, on the owning thread; decoding a 400,000-entry file takes
    // seconds, so that and any walk happen in the worker, which gets the bytes as its input.
    QByteArray saved;
    const bool haveFile = useFile && _readIndexFile(&saved);
    _changesDuringBuild.clear();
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
                    output->matchIndex = matchIndexOf(output->table);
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
            output->matchIndex = matchIndexOf(output->table);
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
    _matchWorker.reset(); // waits for a search of the old names still running
    _matchIndex = std::move(output->matchIndex);
    if (_matchIndex)
        _matchWorker = std::make_unique<MatchWorker>(_matchIndex);
    // The new items hold what changed before the walk; what changed during it is applied
    // over them again.
    _added.clear();
    _addedPaths.clear();
    _removed.clear();
    _removedFolders.clear();
    const std::vector<platform::FolderChange> during = std::exchange(_changesDuringBuild, {});
    const bool becameReady = !_ready;
    _ready = true;
    _building = false;
    if (becameReady)
        emit readyChanged();
    emit buildingChanged();
    if (!output->loaded)
        _save(output->fileBytes);
    _applyChanges(during);
    _startWatching();
    if (_folderWatcher && !_folderWatcher->complete())
        _rewalkTimer.start(_config.rewalkMs);
    emit buildFinished();
}

void LocalFileIndex::_startWatching() {
    if (_folderWatcher || _config.watchFolders <= 0)
        return;
    QPointer<LocalFileIndex> self(this);
    _folderWatcher = platform::createFolderWatcher(
        _config.watchFolders,
        [self](const std::vector<platform::FolderChange>& changes) {
            if (self)
                self->_applyChanges(changes);
        },
        [self] {
            // Changes were lost or not every folder is watched: walk again, soon and then
            // every so often.
            if (!self)
                return;
            KSLog::w(QStringLiteral("file index: changes may be missed; walking the folders "
                                    "again every %1 s")
                         .arg(self->_config.rewalkMs / 1000));
            self->_rewalkTimer.start(std::min(self->_config.rewalkMs, kLostRewalkMs));
        });
    if (!_folderWatcher)
        return;
    std::vector<std::string> roots, excluded;
    for (const QString& root : _config.roots)
        roots.push_back(root.toStdString());
    for (const QString& name : _config.excludedNames)
        excluded.push_back(name.toStdString());
    _folderWatcher->watch(roots, _config.maxDepth, excluded);
}

void LocalFileIndex::_applyChanges(const std::vector<platform::FolderChange>& changes) {
    if (_building)
        _changesDuringBuild.insert(_changesDuringBuild.end(), changes.begin(), changes.end());
    for (const platform::FolderChange& change : changes) {
        const QString path = QString::fromStdString(change.path);
        if (change.kind == platform::FolderChange::Kind::Added) {
            _removed.remove(path);
            if (_addedPaths.contains(path))
                continue;
            _addedPaths.insert(path);
            _added.append({QFileInfo(path).fileName().toLower(), path});
            continue;
        }
        if (change.isFolder) {
            const QString prefix = path + QLatin1Char('/');
            _removedFolders.append(prefix);
            _added.removeIf([&](const QPair<QString, QString>& a) {
                if (!a.second.startsWith(prefix))
                    return false;
                _addedPaths.remove(a.second);
                return true;
            });
        } else {
            _removed.insert(path);
            if (_addedPaths.remove(path))
                _added.removeIf([&](const QPair<QString, QString>& a) { return a.second == path; });
        }
    }
    // Many changes make the filtered query slower than a fresh walk costs once.
    if (_added.size() + _removed.size() + _removedFolders.size() > kMaxChanges &&
        !_rewalkTimer.isActive())
        _rewalkTimer.start(0);
}

QFuture<MatchWorker::Answer>
LocalFileIndex::matchQueryInBackground(const QString& text, MatchOptions options, int limit) {
    const QString query = text.trimmed();
    if (!_matchWorker || query.isEmpty() || _matchIndex->size() != _items.size() || limit <= 0)
        return QtFuture::makeReadyFuture(MatchWorker::Answer{});
    // Gone items are skipped, so ask for a few more.
    return _matchWorker->search(query, options, limit + 16);
}

QStringList LocalFileIndex::matchPaths(const MatchWorker::Answer& answer, int limit) const {
    QStringList out;
    if (!answer.searched || answer.index != _matchIndex || _matchIndex->size() != _items.size())
        return out;
    for (const MatchIndex::Hit& hit : answer.hits) {
        const QString path = _items.pathAt(hit.item);
        if (!_isRemoved(path))
            out.append(path);
        if (out.size() >= limit)
            break;
    }
    return out;
}

bool LocalFileIndex::_isRemoved(const QString& path) const {
    if (_removed.contains(path))
        return true;
    for (const QString& prefix : _removedFolders)
        if (path.startsWith(prefix))
            return true;
    return false;
}

void LocalFileIndex::_save(const QByteArray& bytes) {
    const QString error = TextFile::writeAtomically(_config.indexFile, bytes);
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("file index: cannot save %1: %2").arg(_config.indexFile, error));
}

QStringList LocalFileIndex::query(const QString& text) const {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || (_items.isEmpty() && _added.isEmpty()))
        return {};
    if (_added.isEmpty() && _removed.isEmpty() && _removedFolders.isEmpty())
        return _items.query(needle, _config.maxResults);
    // New files first: what the user just made is what they look for.
    QStringList out;
    for (const auto& [name, path] : _added)
        if (out.size() < _config.maxResults && name.contains(needle))
            out.append(path);
    // Gone items are skipped, so ask for enough to fill the list without them.
    const int ask = _config.maxResults * 4 + int(_removed.size());
    for (const QString& path : _items.query(needle, ask)) {
        if (out.size() >= _config.maxResults)
            break;
        if (!_isRemoved(path) && !_addedPaths.contains(path))
            out.append(path);
    }
    return out;
}

} // namespace ks
