/*
 * Turns one frame of the capsule link into a typed command in two steps. objectOf checks that the
 * body is UTF-8 and holds exactly one JSON value, and decode reads the cmd field and builds the
 * matching command. Fields are read through FieldReader, which treats a missing, null or wrongly
 * typed field as absent and adds a warning for a wrong type. A bad field therefore falls back to a
 * default instead of failing the whole frame. Render commands are sorted by their type in
 * renderCommand, and an unknown cmd or type leaves the command empty.
 */
#include "app/capsule/bar/capsule_command_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace ks {

namespace {

using namespace capsule_cmd;

// Reads the fields of one command object. Fields of an unexpected JSON type count as absent
// and are noted: a malformed command must not cost the capsule its link, which the main
// process never offers again.
class FieldReader {
public:
    FieldReader(const QVariantMap& map, QStringList* warnings) : _map(map), _warnings(warnings) {}

    std::optional<QString> text(const char* key) const {
        const auto it = _map.constFind(QLatin1String(key));
        if (it == _map.cend() || it->isNull())
            return std::nullopt;
        // Only a JSON string is accepted: a number given for a text field is warned about and
        // dropped, not converted.
        if (it->typeId() != QMetaType::QString) {
            _warn(key, "is not a text");
            return std::nullopt;
        }
        return it->toString();
    }

    std::optional<double> number(const char* key) const {
        const auto it = _map.constFind(QLatin1String(key));
        if (it == _map.cend() || it->isNull())
            return std::nullopt;
        // Any numeric variant type counts as a number; a boolean or a numeric string such as "5"
        // does not.
        switch (it->typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return it->toDouble();
        default:
            _warn(key, "is not a number");
            return std::nullopt;
        }
    }

    std::optional<bool> boolean(const char* key) const {
        const auto it = _map.constFind(QLatin1String(key));
        if (it == _map.cend() || it->isNull())
            return std::nullopt;
        if (it->typeId() != QMetaType::Bool) {
            _warn(key, "is not true or false");
            return std::nullopt;
        }
        return it->toBool();
    }

    // A duration in whole seconds, where any number may arrive: converting one outside the
    // int range is undefined, so it is clamped first.
    int seconds(const char* key, int fallback) const {
        // An absent or wrongly typed field takes the fallback, and so does a non-finite value.
        // Otherwise 12.9 gives 12, -3 gives 0, and 1e12 gives kMaxDurationSeconds.
        const double d = number(key).value_or(fallback);
        if (!std::isfinite(d))
            return fallback;
        return int(std::clamp(std::trunc(d), 0.0, double(kMaxDurationSeconds)));
    }

    // "city", and the "temp" and "desc" members of a "weather" object; other members and a
    // "weather" that is not an object are ignored.
    UpdateData data() const {
        UpdateData d;
        d.city = text("city");
        const QVariant weather = _map.value(QStringLiteral("weather"));
        // A weather field that is not an object leaves temperature and description absent, so an
        // update keeps their current values.
        if (weather.typeId() == QMetaType::QVariantMap) {
            const QVariantMap members = weather.toMap();
            // The nested reader shares the warning list, so a bad temp or desc is reported like a
            // top-level field.
            const FieldReader w(members, _warnings);
            // A number is as good as a text for a temperature.
            const QVariant temp = members.value(QStringLiteral("temp"));
            // A string temperature is taken as it stands, and a number is formatted, so 21.5
            // becomes "21.5" and 21 becomes "21".
            if (temp.typeId() == QMetaType::QString)
                d.temperature = temp.toString();
            else if (const auto n = w.number("temp"))
                d.temperature = QString::number(*n);
            d.weatherDescription = w.text("desc");
        }
        return d;
    }

private:
    void _warn(const char* key, const char* why) const {
        _warnings->append(QStringLiteral("capsule command: field %1 %2, ignored")
                              .arg(QLatin1String(key), QLatin1String(why)));
    }

