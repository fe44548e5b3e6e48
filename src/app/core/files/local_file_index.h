#pragma once

#include "app/core/files/file_name_table.h"
#include "app/core/match/match_types.h"
#include "app/core/match/match_worker.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace ks::platform {
class FolderWatcher;
struct FolderChange;
} // namespace ks::platform

namespace ks {

// The file-name index the launcher queries on every keystroke: loaded from file_index.json or
// built once by a background walk of the user's usual folders, then kept in memory. Items,
// flags and the file are touched only on the owning (UI) thread; the walk runs in a worker
// that receives a copy of its inputs and hands back a finished table.
class LocalFileIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool building READ isBuilding NOTIFY buildingChanged)

public:
    struct Config {
        QString indexFile;
        QStringList roots;
        QStringList excludedNames;
        int maxDepth = 6;
        qsizetype maxEntries = 400000;
        int maxResults = 50;
        qint64 expirySeconds = 24 * 60 * 60;
        // Folders watched for new, renamed and deleted files once the index is ready; 0: no
        // watching. Past the limit (or when the system loses changes) the folders are walked
        // again every `rewalkMs` instead.
        int watchFolders = 0;
        int rewalkMs = 10 * 60 * 1000;
        // Runs in the worker before it decodes or walks; lets a test make the worker fail the
        // way a huge file can (out of memory).
        std::function<void()> beforeWork;
    };
    // Changes held beside the items before the folders are walked again.
    static constexpr int kMaxChanges = 20000;
    // After lost changes, the walk comes at most this soon.
    static constexpr int kLostRewalkMs = 5000;
    // The user's own index file, roots and names.
    static Config defaultConfig();

    explicit LocalFileIndex(Config config, QObject* parent = nullptr);
    ~LocalFileIndex() override;

    // Makes the index ready in the background: decodes the index file, or walks the folders
    // when there is no usable file (then saves the result). Returns at once; readyChanged and
    // buildFinished follow. A worker that fails is logged, keeps the items it had and lets
    // the next build() try again.
    Q_INVOKABLE void build();
    // Full paths of the first 50 items whose name contains the trimmed, lower-cased text.
    Q_INVOKABLE QStringList query(const QString& text) const;
    // The best `limit` items by the launcher's matcher (word starts, acronyms, typing
    // mistakes, pinyin), best first: what the launcher adds when the plain query finds fewer
    // than it shows. Searched on the matcher's own thread, so the caller goes on at once (a
    // search still waiting when a newer one is asked for is skipped); nothing until the
    // matcher's index of the names is ready. matchPaths turns the answer into paths on this
    // thread; none when the items were rebuilt since it was asked.
    QFuture<MatchWorker::Answer> matchQueryInBackground(const QString& text, MatchOptions options,
                                                        int limit);
    QStringList matchPaths(const MatchWorker::Answer& answer, int limit) const;

    bool isReady() const { return _ready; }
    bool isBuilding() const { return _building; }
    qsizetype size() const { return _items.size(); }
    // More than 24 hours old, missing, or unreadable.
    bool isIndexFileExpired() const;
    const Config& config() const { return _config; }
    // How many folders are watched for changes now (0 without watching).
    int watchedFolders() const;
    // Walks the folders again in the background (the index file is not read); the items stay
    // as they are until the walk is done.
    void rewalk();

signals:
    void readyChanged();
    void buildingChanged();
    // A background load or walk has replaced the items (a walk's result was also saved).
    void buildFinished();

private:
    struct BuildOutput;
    void _startBuild(bool useFile);
    void _startWatching();
    void _applyChanges(const std::vector<platform::FolderChange>& changes);
    bool _isRemoved(const QString& path) const;
    bool _readIndexFile(QByteArray* bytes) const;
    void _onBuildFinished();
    void _save(const QByteArray& bytes);

    Config _config;
    FileNameTable _items;
    bool _ready = false;
    bool _building = false;
    QFutureWatcher<std::shared_ptr<BuildOutput>> _watcher;

    // What changed since the items were built: found files not in the items yet, and items
    // that are gone (files, and folders with everything under them). Folded in by the next
    // walk.
    QList<QPair<QString, QString>> _added; // lower-case name, path
    QSet<QString> _addedPaths;
    QSet<QString> _removed;
    QStringList _removedFolders; // with a trailing separator
    // Changes that arrived while a walk ran: applied again over its result.
    std::vector<platform::FolderChange> _changesDuringBuild;
    std::unique_ptr<platform::FolderWatcher> _folderWatcher;
    // The names folded for the matcher, built by the worker with the items they index, and
    // the thread that searches them.
    std::shared_ptr<MatchIndex> _matchIndex;
    std::unique_ptr<MatchWorker> _matchWorker;
    QTimer _rewalkTimer;
};

} // namespace ks
