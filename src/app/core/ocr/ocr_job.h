#pragma once

#include "ocr_engine.h"

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>

namespace ks {

// One recognition on the thread pool, its outcome delivered on the thread that started it.
// Cancelling (or destroying the job) stops the engine at its next check and drops the outcome;
// the worker itself keeps only what it was given.
class OcrJob : public QObject {
    Q_OBJECT
public:
    explicit OcrJob(QObject* parent = nullptr);
    ~OcrJob() override;

    bool running() const { return _running; }
    // Starts a recognition; one that is still running is cancelled first.
    void start(const OcrRequest& request);
    // Stops the running recognition; `finished` is not emitted for it.
    void cancel();

signals:
    void finished(const ks::OcrOutcome& outcome);

private:
    std::shared_ptr<std::atomic<bool>> _stop;
    // Deleted later, never in the middle of its own signal.
    QFutureWatcher<OcrOutcome>* _watcher = nullptr;
    bool _running = false;
};

} // namespace ks
