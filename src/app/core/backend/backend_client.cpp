/*
 * Runs the backend calls over the shared RpcConnection. Each call points the connection at the
 * port from the cached search, gives it no context so every outcome comes back, and checks the
 * caller's context itself before answering. callRpc logs each response and yields it or nothing;
 * _rpc, the strict form, also registers the strict-call notification handlers for its duration,
 * and rpc adds the top-level "error" check on top of it. safeRpc builds on callRpc and uses
 * failureReason to turn an envelope error into a toast. A call that ends without a response
 * invalidates the cached port, so the next call searches again.
 */
#include "app/core/backend/backend_client.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/backend/bridge_port.h"
#include "app/core/backend/rpc_values.h"
#include "app/core/log/ks_log.h"
#include "app/core/log/ui_debug_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ks {

namespace {

using rpc::errorMessage;
using rpc::isMissing;
using rpc::textForm;

// Only a real bool true counts; a string "true" or the number 1 does not.
bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Compact JSON of the response for the log, or "null" when there is none.
QString responseText(const std::optional<QVariantMap>& response) {
    if (!response)
        return QStringLiteral("null");
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(*response)).toJson(QJsonDocument::Compact));
}

} // namespace

BackendClient::BackendClient(RpcConnection& connection, StreamSubscriber& subscriber,
                             QObject* parent, const QString& exeDir)
    : QObject(parent), _connection(connection), _subscriber(subscriber), _port(exeDir) {}

int BackendClient::_getPort() {
    return _port.port();
}

QString BackendClient::_findHttpPortFile() const {
    return BridgePort::findHttpPortFile();
}

void BackendClient::_logToFile(const QString& text) {
    UiDebugLog::append(text);
}

void BackendClient::callRpc(const QString& method, const QVariantMap& params, Timeout timeout,
                            QObject* context, Reply done) {
    // The connection is re-pointed before every call, since the port can change between calls.
    const int port = _getPort();
    _connection.configure(port);
    // The connection is given no context: a failure must reach the port cache and the log
    // even when the screen that asked is gone.
    QPointer<BackendClient> self(this);
    QPointer<QObject> guard(context);
    // The flag tells "no context given" apart from "context destroyed": both leave the QPointer
    // null.
    const bool guarded = context != nullptr;
    _connection.call(
        method, params, timeout, nullptr,
        [self, guard, guarded, method, port, done = std::move(done)](const RpcCallResult& result) {
            // No response of any kind makes the port search run again on the next call.
            if (!result.response && self)
                self->_port.invalidate();
            if (result.raised) {
                _logToFile(QStringLiteral("[callRpc] %1 EXCEPTION: %2").arg(method, result.error));
                KSLog::w(QStringLiteral("callRpc %1: %2").arg(method, result.error));
            } else {
                // The response as the backend wrote it, in its own bytes: encoding the object
                // again, or even decoding the text, would cost more than the rest of the line.
                QByteArray line = "[callRpc] ";
                line += method.toUtf8();
                line += " port=";
                line += QByteArray::number(port);
                line += " result=";
                // (Text that was no valid UTF-8 arrives here repaired by the connection.)
                line += result.response ? result.text : QByteArray("null");
                UiDebugLog::appendUtf8(line);
            }
            // Port invalidation and logging happen before this check, so they still run for a
            // caller that is gone.
            if (guarded && !guard)
                return;
            // A raised call yields nothing, even when a response came with it.
            done(result.raised ? std::nullopt : result.response);
        });
}

BackendClient::Removers BackendClient::_addStrictHandlers() {
    // Handlers whose owner was destroyed are dropped before anything is registered.
    std::erase_if(_strictHandlers, [](const StrictHandler& h) { return !h.owner; });
    Removers removers;
    removers.reserve(_strictHandlers.size());
    // Each live handler is registered once more for this call. With two calls waiting, each is
    // registered twice, and each call's remover takes away only its own registration.
    for (const StrictHandler& h : _strictHandlers)
        removers.push_back(h.add());
    return removers;
}

