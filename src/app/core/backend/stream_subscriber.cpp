/*
 * Keeps a per-method list of handlers and calls them in order when dispatch names the method. on
 * appends, and off removes the first match by owner and operation key, dropping the method's list
 * once it empties. dispatch works on a snapshot, so registrations made during a run take effect
 * from the next notification.
 */
#include "app/core/backend/stream_subscriber.h"

#include "app/core/log/rpc_log.h"

#include <exception>

namespace ks {

void StreamSubscriber::on(const QString& method, QObject* owner, const QByteArray& operation,
                          Fn fn) {
    // The raw owner pointer is the key that off compares; the QPointer stored beside it goes null
    // when the owner is destroyed.
    _handlers[method].push_back({owner, QPointer<QObject>(owner), operation, std::move(fn)});
}

void StreamSubscriber::off(const QString& method, const QObject* owner,
                           const QByteArray& operation) {
    auto it = _handlers.find(method);
    if (it == _handlers.end())
        return;
    auto& list = it.value();
    for (auto h = list.begin(); h != list.end(); ++h) {
        if (h->owner == owner && h->operation == operation) {
            list.erase(h);
            break;
        }
    }
    if (list.empty())
        _handlers.erase(it);
}

void StreamSubscriber::dispatch(const QString& method, const QVariantMap& params) {
    const auto it = _handlers.constFind(method);
    if (it == _handlers.constEnd())
        return;
    // A copy: handlers may add or remove registrations while they run.
    const std::vector<Handler> handlers = it.value();
    for (const Handler& h : handlers) {
        // An owner that died without unregistering is skipped rather than called.
        if (h.owner && !h.alive)
            continue;
        try {
            h.fn(params);
        } catch (const std::exception& e) {
            qCWarning(lcRpc).noquote()
                << "notification" << method << "handler failed:" << QString::fromUtf8(e.what());
            return;
        } catch (...) {
            qCWarning(lcRpc).noquote() << "notification" << method << "handler failed";
            return;
        }
    }
}

int StreamSubscriber::handlerCount(const QString& method) const {
    const auto it = _handlers.constFind(method);
    return it == _handlers.constEnd() ? 0 : int(it.value().size());
}

} // namespace ks
