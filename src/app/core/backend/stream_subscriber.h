#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace ks {

// The registry of the process's backend connection that fans the backend's notifications out to
// handlers by method name. A handler is identified by the object it is bound to and the operation
// it runs, so the owner that added it can take exactly that registration away again.
class StreamSubscriber {
public:
    using Fn = std::function<void(const QVariantMap& params)>;

    // Appends a handler; the same one added twice runs twice.
    void on(const QString& method, QObject* owner, const QByteArray& operation, Fn fn);
    // Removes the first registration of (owner, operation) for the method; unknown: no effect.
    void off(const QString& method, const QObject* owner, const QByteArray& operation);
    // Runs every handler of the method in registration order with the same params. A handler
    // that throws stops this notification's dispatch; the error is reported, nothing else.
    void dispatch(const QString& method, const QVariantMap& params);

    template <class T> void on(const QString& method, T* owner, void (T::*fn)(const QVariantMap&)) {
        on(method, owner, memberKey(fn), [owner, fn](const QVariantMap& p) { (owner->*fn)(p); });
    }
    template <class T>
    void off(const QString& method, const T* owner, void (T::*fn)(const QVariantMap&)) {
        off(method, owner, memberKey(fn));
    }

    int handlerCount(const QString& method) const;

private:
    template <class M> static QByteArray memberKey(M fn) {
        return QByteArray(reinterpret_cast<const char*>(&fn), sizeof(fn));
    }
    struct Handler {
        const QObject* owner;
        QPointer<QObject> alive;
        QByteArray operation;
        Fn fn;
    };
    QHash<QString, std::vector<Handler>> _handlers;
};

} // namespace ks
