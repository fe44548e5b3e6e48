/*
 * Keeps the user's timed tasks in _tasks, with _slots beside it in the same order holding each
 * task's unsaved run state, a stable id and its running command. start() records the start time,
 * loads the file and arms a one-shot timer that calls check() and then re-arms itself. check()
 * asks schedule_rules for each enabled task's next occurrence and hands due ones to _fire, which
 * stamps the firing, runs a command, starts a program or shows a reminder, then saves and emits
 * changed. Every edit keeps both lists aligned and rewrites the whole file through _save.
 */
#include "task_scheduler.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/set_aside_file.h"
#include "app/core/text_file.h"
#include "app/core/timer_source.h"
#include "platform/desktop_notifications.h"
#include "platform/shell.h"
#include "schedule_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace ks {

namespace {

// _remind appends this to the reminder text when a firing makes up for a time that passed before
// start-up.
const QString kMissedMark = QStringLiteral("（错过）");
// Serves both as the reminder text when the task has none and as the title when the task's trimmed
// name is blank.
const QString kReminderDefault = QStringLiteral("定时提醒");

} // namespace

TaskScheduler::TaskScheduler(Deps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)) {}

TaskScheduler::~TaskScheduler() = default;

QString TaskScheduler::defaultFilePath() {
    return Paths::joinFile(Paths::joinFile(Paths::localAppData(), QStringLiteral("Kestrova")),
                           QStringLiteral("scheduled_tasks.json"));
}

QDateTime TaskScheduler::now() const {
    // When an injected clock is given, every time stamp and due check in this class uses it
    // instead of the system clock.
    return _deps.now ? _deps.now() : QDateTime::currentDateTime();
}

void TaskScheduler::start() {
    // _startedAt is the cutoff check() uses to tell missed occurrences from ones that come while
    // running; _firstCheck limits that marking to the first check.
    _startedAt = now();
    _firstCheck = true;
    load();
    _scheduleCheck(kFirstCheckMs);
}

void TaskScheduler::_scheduleCheck(int ms) {
    // The next check is armed only after check() returns, so checks never overlap; a slow check
    // pushes later ones back instead of stacking them.
    _deps.timers.singleShot(ms, this, [this] {
        check();
        _scheduleCheck(kCheckMs);
    });
}

void TaskScheduler::load() {
    // Both lists are cleared together to stay index-aligned. _nextId is not reset, so a command
    // still running from before keeps an id that no new slot has, and its outcome is dropped.
    _tasks.clear();
    _slots.clear();
    QFile file(_deps.filePath);
    // A missing file is an empty list, not a problem, and shows no notice.
    if (!file.exists()) {
        emit changed();
        return;
    }
    QString problem;
    // problem is set when the file cannot be opened, is not JSON, or its top level is not an
    // array.
    const QJsonArray array = readJsonListFile(_deps.filePath, QStringLiteral("tasks"), problem);
    if (!problem.isEmpty()) {
        KSLog::w(QStringLiteral("scheduled tasks unreadable: ") + problem);
        const QString aside = setAsideUnreadableFile(_deps.filePath);
        // Without a copy put aside, the old file must not be written over.
        _readOnly = aside.isEmpty();
        // The notice names where the unreadable content now is: the set-aside copy, or the
        // original path when it could not be moved.
        _notice = aside.isEmpty() ? _deps.filePath : aside;
        emit noticeChanged();
        emit changed();
        return;
    }
    for (const QJsonValue& v : array) {
        // Non-object entries are skipped without a notice; each kept task gets a slot with a fresh
        // id and empty state.
        if (!v.isObject())
            continue;
        _tasks.append(ScheduledTask::fromJson(v.toObject()));
        _slots.append({_nextId++, {}, {}});
    }
    emit changed();
}

