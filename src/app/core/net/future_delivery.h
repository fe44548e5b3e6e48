#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>
#include <utility>

namespace ks {

// Hands a worker's result to `fn` on `context`'s thread, or drops it when `context` is gone by
// then. WORKAROUND: QFuture::then(context, …) in Qt 6.4 asserts when the context dies before
// the work ends (a screen left while it reads); a watcher owned by the context simply goes
// with it. `failed` gets the text of an exception the work threw.
template <class T, class Fn, class Failed>
void deliverResult(QFuture<T> future, QObject* context, Fn fn, Failed failed) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, fn = std::move(fn), failed = std::move(failed)]() mutable {
                         watcher->deleteLater();
                         try {
                             fn(watcher->result());
                         } catch (const std::exception& e) {
                             failed(QString::fromUtf8(e.what()));
                         }
                     });
    watcher->setFuture(future);
}

} // namespace ks
