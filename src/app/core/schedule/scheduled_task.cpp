/*
 * Converts tasks to and from the JSON of the task file. fromJson reads each member with a type
 * check and falls back to the struct's defaults or to fixed values. toJson writes the members one
 * by one in a fixed order, rather than through QJsonObject, which sorts its keys. Empty dates and
 * invalid times are written as null and read back as empty or invalid.
 */
#include "scheduled_task.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ks {

namespace {

// A single value's JSON text (QJsonDocument writes only arrays and objects).
QByteArray valueText(const QJsonValue& v) {
    // Wrapping in a one-element array and cutting the brackets: "x" becomes ["x"] and then "x"; 30
    // becomes [30] and then 30.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue textOrNull(const QString& s) {
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

QJsonValue timeOrNull(const QDateTime& t) {
    return t.isValid() ? QJsonValue(t.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QDateTime timeOf(const QJsonValue& v) {
    if (!v.isString())
        return {};
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
    // Times with an offset or UTC mark are converted to local time; an unparsable string gives an
    // invalid time, read as never.
    return t.isValid() ? t.toLocalTime() : QDateTime();
}

int intOf(const QJsonValue& v, int fallback) {
    // Only JSON numbers count; a string "5" gives the fallback.
    return v.isDouble() ? v.toInt(fallback) : fallback;
}

} // namespace

ScheduledTask ScheduledTask::fromJson(const QJsonObject& o) {
    ScheduledTask t;
    auto text = [&o](const char* key, const QString& fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : fallback;
    };
    t.name = text("name", {});
    // Missing or mistyped members keep the struct's defaults, e.g. a missing action stays
    // "command".
    t.action = text("action", t.action);
    t.command = text("command", {});
    t.interval = text("interval", t.interval);
    t.minuteInterval = intOf(o.value(QLatin1String("minuteInterval")), 30);
    t.time = text("time", t.time);
    t.weekday = intOf(o.value(QLatin1String("weekday")), 1);
    t.monthDay = intOf(o.value(QLatin1String("monthDay")), 1);
    const QJsonValue enabled = o.value(QLatin1String("enabled"));
    // A missing or non-boolean enabled means switched on.
    t.enabled = enabled.isBool() ? enabled.toBool() : true;
    t.lastFiredDate = text("lastFiredDate", {});
    t.reminderText = text("reminderText", {});
    t.appPath = text("appPath", {});
    t.lastFiredAt = timeOf(o.value(QLatin1String("lastFiredAt")));
    t.scheduledFrom = timeOf(o.value(QLatin1String("scheduledFrom")));
    return t;
}

QByteArray ScheduledTask::toJson() const {
    const std::pair<const char*, QJsonValue> members[] = {
        {"name", name},
        {"action", action},
        {"command", command},
        {"interval", interval},
        {"minuteInterval", minuteInterval},
        {"time", time},
        {"weekday", weekday},
        {"monthDay", monthDay},
        {"enabled", enabled},
        {"lastFiredDate", textOrNull(lastFiredDate)},
        {"reminderText", reminderText},
        {"appPath", appPath},
        {"lastFiredAt", timeOrNull(lastFiredAt)},
        {"scheduledFrom", timeOrNull(scheduledFrom)},
    };
    QByteArray out = "{";
    for (const auto& [key, value] : members) {
        // out is still just "{" before the first member, so commas fall only between members.
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += key;
        out += "\":";
        out += valueText(value);
    }
    out += '}';
    return out;
}

QByteArray tasksToJson(const QList<ScheduledTask>& tasks) {
    QByteArray out = "[";
    for (int i = 0; i < tasks.size(); ++i) {
        if (i > 0)
            out += ',';
        out += tasks.at(i).toJson();
    }
    out += ']';
    return out;
}

} // namespace ks