void TaskScheduler::check() {
    const QDateTime at = now();
    // If start() was never called, the start counts as now, so no due time can come before it and
    // nothing is marked missed.
    const QDateTime started = _startedAt.isValid() ? _startedAt : at;
    for (int i = 0; i < _tasks.size(); ++i) {
        const ScheduledTask& t = _tasks.at(i);
        if (!t.enabled)
            continue;
        // A task for which schedule_rules gives no occurrence, or one still in the future, is
        // skipped this round.
        const std::optional<QDateTime> due =
            schedule::nextOccurrence(t, schedule::reference(t, started));
        if (!due || *due > at)
            continue;
        // A time that passed before the program started: made up for once, and said so. A
        // "minutes" task that never ran has no time it missed.
        const bool neverRanMinutes =
            t.interval == QLatin1String("minutes") && !t.lastFiredAt.isValid();
        // Example: started at 09:05 and nextOccurrence gives 09:00 today; on the first check 09:00
        // is before the start, so the task fires once, marked missed, with 09:00 passed on. The
        // same task due at 09:06 fires on a later check, unmarked. Each task fires at most once
        // per check.
        const bool missed = _firstCheck && *due < started && !neverRanMinutes;
        _fire(i, missed ? due : std::nullopt);
    }
    // Cleared after the first pass even when nothing was due, so later checks never mark a firing
    // as missed.
    _firstCheck = false;
}

TaskScheduler::RunState TaskScheduler::runState(int index) const {
    // An out-of-range index yields a default RunState (nothing ran, not missed) rather than
    // failing.
    return index >= 0 && index < _slots.size() ? _slots.at(index).state : RunState{};
}

int TaskScheduler::addTask(const QString& name) {
    ScheduledTask t;
    t.name = name;
    // Occurrences count from creation, so a new task does not fire at once for times before it
    // existed.
    t.scheduledFrom = now();
    _tasks.append(t);
    _slots.append({_nextId++, {}, {}});
    _save();
    emit changed();
    return int(_tasks.size()) - 1;
}

void TaskScheduler::updateTask(int index, const ScheduledTask& task) {
    if (index < 0 || index >= _tasks.size())
        return;
    _tasks[index] = task;
    _tasks[index].scheduledFrom = now();
    _save();
    emit changed();
}

void TaskScheduler::removeTask(int index) {
    if (index < 0 || index >= _tasks.size())
        return;
    // The slot goes at the same index so _slots stays aligned with _tasks; the run stays a child
    // of this object until it finishes.
    _tasks.removeAt(index);
    // A command still running goes on to its end; its outcome has no card any more.
    _slots.removeAt(index);
    _save();
    emit changed();
}

void TaskScheduler::setEnabled(int index, bool enabled) {
    // Unchanged state returns early, so no save happens and scheduledFrom is not reset.
    if (index < 0 || index >= _tasks.size() || _tasks.at(index).enabled == enabled)
        return;
    _tasks[index].enabled = enabled;
    // Times that passed while it was off are not missed ones.
    if (enabled)
        _tasks[index].scheduledFrom = now();
    _save();
    emit changed();
}

void TaskScheduler::executeNow(int index) {
    // Fires without missedAt, so lastFiredDate is today's date and the missed flag is cleared.
    if (index >= 0 && index < _tasks.size())
        _fire(index);
}

void TaskScheduler::clearNotice() {
    // noticeChanged is emitted only when there was a notice to clear.
    if (_notice.isEmpty())
        return;
    _notice.clear();
    emit noticeChanged();
}

