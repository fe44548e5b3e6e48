#pragma once

#include "command_run.h"
#include "scheduled_task.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace ks::platform {
class DesktopNotifications;
class Shell;
} // namespace ks::platform

namespace ks {

class TimerSource;

// The user's timed tasks and the clock that fires them. The main process owns one from
// start-up to exit, so reminders come while Kestrova runs whether or not the task screen is
// open; the screen edits the list through it. Every 30 seconds each enabled task whose next
// occurrence (local time, on the calendar) has come is fired; at start-up a task whose time
// passed while Kestrova was not running fires once, marked "（错过）", however many times it
// was missed. A reminder shows on the capsule and as a desktop notification; a command runs
// through /bin/sh -c and its exit status and output are kept for the screen; a program is
// started through the desktop shell. The list lives in `scheduled_tasks.json`, rewritten whole
// and atomically on every change.
class TaskScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 30 * 1000;
    // The first check waits for the capsule to come up, so a missed reminder is seen.
    static constexpr int kFirstCheckMs = 3000;

    struct Deps {
        TimerSource& timers;
        platform::Shell& shell;
        // None: reminders show on the capsule only.
        platform::DesktopNotifications* notifications = nullptr;
        // The local time now; none: the system clock.
        std::function<QDateTime()> now = {};
        QString filePath = defaultFilePath();
        int commandTimeoutMs = CommandRun::kDefaultTimeoutMs;
    };

    // The state of a task that is not kept in the file.
    struct RunState {
        CommandOutcome outcome; // the last command run (running while it runs)
        bool ran = false;       // a command ran since start-up
        bool missed = false;    // the last firing made up for a missed time
    };

    explicit TaskScheduler(Deps deps, QObject* parent = nullptr);
    ~TaskScheduler() override;

    // <LOCALAPPDATA> / Kestrova / scheduled_tasks.json
    static QString defaultFilePath();

    // Loads the list and starts the checks: the first after kFirstCheckMs, then every
    // kCheckMs. The time of this call counts as the start of the program.
    void start();
    // Reads the file. An unreadable file is moved aside (".bad-<time>"), the list starts
    // empty and notice() says so.
    void load();
    // Fires every task that is due now.
    void check();

    const QList<ScheduledTask>& tasks() const { return _tasks; }
    RunState runState(int index) const;
    QDateTime now() const;

    // A new task ("command", "once", 09:00 …) named `name` at the end; its index.
    int addTask(const QString& name);
    // The editor's save: the task takes the new fields; its occurrences count from now.
    void updateTask(int index, const ScheduledTask& task);
    void removeTask(int index);
    void setEnabled(int index, bool enabled);
    // Fires the task at once (the screen's "立即执行").
    void executeNow(int index);

    const QString& notice() const { return _notice; }
    void clearNotice();

signals:
    void changed();
    // A reminder came due: the screen shows it when it is open.
    void reminderDue(const QString& name, const QString& text);
    void noticeChanged();

private:
    struct Slot {
        quint64 id = 0;
        RunState state;
        QPointer<CommandRun> run;
    };
    // `missed`: the occurrence this firing makes up for, which passed before start-up.
    void _fire(int index, const std::optional<QDateTime>& missed = std::nullopt);
    void _runCommand(int index);
    void _remind(const ScheduledTask& task, bool missed);
    void _save();
    void _scheduleCheck(int ms);
    int _indexOf(quint64 id) const;

    Deps _deps;
    QList<ScheduledTask> _tasks;
    QList<Slot> _slots; // beside _tasks, same order
    quint64 _nextId = 1;
    QDateTime _startedAt;
    bool _firstCheck = true;
    bool _readOnly = false;
    QString _notice;
};

} // namespace ks
