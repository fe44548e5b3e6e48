/*
 * Runs OcrEngine::recognize on Qt's thread pool and brings the outcome back through a
 * QFutureWatcher on the starting thread. Each run has its own shared stop flag, so an abandoned
 * worker still reads a live flag. start always cancels the previous run first.
 */
#include "ocr_job.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ks {

OcrJob::OcrJob(QObject* parent) : QObject(parent) {
    qRegisterMetaType<OcrOutcome>();
}

OcrJob::~OcrJob() {
    cancel();
}

void OcrJob::cancel() {
    if (_stop)
        _stop->store(true);
    _stop.reset();
    if (_watcher) {
        _watcher->disconnect(this);
        // The worker owns its own copy of everything it uses, so the watcher may go.
        _watcher->deleteLater();
        _watcher = nullptr;
    }
    _running = false;
}

void OcrJob::start(const OcrRequest& request) {
    cancel();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    _stop = stop;
    auto* watcher = new QFutureWatcher<OcrOutcome>(this);
    _watcher = watcher;
    // The identity check drops a signal from a watcher that was replaced or cancelled in between.
    connect(watcher, &QFutureWatcher<OcrOutcome>::finished, this, [this, watcher] {
        if (watcher != _watcher)
            return;
        const OcrOutcome outcome = watcher->result();
        _running = false;
        _stop.reset();
        _watcher = nullptr;
        watcher->deleteLater();
        emit finished(outcome);
    });
    _running = true;
    watcher->setFuture(QtConcurrent::run(
        [request, stop]() -> OcrOutcome { return OcrEngine::recognize(request, *stop); }));
}

} // namespace ks
