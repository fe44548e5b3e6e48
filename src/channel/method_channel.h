#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace ks {

struct MethodCall {
    QString method;
    QVariant arguments;

    // Map arguments are the common case; these read one member without ceremony.
    QVariant arg(const QString& key) const { return arguments.toMap().value(key); }
};

class MethodResult {
public:
    enum class Kind {
        Success,
        Error,
        NotImplemented,
        // Nobody on the other side has a handler for this channel (yet): the caller may retry.
        NoHandler,
    };

    static MethodResult success(const QVariant& value = {}) {
        return {Kind::Success, value, {}, {}};
    }
    static MethodResult error(const QString& code, const QString& message = {},
                              const QVariant& details = {}) {
        return {Kind::Error, details, code, message};
    }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }
    static MethodResult noHandler() { return {Kind::NoHandler, {}, {}, {}}; }

    bool isSuccess() const { return kind == Kind::Success; }
    // "not implemented", "no handler", "error CODE: message" or "success", for logs.
    QString describe() const;

    Kind kind = Kind::NotImplemented;
    QVariant value; // the result on success, the details on error
    QString code;
    QString message;
};

using Reply = std::function<void(const MethodResult&)>;
using MethodHandler = std::function<void(const MethodCall&, const Reply&)>;

// The two libraries of a process; a channel has one endpoint on each side.
enum class ChannelSide { Host, App };

// The messenger both sides of a process share. Calls are delivered asynchronously, on the
// thread of the handler's context object; replies on the thread of the caller's context.
class ChannelHub : public QObject {
    Q_OBJECT
public:
    explicit ChannelHub(QObject* parent = nullptr);

    void setHandler(const QString& channel, ChannelSide side, QObject* context,
                    MethodHandler handler);
    void clearHandler(const QString& channel, ChannelSide side);
    bool hasHandler(const QString& channel, ChannelSide side) const;

    void send(const QString& channel, ChannelSide from, const MethodCall& call,
              QObject* replyContext, Reply reply);

private:
    struct Entry {
        QPointer<QObject> context;
        MethodHandler handler;
    };
    static QString keyOf(const QString& channel, ChannelSide side);
    bool lookup(const QString& key, Entry* out) const;

    mutable QMutex _mutex;
    QHash<QString, Entry> _handlers;
};

// One endpoint of a named channel.
class MethodChannel {
public:
    MethodChannel(ChannelHub* hub, QString name, ChannelSide side);

    const QString& name() const { return _name; }

    // Handles calls made by the other side. The handler must call the reply exactly once.
    void setMethodCallHandler(QObject* context, MethodHandler handler);
    void clearMethodCallHandler();

    // Calls the other side. The reply (optional) runs on replyContext's thread; it is dropped
    // when replyContext is gone by then.
    void invokeMethod(const QString& method, const QVariant& arguments = {},
                      QObject* replyContext = nullptr, Reply reply = {}) const;

private:
    QPointer<ChannelHub> _hub;
    QString _name;
    ChannelSide _side;
};

} // namespace ks