void TaskScheduler::_fire(int index, const std::optional<QDateTime>& missedAt) {
    // A reference into _tasks: the stamps below are changed in place and persisted by the _save at
    // the end.
    ScheduledTask& t = _tasks[index];
    const QDateTime at = now();
    const bool missed = missedAt.has_value();
    // A made-up firing stands for the day it missed: today's own time still comes.
    t.lastFiredDate =
        (missed ? missedAt->date() : at.date()).toString(QStringLiteral("yyyy-MM-dd"));
    t.lastFiredAt = at;
    // Set on every firing, so executeNow or a regular firing clears an earlier missed mark.
    _slots[index].state.missed = missed;
    // Any action other than "command" or "open_app" is a reminder. A blank command or an empty
    // program path still counts as a firing: the stamps are set and saved.
    if (t.action == QLatin1String("command")) {
        if (!t.command.trimmed().isEmpty())
            _runCommand(index);
    } else if (t.action == QLatin1String("open_app")) {
        if (!t.appPath.isEmpty())
            _deps.shell.launchApp(t.appPath.toStdString(), [](const platform::ShellResult& r) {
                if (!r.ok)
                    KSLog::w(QStringLiteral("scheduled task: start program failed: ") +
                             QString::fromStdString(r.error));
            });
    } else {
        _remind(t, missed);
    }
    // Saving after every firing lets lastFiredAt and lastFiredDate survive a restart.
    _save();
    emit changed();
}

void TaskScheduler::_remind(const ScheduledTask& t, bool missed) {
    // Example: empty reminderText on a missed firing gives kReminderDefault followed by
    // kMissedMark.
    const QString text = (t.reminderText.isEmpty() ? kReminderDefault : t.reminderText) +
                         (missed ? kMissedMark : QString());
    const QString title = t.name.trimmed().isEmpty() ? kReminderDefault : t.name.trimmed();
    CapsuleAPI::notify(title + QStringLiteral("：") + text);
    // The desktop notification is shown only when a notifier was given; the capsule always gets
    // the text.
    if (_deps.notifications)
        _deps.notifications->show(title.toStdString(), text.toStdString(),
                                  [](const platform::NotificationResult& r) {
                                      if (!r.shown)
                                          KSLog::w(QStringLiteral("reminder notification: ") +
                                                   QString::fromStdString(r.error));
                                  });
    // The signal's first argument is the trimmed title, or the default when the name is blank, not
    // the raw name.
    emit reminderDue(title, text);
}

void TaskScheduler::_runCommand(int index) {
    Slot& slot = _slots[index];
    // One run per task at a time: a new firing stops the one before.
    delete slot.run;
    auto* run = new CommandRun(_tasks.at(index).command, _deps.commandTimeoutMs, this);
    slot.run = run;
    slot.state.ran = true;
    // The handler captures the slot id, not the index, because removals shift indexes while the
    // command runs.
    const quint64 id = slot.id;
    connect(run, &CommandRun::finished, this, [this, id, run](const CommandOutcome& outcome) {
        // deleteLater, because the run is still emitting its own signal.
        run->deleteLater();
        const int i = _indexOf(id);
        if (i < 0)
            return;
        // The outcome lands on whichever index the slot has now.
        _slots[i].state.outcome = outcome;
        if (!outcome.started || outcome.timedOut || outcome.crashed || outcome.exitCode != 0)
            KSLog::w(QStringLiteral("scheduled command \"%1\": %2")
                         .arg(_tasks.at(i).name,
                              outcome.started
                                  ? QStringLiteral("exit status %1").arg(outcome.exitCode)
                                  : outcome.error));
        emit changed();
    });
    run->start();
    // Taken right after start() so the screen sees the run's current outcome before finished
    // arrives.
    slot.state.outcome = run->outcome();
}

int TaskScheduler::_indexOf(quint64 id) const {
    // Linear search by id; -1 means the slot was removed or replaced by a load.
    for (int i = 0; i < _slots.size(); ++i)
        if (_slots.at(i).id == id)
            return i;
    return -1;
}

void TaskScheduler::_save() {
    // Read-only only after an unreadable file could not be set aside; changes then live in memory
    // only.
    if (_readOnly)
        return;
    // The whole list is rewritten on each save; a failed write is logged and the memory state is
    // kept.
    const QString error = TextFile::writeAtomically(_deps.filePath, tasksToJson(_tasks));
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("scheduled tasks save: ") + error);
}

} // namespace ks
