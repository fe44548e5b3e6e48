/*
 * Writes the settings page's export file and reads it back. exportJson assembles the text from
 * compact JSON pieces so that its members come out in a fixed order, and only keys of
 * transferableKeys are written. writeExport stores the text through QSaveFile under a name built
 * from the time. readFile caps the size and passes the bytes to parse, which keeps only
 * well-formed messages and only listed preferences of their expected type. One table,
 * expectedType, governs the types in both directions.
 */
#include "settings_transfer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ks {

namespace {

// 16 MiB. readFile refuses anything larger before reading it.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

// The type each transferable key must have: a boolean, a text or a whole number.
QMetaType::Type expectedType(const QString& key) {
    static const QHash<QString, QMetaType::Type> types{
        {"auto_start", QMetaType::Bool},        {"min_to_tray", QMetaType::Bool},
        {"hotkey_enabled", QMetaType::Bool},    {"local_mode", QMetaType::Bool},
        {"sound_enabled", QMetaType::Bool},     {"notify_enabled", QMetaType::Bool},
        {"thinking_expanded", QMetaType::Bool}, {"security_level", QMetaType::QString},
        {"font_size", QMetaType::QString},      {"lang", QMetaType::QString},
        {"model_provider", QMetaType::QString}, {"theme", QMetaType::QString},
        {"ai_base_url", QMetaType::QString},    {"ai_model", QMetaType::QString},
        {"confirm_timeout", QMetaType::Int},
    };
    // A key missing from the table gives UnknownType, which jsonOf and parse both treat as text.
    return types.value(key, QMetaType::UnknownType);
}

// Only the user and bot roles are accepted from a file. Any other name yields nothing, and parse
// drops that message.
std::optional<MsgRole> roleNamed(const QString& name) {
    for (MsgRole role : {MsgRole::user, MsgRole::bot})
        if (nameOf(role) == name)
            return role;
    return std::nullopt;
}

// The four statuses a file may name. Any other name drops the message.
std::optional<MsgStatus> statusNamed(const QString& name) {
    for (MsgStatus s :
         {MsgStatus::thinking, MsgStatus::executing, MsgStatus::success, MsgStatus::error})
        if (nameOf(s) == name)
            return s;
    return std::nullopt;
}

// Converts a value to the JSON kind of its expected type. For example, an Int time-out handed in
// as the string "30" is written as the number 30.
QJsonValue jsonOf(const QVariant& value, QMetaType::Type type) {
    switch (type) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
        return value.toInt();
    default:
        return value.toString();
    }
}

} // namespace

// These keys must match the ones in expectedType. A key listed here but missing from that table
// would be written and read back as text.
const QStringList& SettingsTransfer::transferableKeys() {
    static const QStringList keys{
        "auto_start",    "min_to_tray",    "hotkey_enabled",    "local_mode",
        "sound_enabled", "notify_enabled", "thinking_expanded", "security_level",
        "font_size",     "lang",           "model_provider",    "theme",
        "ai_base_url",   "ai_model",       "confirm_timeout"};
    return keys;
}

// For example, 42 gives "kestrova_export_42.json".
QString SettingsTransfer::fileName(qint64 msSinceEpoch) {
    return QStringLiteral("kestrova_export_%1.json").arg(msSinceEpoch);
}