void BackendClient::_rpc(int port, const QString& method, const QVariantMap& params,
                         QObject* context, Ok ok, Fail fail) {
    _connection.configure(port);
    // The handlers must come off however the call ends, so the connection is given no
    // context that could swallow the outcome.
    Removers removers = _addStrictHandlers();
    QPointer<BackendClient> self(this);
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // Strict calls use _rpcTimeout, not a time-out from the caller.
    _connection.call(method, params, _rpcTimeout, nullptr,
                     [self, guard, guarded, removers = std::move(removers), ok = std::move(ok),
                      fail = std::move(fail)](const RpcCallResult& r) {
                         // The removers capture this client, so they run only while it still
                         // exists.
                         if (self) {
                             for (const auto& remove : removers)
                                 remove();
                             if (!r.response)
                                 self->_port.invalidate();
                         }
                         if (guarded && !guard)
                             return;
                         // Any response reaches ok, even one with an "error" member; fail gets the
                         // raised error or the fixed connection-failure text.
                         if (r.response)
                             ok(*r.response);
                         else
                             fail(r.raised ? r.error : QStringLiteral("连接失败"));
                     });
}

void BackendClient::rpc(const QString& method, const QVariantMap& params, QObject* context, Ok ok,
                        Fail fail) {
    // A present "error" member turns an otherwise successful response into fail, with
    // errorMessage's text.
    _rpc(
        _getPort(), method, params, context,
        [ok, fail](const QVariantMap& response) {
            const QVariant error = response.value(QStringLiteral("error"));
            if (!isMissing(error))
                fail(errorMessage(error));
            else
                ok(response);
        },
        fail);
}

std::optional<QString> BackendClient::failureReason(const QVariantMap& response) {
    // "error": null is how some servers say there was none.
    const QVariant error = response.value(QStringLiteral("error"));
    std::optional<QString> nested;
    const QVariant result = response.value(QStringLiteral("result"));
    if (result.typeId() == QMetaType::QVariantMap) {
        const QVariantMap inner = result.toMap();
        const QVariant innerError = inner.value(QStringLiteral("error"));
        // A nested reason exists only for a map result with an "error" and without "ok": true. For
        // example, {"result":{"ok":false,"error":"x"}} gives "x", while
        // {"result":{"ok":true,"error":"x"}} gives none here.
        if (!isMissing(innerError) && !isTrue(inner.value(QStringLiteral("ok"))))
            nested = errorMessage(innerError);
    }
    // The nested reason is the one the method itself gave; a top-level error may only be the
    // protocol's general word for it.
    if (nested && !nested->isEmpty())
        return nested;
    // The top-level error is used when the nested reason is absent or empty.
    if (!isMissing(error))
        return errorMessage(error);
    // Either nothing, or an empty nested reason, which still counts as a failure.
    return nested;
}

void BackendClient::safeRpc(const QString& method, const QVariantMap& params,
                            const QString& errorTitle, Timeout timeout, QObject* context,
                            Reply done, Fail failed) {
    _logToFile(QStringLiteral("[voice] rpc=available"));
    // An empty errorTitle falls back to the method name.
    const QString title = errorTitle.isEmpty() ? method : errorTitle;
    callRpc(method, params, timeout, context,
            [title, done = std::move(done),
             failed = std::move(failed)](const std::optional<QVariantMap>& response) {
                _logToFile(QStringLiteral("[voice] rpc raw resp=") + responseText(response));
                const std::optional<QString> reason =
                    response ? failureReason(*response) : std::nullopt;
                if (!reason) {
                    done(response);
                    return;
                }
                _logToFile(QStringLiteral("[voice] envelope error: ") + *reason);
                CapsuleAPI::error(title + QStringLiteral("：") + *reason);
                // With a failed handler, the reason goes there and done is not called.
                if (failed)
                    failed(*reason);
                else
                    done(std::nullopt);
            });
}

} // namespace ks
