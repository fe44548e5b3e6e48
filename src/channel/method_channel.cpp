/*
 * Lets the host and app sides of one process call each other by channel name. ChannelHub keeps one
 * handler per channel and side, guarded by a mutex, and MethodChannel only forwards to it. send()
 * encodes the arguments and finds the handler registered on the caller's opposite side. It then
 * queues the call to that handler's context thread, looks the handler up again there and hands it
 * a freshly decoded copy. Replies go back through deliverReply(), which also copies them through
 * the codec and queues them to the caller's context.
 */
#include "channel/method_channel.h"

#include "channel/method_codec.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <atomic>
#include <memory>

namespace ks {

namespace {

// send() looks up the handler on the opposite side, so an endpoint never receives its own calls.
ChannelSide otherSide(ChannelSide side) {
    return side == ChannelSide::Host ? ChannelSide::App : ChannelSide::Host;
}

// Carries a reply back to the caller's thread, as a copy made through the codec.
void deliverReply(QObject* replyContext, const Reply& reply, const MethodResult& result) {
    // With no reply function or no reply context, nothing is queued and the result is discarded.
    if (!reply || !replyContext)
        return;
    MethodResult copy = result;
    // The round trip through the codec gives the caller its own copy. A value that fails
    // isPlainValue turns the whole result, code and message included, into a bad-result error.
    if (const auto bytes = MethodCodec::encode(result.value)) {
        copy.value = MethodCodec::decode(*bytes).value_or(QVariant());
    } else {
        copy = MethodResult::error(QStringLiteral("bad-result"),
                                   QStringLiteral("result holds a value the codec cannot carry"));
    }
    // If replyContext is destroyed before the queued lambda runs, the guard is null and the reply
    // is dropped.
    QPointer<QObject> guard(replyContext);
    QMetaObject::invokeMethod(
        replyContext,
        [guard, reply, copy] {
            if (guard)
                reply(copy);
        },
        Qt::QueuedConnection);
}

} // namespace

QString MethodResult::describe() const {
    switch (kind) {
    case Kind::Success:
        return QStringLiteral("success");
    case Kind::Error:
        return QStringLiteral("error %1: %2").arg(code, message);
    case Kind::NotImplemented:
        return QStringLiteral("not implemented");
    case Kind::NoHandler:
        return QStringLiteral("no handler");
    }
    // Reached only for a kind outside the enum, which yields an empty string.
    return {};
}

ChannelHub::ChannelHub(QObject* parent) : QObject(parent) {}

// For example, channel "clip" on the host side becomes "host:clip"; the prefix keeps both
// endpoints of one channel apart in _handlers.
QString ChannelHub::keyOf(const QString& channel, ChannelSide side) {
    return (side == ChannelSide::Host ? QStringLiteral("host:") : QStringLiteral("app:")) + channel;
}

void ChannelHub::setHandler(const QString& channel, ChannelSide side, QObject* context,
                            MethodHandler handler) {
    QMutexLocker lock(&_mutex);
    // insert replaces any handler already registered for the same channel and side.
    _handlers.insert(keyOf(channel, side), Entry{context, std::move(handler)});
}

void ChannelHub::clearHandler(const QString& channel, ChannelSide side) {
    QMutexLocker lock(&_mutex);
    _handlers.remove(keyOf(channel, side));
}

bool ChannelHub::hasHandler(const QString& channel, ChannelSide side) const {
    Entry entry;
    return lookup(keyOf(channel, side), &entry);
}

// Copies the entry out under the mutex, so the handler later runs without the lock held. An entry
// whose context object was destroyed, or whose handler is empty, counts as absent.
bool ChannelHub::lookup(const QString& key, Entry* out) const {
    QMutexLocker lock(&_mutex);
    const auto it = _handlers.constFind(key);
    if (it == _handlers.cend() || !it->context || !it->handler)
        return false;
    *out = *it;
    return true;
}

void ChannelHub::send(const QString& channel, ChannelSide from, const MethodCall& call,
                      QObject* replyContext, Reply reply) {
    // Arguments are checked before the lookup, so unsendable arguments are reported even when no
    // handler exists.
    const auto bytes = MethodCodec::encode(call.arguments);
    if (!bytes) {
        deliverReply(replyContext, reply,
                     MethodResult::error(QStringLiteral("bad-arguments"),
                                         QStringLiteral("arguments hold a value the codec "
                                                        "cannot carry")));
        return;
    }
    const QString key = keyOf(channel, otherSide(from));
    Entry entry;
    if (!lookup(key, &entry)) {
        deliverReply(replyContext, reply, MethodResult::noHandler());
        return;
    }
    QPointer<QObject> replyGuard(replyContext);
    QPointer<ChannelHub> self(this);
    const QString method = call.method;
    // Only the encoded bytes travel into the lambda; the handler gets its own decoded copy, never
    // the caller's QVariant.
    const QByteArray payload = *bytes;
    // Queued on the handler context's thread, so a handler registered from another thread runs
    // there.
    QMetaObject::invokeMethod(
        entry.context.data(),
        [self, key, method, payload, replyGuard, reply] {
            Entry current;
            // The handler may have been replaced or removed while the call was queued.
            if (!self || !self->lookup(key, &current)) {
                deliverReply(replyGuard.data(), reply, MethodResult::noHandler());
                return;
            }
            // Bytes that fail to decode reach the handler as a null argument value.
            MethodCall copy{method, MethodCodec::decode(payload).value_or(QVariant())};
            // One flag is shared by every copy of the reply function. It is atomic because a
            // handler may answer from any thread.
            auto answered = std::make_shared<std::atomic_bool>(false);
            current.handler(copy, [answered, replyGuard, reply](const MethodResult& result) {
                if (answered->exchange(true))
                    return; // a second answer to one call is a handler bug; keep the first
                deliverReply(replyGuard.data(), reply, result);
            });
        },
        Qt::QueuedConnection);
}

// The hub is held through a QPointer, so an endpoint that outlives its hub answers NoHandler
// instead of touching freed memory.
MethodChannel::MethodChannel(ChannelHub* hub, QString name, ChannelSide side)
    : _hub(hub), _name(std::move(name)), _side(side) {}

void MethodChannel::setMethodCallHandler(QObject* context, MethodHandler handler) {
    if (_hub)
        _hub->setHandler(_name, _side, context, std::move(handler));
}

void MethodChannel::clearMethodCallHandler() {
    if (_hub)
        _hub->clearHandler(_name, _side);
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 QObject* replyContext, Reply reply) const {
    if (!_hub) {
        deliverReply(replyContext, reply, MethodResult::noHandler());
        return;
    }
    _hub->send(_name, _side, MethodCall{method, arguments}, replyContext, std::move(reply));
}

} // namespace ks
