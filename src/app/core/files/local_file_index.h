#pragma once

#include "app/core/files/file_name_table.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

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
        // Runs in the worker before it decodes or walks; lets a test make the worker fail the
        // way a huge file can (out of memory).
        std::function<void()> beforeWork;
    };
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

    bool isReady() const { return _ready; }
    bool isBuilding() const { return _building; }
    qsizetype size() const { return _items.size(); }
    // More than 24 hours old, missing, or unreadable.
    bool isIndexFileExpired() const;
    const Config& config() const { return _config; }

signals:
    void readyChanged();
    void buildingChanged();
    // A background load or walk has replaced the items (a walk's result was also saved).
    void buildFinished();

private:
    struct BuildOutput;
    bool _readIndexFile(QByteArray* bytes) const;
    void _onBuildFinished();
    void _save(const QByteArray& bytes);

    Config _config;
    FileNameTable _items;
    bool _ready = false;
    bool _building = false;
    QFutureWatcher<std::shared_ptr<BuildOutput>> _watcher;
};

} // namespace ks
