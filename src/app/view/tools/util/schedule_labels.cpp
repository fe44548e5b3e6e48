/*
 * Builds the texts a task card shows from the task's fields, in Chinese or English, taking fixed
 * phrases from util::text. intervalLabel covers the daily, weekly, monthly and minute intervals
 * and falls back to the bare time. nextText reuses it for weekly and monthly tasks. outcomeText
 * reads a command's result in a fixed order of checks.
 */
#include "schedule_labels.h"

#include "util_texts.h"

namespace ks::schedule {

QString weekdayName(int weekday, bool zh) {
    static const char* const zhNames[] = {"一", "二", "三", "四", "五", "六", "日"};
    static const char* const enNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Weekdays run from 1 for Monday to 7 for Sunday; an out-of-range value such as 9 is shown as
    // "9" instead of indexing past the arrays.
    if (weekday < 1 || weekday > 7)
        return QString::number(weekday);
    return QString::fromUtf8(zh ? zhNames[weekday - 1] : enNames[weekday - 1]);
}

QString intervalLabel(const ScheduledTask& t, bool zh) {
    const QString& i = t.interval;
    if (i == QLatin1String("daily"))
        return util::text("cronDaily", zh) + t.time;
    if (i == QLatin1String("weekly"))
        return zh ? QStringLiteral("每周%1 %2").arg(weekdayName(t.weekday, true), t.time)
                  : QStringLiteral("Weekly on %1 at %2").arg(weekdayName(t.weekday, false), t.time);
    if (i == QLatin1String("monthly"))
        return zh ? QStringLiteral("每月%1日 %2").arg(t.monthDay).arg(t.time)
                  : QStringLiteral("Monthly on day %1 at %2").arg(t.monthDay).arg(t.time);
    if (i == QLatin1String("minutes"))
        return zh ? QStringLiteral("每%1分钟").arg(t.minuteInterval)
                  : QStringLiteral("Every %1 minutes").arg(t.minuteInterval);
    // Any other interval, "once" among them, shows only the time.
    return t.time;
}

QString nextText(const ScheduledTask& t, bool zh) {
    const QString& i = t.interval;
    if (i == QLatin1String("minutes")) {
        // A minute task that never fired has no base to count from, so it shows the "soon" text.
        if (!t.lastFiredAt.isValid())
            return util::text("cronSoon", zh);
        // Next firing is the last one plus the interval, for example 09:58 plus 5 minutes gives
        // "10:03"; only hours and minutes are shown.
        return t.lastFiredAt.addSecs(qint64(t.minuteInterval) * 60)
            .toString(QStringLiteral("HH:mm"));
    }
    // Weekly and monthly tasks show their schedule rather than a computed date; daily and other
    // tasks show their time.
    if (i == QLatin1String("weekly") || i == QLatin1String("monthly"))
        return intervalLabel(t, zh);
    return t.time;
}

QString lastRunText(const ScheduledTask& t, bool missed, bool zh) {
    if (!t.lastFiredAt.isValid())
        return {};
    return util::text("cronLast", zh) + t.lastFiredAt.toString(QStringLiteral("HH:mm")) +
           QLatin1Char(' ') + t.lastFiredDate + (missed ? util::text("cronMissed", zh) : QString());
}

QString actionLabel(const QString& action, bool zh) {
    if (action == QLatin1String("command"))
        return util::text("cronActCommand", zh);
    if (action == QLatin1String("open_app"))
        return util::text("cronActOpenApp", zh);
    // Any action other than "command" or "open_app" is labelled as a reminder.
    return util::text("cronActReminder", zh);
}

// Checks run in order: nothing ran gives empty, then still running, then a failed start with its
// error text, then a timeout; only after those comes the exit code.
QString outcomeText(const TaskScheduler::RunState& s, bool zh) {
    if (!s.ran)
        return {};
    const CommandOutcome& o = s.outcome;
    if (o.running)
        return util::text("cronRunning", zh);
    if (!o.started)
        return util::text("cronStartFailed", zh) + o.error;
    if (o.timedOut)
        return util::text("cronTimedOut", zh);
    return util::text("cronExit", zh) + QString::number(o.exitCode);
}

} // namespace ks::schedule
