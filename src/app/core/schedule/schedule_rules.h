#pragma once

#include "scheduled_task.h"

#include <QDateTime>
#include <optional>

namespace ks::schedule {

// The task's minute of the day from its "HH:mm" text: exactly two parts split at ':' give
// hours × 60 + minutes (an unparsable part counts as 0); anything else is 0.
int setMinute(const QString& time);

// Whether `time` reads as a clock time "H:mm" or "HH:mm" from 00:00 to 23:59.
bool isClockTime(const QString& time);

// The local date-time of `time` on `date`. A time that the day skips (the clock moved
// forward) becomes the first minute after the gap.
QDateTime localAt(const QDate& date, int minuteOfDay);

// The task's first occurrence strictly after `after` (local time), or nothing when it has
// none (disabled, a fired "once", a day or weekday that never comes, an unknown interval).
// "minutes" tasks: their interval after the last firing, or `after` itself when they never
// fired. Days are counted on the calendar, so a daily task stays at its clock time across
// daylight-saving changes, and a day of `lastFiredDate` has no further occurrence.
std::optional<QDateTime> nextOccurrence(const ScheduledTask& task, const QDateTime& after);

// Where occurrences of the task count from: its last firing or when it was scheduled,
// whichever is later; `fallback` when it has neither.
QDateTime reference(const ScheduledTask& task, const QDateTime& fallback);

} // namespace ks::schedule
