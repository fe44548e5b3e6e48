#pragma once

#include "app/core/files/file_search_platform.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace ks {

// File search while the index is not ready: a bounded live walk of a few root folders in a
// worker, plus locating and starting the outside file-search program where the system has one
// (never on Linux, where both answer "none" without spawning anything).
class EverythingSearch : public QObject {
    Q_OBJECT

public:
    struct Config {
        QStringList scanRoots;
        int maxDepth = 12;
        int maxResults = 50;
    };
    static Config defaultConfig();

    EverythingSearch(Config config, std::unique_ptr<EverythingSystem> system,
                     QObject* parent = nullptr);
    ~EverythingSearch() override;

    // Up to 50 full paths whose lower-case name contains the trimmed, lower-cased text,
    // computed in a worker. Cancelling the future stops the walk at the next folder; the
    // launcher cancels a search its newer text has replaced.
    QFuture<QStringList> searchWithFileSystemFallback(const QString& text);

    // Blocking (process checks and a 1.2 s wait): call it from a worker, as the launcher does
    // at start, or through ensureRunningAsync().
    bool ensureRunning();
    QFuture<bool> ensureRunningAsync();
    std::optional<QString> findEverythingExePath();

    static constexpr const char* kProgramName = "Everything.exe";

private:
    bool _isRunning();
    QStringList _candidateFolders();
    QStringList _whereLines();

    Config _config;
    std::unique_ptr<EverythingSystem> _system;
    QThreadPool _pool;
};

} // namespace ks