    const QVariantMap& _map;
    QStringList* _warnings;
};

// Maps a render type to its command, reading only the fields that type uses; an unknown type gives
// nothing. Missing durations fall back to 5 seconds for status, 8 for notify, 10 for answer and 60
// for confirm.
std::optional<CapsuleCommand> renderCommand(const FieldReader& f, const QString& type) {
    // Read for every type, as every type may carry one.
    const std::optional<QString> text = f.text("text");
    if (type == QLatin1String("update"))
        return f.data();
    if (type == QLatin1String("idle"))
        return ShowLine{};
    if (type == QLatin1String("carousel"))
        return ShowPill{};
    if (type == QLatin1String("listening") || type == QLatin1String("voice"))
        return Voice{text.value_or(QString()), f.boolean("listening").value_or(false)};
    if (type == QLatin1String("recording"))
        return Recording{text.value_or(QString()), f.boolean("recording").value_or(false)};
    if (type == QLatin1String("executing") || type == QLatin1String("progress"))
        return Executing{text};
    // The type alone decides success: "result" is a success and "error" a failure, and no success
    // field is read.
    if (type == QLatin1String("result") || type == QLatin1String("error"))
        return Outcome{type == QLatin1String("result"), text};
    if (type == QLatin1String("status"))
        return Status{text.value_or(QString()), f.boolean("success").value_or(true),
                      f.seconds("duration", 5)};
    if (type == QLatin1String("notify"))
        return Notify{text.value_or(QString()), f.boolean("success").value_or(true),
                      f.seconds("duration", 8)};
    if (type == QLatin1String("music"))
        return Music{f.text("title").value_or(QString()), f.text("artist").value_or(QString()),
                     f.number("progress").value_or(0), f.boolean("playing").value_or(false)};
    if (type == QLatin1String("answer"))
        return Answer{f.text("id").value_or(QString()), f.text("question").value_or(QString()),
                      text.value_or(QString()), f.boolean("done").value_or(true),
                      f.seconds("duration", 10)};
    if (type == QLatin1String("confirm"))
        return Confirm{f.text("id").value_or(QString()), f.text("command").value_or(QString()),
                       f.text("description").value_or(QString()), f.seconds("seconds", 60)};
    if (type == QLatin1String("confirm_closed"))
        return ConfirmClosed{f.text("id").value_or(QString())};
    return std::nullopt;
}

} // namespace

std::optional<QVariantMap> CapsuleCommandDecoder::objectOf(const QByteArray& body, QString* error) {
    // Stateless, so each frame is decoded on its own and a truncated multibyte sequence at its end
    // is reported, not held for a later frame.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError()) {
        *error = QStringLiteral("frame is not valid UTF-8");
        return std::nullopt;
    }
    // Wrapped so that any JSON value parses, not only objects and arrays.
    QJsonParseError parse{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("frame is not JSON: ") + parse.errorString();
        return std::nullopt;
    }
    // An empty or blank body yields an empty array and the "no value" error.
    if (doc.array().size() != 1) {
        *error = QStringLiteral("frame is not JSON: ") +
                 (doc.array().isEmpty() ? QStringLiteral("no value")
                                        : QStringLiteral("more than one value"));
        return std::nullopt;
    }
    const QJsonValue value = doc.array().at(0);
    // A JSON value other than an object is not an error: it gives an empty map, which decode turns
    // into no command.
    if (!value.isObject())
        return QVariantMap{};
    return value.toObject().toVariantMap();
}

DecodedCapsuleCommand CapsuleCommandDecoder::decode(const QVariantMap& object) {
    DecodedCapsuleCommand out;
    const FieldReader f(object, &out.warnings);
    // A missing or non-text cmd becomes empty and matches no branch, so the result has neither a
    // command nor an error.
    const QString cmd = f.text("cmd").value_or(QString());
    // "hide" decodes to ShowLine, the same command as an idle render.
    if (cmd == QLatin1String("hide")) {
        out.command = ShowLine{};
    } else if (cmd == QLatin1String("update_progress")) {
        out.command = UpdateProgress{f.number("progress")};
    } else if (cmd == QLatin1String("update_music")) {
        out.command = UpdateMusic{f.text("title"), f.text("artist"), f.number("progress"),
                                  f.boolean("playing")};
    } else if (cmd == QLatin1String("update_voice")) {
        // A missing level counts as zero. The level is not clamped here; CapsuleContent holds it
        // to 0..1.
        out.command = VoiceLevel{f.number("level").value_or(0)};
    } else if (cmd == QLatin1String("update")) {
        out.command = f.data();
    } else if (cmd == QLatin1String("render")) {
        // A render without a type is taken as idle, and the type is recorded even when
        // renderCommand does not know it.
        out.renderType = f.text("type").value_or(QStringLiteral("idle"));
        out.command = renderCommand(f, *out.renderType);
    }
    return out;
}

DecodedCapsuleCommand CapsuleCommandDecoder::decodeFrame(const QByteArray& body) {
    QString error;
    const std::optional<QVariantMap> object = objectOf(body, &error);
    // A frame that fails to decode carries only its error, with no command and no warnings.
    if (!object) {
        DecodedCapsuleCommand out;
        out.error = error;
        return out;
    }
    return decode(*object);
}

} // namespace ks
