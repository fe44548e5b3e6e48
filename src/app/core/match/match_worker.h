#pragma once

#include "app/core/match/match_index.h"

#include <QFuture>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace ks {

// Searches one MatchIndex on a thread of its own, one search after another, so the caller (the
// launcher's window) never waits for one. A search still waiting to start when a newer one is
// asked for is skipped: only the newest text counts. The index keeps its candidates between
// searches, so a text that extends the last one searched is narrowed as before.
class MatchWorker {
public:
    explicit MatchWorker(std::shared_ptr<MatchIndex> index);
    // Waits for the search that is running; those still waiting are skipped.
    ~MatchWorker();
    MatchWorker(const MatchWorker&) = delete;
    MatchWorker& operator=(const MatchWorker&) = delete;

    struct Answer {
        bool searched = false; // false: skipped for a newer search
        QList<MatchIndex::Hit> hits;
        std::shared_ptr<const MatchIndex> index; // the one searched, for telling answers apart
    };
    QFuture<Answer> search(const QString& text, MatchOptions options, int limit);

    const std::shared_ptr<MatchIndex>& index() const { return _index; }

private:
    std::shared_ptr<MatchIndex> _index;
    // The newest search asked for; a waiting one with an older number is skipped.
    std::shared_ptr<std::atomic<quint64>> _newest = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool _pool;
};

} // namespace ks
