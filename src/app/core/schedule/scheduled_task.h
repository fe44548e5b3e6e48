#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ks {

// One timed task as the user keeps it in `scheduled_tasks.json`.
struct ScheduledTask {
    QString name;
    QString action = QStringLiteral("command"); // "command", "reminder" or "open_app"
    QString command;                            // run by /bin/sh -c
    QString interval = QStringLiteral("once");  // "once", "daily", "weekly", "monthly", "minutes"
    int minuteInterval = 30;
    QString time = QStringLiteral("09:00");
    int weekday = 1;  // 1 = Monday … 7 = Sunday
    int monthDay = 1; // 1–31
    bool enabled = true;
    QString lastFiredDate; // "yyyy-MM-dd" of the last firing, empty for never
    QString reminderText;
    QString appPath;
    QDateTime lastFiredAt; // local; invalid for never
    // Occurrences count from here (local time): set when the task is made, edited or switched
    // on, so that a time already past at that moment is not taken for a missed one.
    QDateTime scheduledFrom;

    bool operator==(const ScheduledTask&) const = default;

    static ScheduledTask fromJson(const QJsonObject& o);
    // The members in the file's order, compact, no indentation.
    QByteArray toJson() const;
};

// The whole file: a JSON array of tasks.
QByteArray tasksToJson(const QList<ScheduledTask>& tasks);

} // namespace ks
