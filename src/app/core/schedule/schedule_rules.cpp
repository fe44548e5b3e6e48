/*
 * Computes when a scheduled task next fires. "minutes" tasks add to their last firing, and the
 * calendar kinds walk day by day from the date of after. Each candidate day becomes a local time
 * through setMinute and localAt. reference picks the point that occurrences count from.
 */
#include "schedule_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace ks::schedule {

namespace {

// The furthest a calendar search goes: a monthly day 31 comes within a year.
constexpr int kSearchDays = 400;

} // namespace

int setMinute(const QString& time) {
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 0;
    const int h = parts.at(0).trimmed().toInt();
    const int m = parts.at(1).trimmed().toInt();
    // Negative totals become 0; values past the day, such as "25:00" giving 1500, are left for
    // localAt to clamp.
    return std::max(0, h * 60 + m);
}

bool isClockTime(const QString& time) {
    static const QRegularExpression re(QStringLiteral("^([01]?\\d|2[0-3]):[0-5]\\d$"));
    return re.match(time).hasMatch();
}

QDateTime localAt(const QDate& date, int minuteOfDay) {
    const int minute = std::clamp(minuteOfDay, 0, 24 * 60 - 1);
    QDateTime at(date, QTime(minute / 60, minute % 60));
    // In a gap left by the clock moving forward: the first minute that exists after it.
    for (int step = 1; !at.isValid() && minute + step < 24 * 60 && step <= 180; ++step)
        at = QDateTime(date, QTime((minute + step) / 60, (minute + step) % 60));
    return at;
}

std::optional<QDateTime> nextOccurrence(const ScheduledTask& task, const QDateTime& after) {
    if (!task.enabled)
        return std::nullopt;
    const QString& interval = task.interval;
    if (interval == QLatin1String("minutes")) {
        if (task.minuteInterval < 1)
            return std::nullopt;
        // A never-fired task gets after itself; otherwise the last firing plus the interval, e.g.
        // 09:00 with 30 minutes gives 09:30, whatever after is.
        if (!task.lastFiredAt.isValid())
            return after;
        return task.lastFiredAt.addSecs(qint64(task.minuteInterval) * 60);
    }
    const bool once = interval == QLatin1String("once");
    const bool weekly = interval == QLatin1String("weekly");
    const bool monthly = interval == QLatin1String("monthly");
    if (!once && !weekly && !monthly && interval != QLatin1String("daily"))
        return std::nullopt;
    if (once && !task.lastFiredDate.isEmpty())
        return std::nullopt;
    if ((weekly && (task.weekday < 1 || task.weekday > 7)) ||
        (monthly && (task.monthDay < 1 || task.monthDay > 31)))
        return std::nullopt;
    const int minute = setMinute(task.time);
    const QDate first = after.date();
    // Example: a monthly day 31 searched from 1 February skips to 31 March; the 400-day window
    // reaches a day 31.
    for (QDate d = first; d <= first.addDays(kSearchDays); d = d.addDays(1)) {
        if (weekly && d.dayOfWeek() != task.weekday)
            continue;
        if (monthly && d.day() != task.monthDay)
            continue;
        // Once a day at most, also when the clock goes back and the time comes twice.
        if (!once && d.toString(QStringLiteral("yyyy-MM-dd")) == task.lastFiredDate)
            continue;
        const QDateTime at = localAt(d, minute);
        // Strictly later: a daily 09:00 task checked at exactly 09:00 on an unfired day moves to
        // the next day.
        if (at > after)
            return at;
    }
    return std::nullopt;
}

QDateTime reference(const ScheduledTask& task, const QDateTime& fallback) {
    const QDateTime& fired = task.lastFiredAt;
    const QDateTime& from = task.scheduledFrom;
    // With both set the later wins, so editing a task after its last firing restarts counting from
    // the edit.
    if (fired.isValid() && from.isValid())
        return std::max(fired, from);
    if (fired.isValid())
        return fired;
    if (from.isValid())
        return from;
    return fallback;
}

} // namespace ks::schedule
