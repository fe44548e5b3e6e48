/*
 * Backs the scheduled task screen in QML over a TaskScheduler, addressing tasks by their index in
 * its list. The screen reads its task cards as maps built from each task and its run state. Adds,
 * removals, enabling and immediate runs go straight to the scheduler. Editing works on a copy:
 * openEditor fills _draft, setDraft clamps and stores edits, saveEditor checks the time and writes
 * the whole task back, and closeEditor drops the copy. The scheduler's change signals re-emit
 * changed here; the reminder and the brief flash text are kept locally with their own signals.
 */
#include "scheduled_task_tool.h"

#include "app/core/schedule/schedule_rules.h"
#include "app/core/schedule/task_scheduler.h"
#include "app/core/timer_source.h"
#include "schedule_labels.h"
#include "util_texts.h"

#include <algorithm>

namespace ks {

ScheduledTaskTool::ScheduledTaskTool(const ToolScreenContext& context, QObject* parent)
    : QObject(parent), _context(context), _scheduler(context.scheduler) {
    // Without a shared scheduler, the tool makes, starts and owns one through _own, and that
    // scheduler lives exactly as long as the tool.
    if (!_scheduler) {
        _own = std::make_unique<TaskScheduler>(TaskScheduler::Deps{context.timers, context.shell});
        _own->start();
        _scheduler = _own.get();
    }
    connect(_scheduler, &TaskScheduler::changed, this, &ScheduledTaskTool::changed);
    // The notice property notifies through changed, so a notice change re-emits it.
    connect(_scheduler, &TaskScheduler::noticeChanged, this, &ScheduledTaskTool::changed);
    connect(_scheduler, &TaskScheduler::reminderDue, this,
            [this](const QString& title, const QString& text) {
                // A new reminder replaces one still on screen; only the latest is kept.
                _reminder = {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
                emit reminderChanged();
            });
}

ScheduledTaskTool::~ScheduledTaskTool() = default;

TaskScheduler& ScheduledTaskTool::scheduler() {
    return *_scheduler;
}

QVariantMap ScheduledTaskTool::texts() const {
    return util::texts();
}

int ScheduledTaskTool::count() const {
    return int(_scheduler->tasks().size());
}

QString ScheduledTaskTool::addLabel() const {
    // Predicts the name add() will give: with 3 tasks this reads "+ 新任务 4", since the cronNew text
    // ends with a space.
    return QStringLiteral("+ ") + util::text("cronNew") + QString::number(count() + 1);
}

QString ScheduledTaskTool::notice() const {
    if (_scheduler->notice().isEmpty())
        return {};
    // The cronReset text holds %1, which receives the scheduler's notice.
    return util::text("cronReset").arg(_scheduler->notice());
}

QVariantList ScheduledTaskTool::tasks() const {
    QVariantList list;
    const QList<ScheduledTask>& all = _scheduler->tasks();
    for (int i = 0; i < all.size(); ++i) {
        const ScheduledTask& t = all.at(i);
        const TaskScheduler::RunState state = _scheduler->runState(i);
        const bool isCommand = t.action == QLatin1String("command");
        // "failed" is only set once a run has finished: it is set on a failed start, a timeout, a
        // crash or a non-zero exit code. "next" stays empty for disabled tasks, and an empty
        // command shows the cronSetCommand prompt.
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("enabled"), t.enabled},
            {QStringLiteral("icon"), isCommand ? QStringLiteral("terminal")
                                     : t.action == QLatin1String("open_app")
                                         ? QStringLiteral("app")
                                         : QStringLiteral("schedule")},
            {QStringLiteral("actionLabel"), schedule::actionLabel(t.action)},
            {QStringLiteral("intervalLabel"), schedule::intervalLabel(t)},
            {QStringLiteral("next"),
             t.enabled ? util::text("cronNext") + schedule::nextText(t) : QString()},
            {QStringLiteral("last"), schedule::lastRunText(t, state.missed)},
            {QStringLiteral("isCommand"), isCommand},
            {QStringLiteral("commandSet"), !t.command.isEmpty()},
            {QStringLiteral("commandText"),
             t.command.isEmpty() ? util::text("cronSetCommand") : t.command},
            {QStringLiteral("running"), state.outcome.running},
            {QStringLiteral("outcome"), schedule::outcomeText(state)},
            {QStringLiteral("failed"), state.ran && !state.outcome.running &&
                                           (!state.outcome.started || state.outcome.timedOut ||
                                            state.outcome.crashed || state.outcome.exitCode != 0)},
            {QStringLiteral("output"), state.outcome.output.trimmed()},
        });
    }
    return list;
}

void ScheduledTaskTool::add() {
    // The name counts from the current size: with 2 tasks the new one is "新任务 3".
    _scheduler->addTask(util::text("cronNew") + QString::number(count() + 1));
}

void ScheduledTaskTool::remove(int index) {
    // The editor is closed first so its draft cannot later be saved onto the task that takes over
    // this index.
    if (index == _editing)
        closeEditor();
    _scheduler->removeTask(index);
}

void ScheduledTaskTool::setEnabled(int index, bool enabled) {
    _scheduler->setEnabled(index, enabled);
}