namespace {

// JSON objects keep their members sorted; the export names its members in a fixed order, so
// it is put together from compact pieces.
QByteArray jsonText(const QJsonValue& value) {
    // Wrapping the value in an array lets QJsonDocument serialise a bare string or number. The
    // outer brackets are then cut off, so ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// For example, member("role", "\"user\"") gives "role":"user", with the name quoted.
QByteArray member(const char* name, const QByteArray& json) {
    return jsonText(QString::fromLatin1(name)) + ':' + json;
}

} // namespace

QByteArray SettingsTransfer::exportJson(const QList<ChatMessage>& messages,
                                        const QVariantMap& preferences, const QDateTime& now) {
    QList<QByteArray> list;
    // Each message is written as role, content and status, in that order. Message ids are not
    // exported.
    for (const ChatMessage& m : messages)
        list << '{' + member("role", jsonText(nameOf(m.role))) + ',' +
                    member("content", jsonText(m.text)) + ',' +
                    member("status", jsonText(nameOf(m.status))) + '}';
    QJsonObject prefs;
    // Only the listed keys leave: a key or a secret among the caller's values stays behind.
    for (const QString& key : transferableKeys()) {
        const QVariant value = preferences.value(key);
        // A key missing from the caller's map gives an invalid QVariant and is left out, rather
        // than written as null.
        if (value.isValid())
            prefs.insert(key, jsonOf(value, expectedType(key)));
    }
    // The preferences object is the one part left to QJsonDocument, so its keys come out sorted.
    return '{' + member("messages", '[' + list.join(',') + ']') + ',' +
           member("exportTime", jsonText(now.toString(Qt::ISODateWithMs))) + ',' +
           member("preferences", QJsonDocument(prefs).toJson(QJsonDocument::Compact)) + '}';
}

std::optional<QString> SettingsTransfer::writeExport(const QString& folder, const QByteArray& json,
                                                     qint64 msSinceEpoch, QString* error) {
    const QString path = QDir(folder).filePath(fileName(msSinceEpoch));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves nothing at path.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // The path is returned with the platform's separators, for display.
    return QDir::toNativeSeparators(path);
}

std::optional<SettingsTransfer::Snapshot> SettingsTransfer::parse(const QByteArray& bytes,
                                                                  QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Both a syntax error and valid JSON that is not an object are refused, each with its own
    // message.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    const QJsonValue messages = root.value(QStringLiteral("messages"));
    // The messages list is the only required member; the preferences may be absent.
    if (!messages.isArray()) {
        if (error)
            *error = QStringLiteral("no messages list");
        return std::nullopt;
    }
    Snapshot out;
    for (const QJsonValue& item : messages.toArray()) {
        const QJsonObject m = item.toObject();
        const std::optional<MsgRole> role = roleNamed(m.value(QStringLiteral("role")).toString());
        const std::optional<MsgStatus> status =
            statusNamed(m.value(QStringLiteral("status")).toString());
        const QJsonValue content = m.value(QStringLiteral("content"));
        // A malformed entry is skipped without failing the whole import. That covers a non-object
        // entry, an unknown role or status, and content that is not text.
        if (!role || !status || !content.isString())
            continue;
        // Each imported message gets a fresh id from _uid.
        out.messages << ChatMessage{_uid(), *role, content.toString(), *status};
    }
    // A missing or non-object preferences member reads as an empty object, which yields no
    // preferences.
    const QJsonObject prefs = root.value(QStringLiteral("preferences")).toObject();
    for (const QString& key : transferableKeys()) {
        const QJsonValue value = prefs.value(key);
        switch (expectedType(key)) {
        case QMetaType::Bool:
            if (value.isBool())
                out.preferences.insert(key, value.toBool());
            break;
        case QMetaType::Int:
            // Only whole, positive numbers pass: 30 is kept, while 30.5, 0 and -5 are dropped.
            if (value.isDouble() && value.toDouble() == double(value.toInt()) && value.toInt() > 0)
                out.preferences.insert(key, value.toInt());
            break;
        default:
            if (value.isString())
                out.preferences.insert(key, value.toString());
            break;
        }
    }
    return out;
}

std::optional<SettingsTransfer::Snapshot> SettingsTransfer::readFile(const QString& path,
                                                                     QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // The size is checked after opening and before readAll, so an oversize file is never loaded.
    if (file.size() > kMaxImportBytes) {
        if (error)
            *error = QStringLiteral("file larger than 16 MB");
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

} // namespace ks
