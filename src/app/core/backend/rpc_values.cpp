/*
 * Turns decoded JSON-RPC values into text for messages. Missing means invalid or null, strings
 * pass through, objects and arrays become compact JSON, and an error object yields its "message"
 * member when that is present.
 */
#include "app/core/backend/rpc_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ks::rpc {

bool isMissing(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString textForm(const QVariant& v) {
    if (isMissing(v))
        return QString();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    const QJsonValue json = QJsonValue::fromVariant(v);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    // Scalars fall through to QVariant's own text; for example, a bool true gives "true".
    return v.toString();
}

QString errorMessage(const QVariant& error) {
    if (error.typeId() == QMetaType::QVariantMap) {
        const QVariant message = error.toMap().value(QStringLiteral("message"));
        if (!isMissing(message))
            return textForm(message);
    }
    return textForm(error);
}

} // namespace ks::rpc
