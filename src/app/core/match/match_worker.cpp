#include "app/core/match/match_worker.h"

#include <QPromise>

namespace ks {

MatchWorker::MatchWorker(std::shared_ptr<MatchIndex> index) : _index(std::move(index)) {
    // One thread: the index serves one search at a time, in the order they were asked for.
    _pool.setMaxThreadCount(1);
    _pool.setObjectName(QStringLiteral("MatchWorker"));
}

MatchWorker::~MatchWorker() {
    _newest->fetch_add(1); // what still waits is skipped
    _pool.waitForDone();
}

QFuture<MatchWorker::Answer> MatchWorker::search(const QString& text, MatchOptions options,
                                                 int limit) {
    const quint64 number = _newest->fetch_add(1) + 1;
    auto promise = std::make_shared<QPromise<Answer>>();
    QFuture<Answer> future = promise->future();
    promise->start();
    _pool.start([promise, index = _index, newest = _newest, number, text, options, limit] {
        Answer answer;
        answer.index = index;
        if (newest->load() == number) {
            answer.searched = true;
            answer.hits = index->search(text, options, limit);
        }
        promise->addResult(std::move(answer));
        promise->finish();
    });
    return future;
}

} // namespace ks