void ScheduledTaskTool::executeNow(int index) {
    if (index < 0 || index >= count())
        return;
    // The name is read before the task runs, so the flash names the task that was started.
    const QString name = _scheduler->tasks().at(index).name;
    _scheduler->executeNow(index);
    _showFlash(util::text("cronExecuted") + name);
}

void ScheduledTaskTool::_showFlash(const QString& text) {
    _flash = text;
    // Each flash takes a new id; when an older flash's timer fires, it finds a different id and
    // leaves the newer text alone. For example, A shown at 0 s and B at 1 s: A's timer at 2 s does
    // nothing, and B's clears the text at 3 s.
    const int id = ++_flashId;
    emit flashChanged();
    _context.timers.singleShot(kFlashMs, this, [this, id] {
        if (id != _flashId)
            return;
        _flash.clear();
        emit flashChanged();
    });
}

void ScheduledTaskTool::openEditor(int index) {
    if (index < 0 || index >= count())
        return;
    const ScheduledTask& t = _scheduler->tasks().at(index);
    _editing = index;
    // The "error" key holds the save error message and starts empty; the other keys are the only
    // ones setDraft accepts.
    _draft = {{QStringLiteral("name"), t.name},
              {QStringLiteral("action"), t.action},
              {QStringLiteral("command"), t.command},
              {QStringLiteral("interval"), t.interval},
              {QStringLiteral("minuteInterval"), t.minuteInterval},
              {QStringLiteral("time"), t.time},
              {QStringLiteral("weekday"), t.weekday},
              {QStringLiteral("monthDay"), t.monthDay},
              {QStringLiteral("reminderText"), t.reminderText},
              {QStringLiteral("appPath"), t.appPath},
              {QStringLiteral("error"), QString()}};
    emit draftChanged();
}

void ScheduledTaskTool::setDraft(const QString& key, const QVariant& value) {
    // Edits are ignored when no editor is open or the key is not one openEditor made; "error" is
    // written only by saveEditor.
    if (_editing < 0 || !_draft.contains(key) || key == QLatin1String("error"))
        return;
    QVariant v = value;
    // A minute interval is rounded and then clamped: 0.4 becomes 1 and 150 becomes 120. Weekday is
    // held to 1–7 and month day to 1–31.
    if (key == QLatin1String("minuteInterval"))
        v = std::clamp(qRound(value.toDouble()), 1, 120);
    else if (key == QLatin1String("weekday"))
        v = std::clamp(value.toInt(), 1, 7);
    else if (key == QLatin1String("monthDay"))
        v = std::clamp(value.toInt(), 1, 31);
    _draft.insert(key, v);
    // Any edit clears the error shown by a failed save.
    _draft.insert(QStringLiteral("error"), QString());
    emit draftChanged();
}

void ScheduledTaskTool::saveEditor() {
    // The edited index may have fallen out of range after removals; the editor then just closes.
    if (_editing < 0 || _editing >= count()) {
        closeEditor();
        return;
    }
    const QString time = _draft.value(QStringLiteral("time")).toString().trimmed();
    // The time is checked only for intervals that use it; minute tasks skip the check.
    if (_draft.value(QStringLiteral("interval")).toString() != QLatin1String("minutes") &&
        !schedule::isClockTime(time)) {
        // A typo must not quietly become midnight: the editor stays open and says why.
        _draft.insert(QStringLiteral("error"), util::text("cronBadTime"));
        emit draftChanged();
        return;
    }
    // Starts from the stored task, so fields the draft lacks, such as enabled, keep their values.
    ScheduledTask t = _scheduler->tasks().at(_editing);
    const QString name = _draft.value(QStringLiteral("name")).toString().trimmed();
    // An empty name keeps the old one; an empty time below does the same.
    if (!name.isEmpty())
        t.name = name;
    t.action = _draft.value(QStringLiteral("action")).toString();
    t.command = _draft.value(QStringLiteral("command")).toString();
    t.interval = _draft.value(QStringLiteral("interval")).toString();
    t.minuteInterval = _draft.value(QStringLiteral("minuteInterval")).toInt();
    if (!time.isEmpty())
        t.time = time;
    t.weekday = _draft.value(QStringLiteral("weekday")).toInt();
    t.monthDay = _draft.value(QStringLiteral("monthDay")).toInt();
    t.reminderText = _draft.value(QStringLiteral("reminderText")).toString();
    t.appPath = _draft.value(QStringLiteral("appPath")).toString();
    // The index is kept because closeEditor resets _editing to -1 before the task is written back.
    const int index = _editing;
    closeEditor();
    _scheduler->updateTask(index, t);
}

void ScheduledTaskTool::closeEditor() {
    _editing = -1;
    _draft.clear();
    emit draftChanged();
}

void ScheduledTaskTool::dismissReminder() {
    _reminder.clear();
    emit reminderChanged();
}

void ScheduledTaskTool::dismissNotice() {
    // The scheduler clears the notice, and its noticeChanged signal re-emits changed here.
    _scheduler->clearNotice();
}

} // namespace ks
