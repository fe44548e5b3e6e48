/*
 * Tests the task scheduler in four areas: the next-occurrence calendar, firing while it runs as
 * the clock is stepped in 30-second checks, catching up missed tasks at start-up, and what the
 * reminder, command and open-app actions do. It also covers reading and writing the task file.
 * Each scheduler is built over fakes: a manual timer source, a fake shell, fake desktop
 * notifications and a clock that returns the fixture's _now. Tests write the JSON file first, then
 * build and start a scheduler, and set _now before each check, because the scheduler reads the
 * time only through that clock. The daylight-saving cases require the process to run in the
 * Europe/Berlin zone, which initTestCase checks.
 */
#include "app/core/schedule/schedule_rules.h"
#include "app/core/schedule/task_scheduler.h"
#include "notify_recorder.h"
#include "platform/fake/fake_desktop_notifications.h"
#include "platform/fake/fake_shell.h"
#include "support/manual_timer_source.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;

namespace {

// The tests run with TZ=Europe/Berlin: the clock moves forward on 2026-03-29 at 02:00 and
// back on 2026-10-25 at 03:00.
QDateTime local(const QString& text) {
    // The result is in local time, so the daylight-saving rows depend on TZ.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds a minimal reminder task; callers vary only the interval and time, and every other member
// keeps its default.
ScheduledTask task(const QString& interval, const QString& time = QStringLiteral("09:00")) {
    ScheduledTask t;
    t.name = QStringLiteral("t");
    t.action = QStringLiteral("reminder");
    t.interval = interval;
    t.time = time;
    return t;
}

} // namespace

// The scheduler: its calendar, its firing while running and at start-up, what each action
// does and its file.
class TstTaskScheduler : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Timers the scheduler creates fire only when advanceTo moves this source, so the first check
    // and the 30-second cadence are driven by hand.
    test::ManualTimerSource _timers;
    platform::fake::FakeShell _shell;
    platform::fake::FakeDesktopNotifications _notifications;
    // The current time the scheduler sees, which tests must set before each check.
    QDateTime _now;

    QString file() const { return _dir.filePath(QStringLiteral("Kestrova/scheduled_tasks.json")); }

    // Each call builds a new scheduler over the same file and fakes, which lets a test reload what
    // an earlier scheduler saved.
    std::unique_ptr<TaskScheduler> scheduler() {
        TaskScheduler::Deps deps{_timers, _shell, &_notifications};
        deps.now = [this] {
            return _now;
        };
        deps.filePath = file();
        deps.commandTimeoutMs = 5000;
        return std::make_unique<TaskScheduler>(std::move(deps));
    }

    // The file lives in a subfolder of the temporary directory, so that folder is created first.
    // The file is closed when f leaves scope.
    void writeTasks(const QList<ScheduledTask>& tasks) {
        QDir().mkpath(_dir.filePath(QStringLiteral("Kestrova")));
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tasksToJson(tasks));
    }

    // Moves the clock in 30-second checks from `from` to `to`; the times tasks fired.
    QList<QDateTime> runChecks(TaskScheduler& s, const QDateTime& from, const QDateTime& to) {
        QList<QDateTime> fired;
        const QMetaObject::Connection c =
            QObject::connect(&s, &TaskScheduler::reminderDue, &s, [&] { fired << _now; });
        // The loop steps in epoch seconds and converts to local time, so on a change day the wall
        // clock jumps or repeats an hour as a real clock does. The end time is included.
        for (qint64 t = from.toSecsSinceEpoch(); t <= to.toSecsSinceEpoch(); t += 30) {
            _now = QDateTime::fromSecsSinceEpoch(t).toLocalTime();
            s.check();
        }
        QObject::disconnect(c);
        return fired;
    }

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }
    // Removes the file and clears the fakes' records, so each test starts with no tasks and empty
    // histories.
    void init() {
        QFile::remove(file());
        _notifications.shown.clear();
        _shell.calls.clear();
    }

    void nextOccurrenceTable_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("monthDay");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // empty: none
        // At 10:00, a once task set for 18:30 is still due later that day.
        QTest::newRow("once later today")
            << QString("once") << QString("18:30") << 1 << 1 << QString("2026-12-17 10:00:00")
            << QString("2026-12-17 18:30:00");
        QTest::newRow("once passed today: tomorrow")
            << QString("once") << QString("09:00") << 1 << 1 << QString("2026-12-17 10:00:00")
            << QString("2026-12-18 09:00:00");
        QTest::newRow("daily across midnight")
            << QString("daily") << QString("00:05") << 1 << 1 << QString("2026-12-31 23:59:30")
            << QString("2027-01-01 00:05:00");
        // A search starting exactly at 09:00:00 skips that moment, so the result is strictly after
        // the given time.
        QTest::newRow("daily same minute already past")
            << QString("daily") << QString("09:00") << 1 << 1 << QString("2026-12-17 09:00:00")
            << QString("2026-12-18 09:00:00");
        // Weekday 1 is Monday, so from a Thursday at 10:00 the next run is four days on.
        QTest::newRow("weekly on Monday from Thursday")
            << QString("weekly") << QString("08:00") << 1 << 1 << QString("2026-12-17 10:00:00")
            << QString("2026-12-21 08:00:00");
        // Weekday 7 is Sunday, three days after the Thursday.
        QTest::newRow("weekly on Sunday")
            << QString("weekly") << QString("20:00") << 7 << 1 << QString("2026-12-17 10:00:00")
            << QString("2026-12-20 20:00:00");
        // Day 31 is kept rather than clamped, so a month without a 31st is skipped entirely.
        QTest::newRow("monthly day 31 skips a 30-day month")
            << QString("monthly") << QString("09:00") << 1 << 31 << QString("2026-03-31 10:00:00")
            << QString("2026-05-31 09:00:00");
        QTest::newRow("monthly day 31 skips February")
            << QString("monthly") << QString("09:00") << 1 << 31 << QString("2027-01-31 10:00:00")
            << QString("2027-03-31 09:00:00");
        // Hours and minutes without leading zeros still parse, with 9:5 meaning 09:05.
        QTest::newRow("single-digit time")
            << QString("daily") << QString("9:5") << 1 << 1 << QString("2026-12-17 08:00:00")
            << QString("2026-12-17 09:05:00");
        // 0930 has no colon, so it reads as 00:00. Midnight has already passed at 08:00, which
        // gives the next day.
        QTest::newRow("time without colon counts as midnight")
            << QString("daily") << QString("0930") << 1 << 1 << QString("2026-12-17 08:00:00")
            << QString("2026-12-18 00:00:00");
        // From exactly 09:00 on the day before the spring change, the next run is 09:00 on the
        // change day, since the missing hour lies elsewhere.
        QTest::newRow("daily 09:00 on the spring change day")
            << QString("daily") << QString("09:00") << 1 << 1 << QString("2026-03-28 09:00:00")
            << QString("2026-03-29 09:00:00");

        QTest::newRow("daily 09:00 on the autumn change day")
            << QString("daily") << QString("09:00") << 1 << 1 << QString("2026-10-24 09:00:00")
            << QString("2026-10-25 09:00:00");
        // An unknown interval yields no occurrence, which the table marks with an empty expected
        // string.
        QTest::newRow("unknown interval never") << QString("hourly") << QString("09:00") << 1 << 1
                                                << QString("2026-12-17 08:00:00") << QString("");
        QTest::newRow("weekday out of range never")
            << QString("weekly") << QString("09:00") << 9 << 1 << QString("2026-12-17 08:00:00")
            << QString("");
    }
    void nextOccurrenceTable() {
        QFETCH(QString, interval);
        QFETCH(QString, time);
        QFETCH(int, weekday);
        QFETCH(int, monthDay);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        ScheduledTask t = task(interval, time);
        t.weekday = weekday;
        t.monthDay = monthDay;
        // The calendar is called directly, with no scheduler and no file involved.
        const std::optional<QDateTime> next = schedule::nextOccurrence(t, local(after));
        if (expected.isEmpty()) {
            QVERIFY(!next);
            return;
        }
        QVERIFY(next);
        QCOMPARE(*next, local(expected));
    }

    // The spring gap removes 02:00 to 03:00, so a 02:30 daily task lands in the 03 hour rather
    // than being skipped or left invalid.
    void aSkippedTimeFallsInTheHourAfterTheGap() {
        const std::optional<QDateTime> next = schedule::nextOccurrence(
            task(QStringLiteral("daily"), QStringLiteral("02:30")), local("2026-03-28 12:00:00"));
        QVERIFY(next && next->isValid());
        QCOMPARE(next->date(), QDate(2026, 3, 29));
        QCOMPARE(next->time().hour(), 3);
    }

    void everySevenMinutes() {
        ScheduledTask t = task(QStringLiteral("minutes"));
        t.minuteInterval = 7;
        writeTasks({t});
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 10:00:10"));
        // _now is set before start, so start sees the same time as the first check.
        s->start();
        // Never fired: at the first check; then every 7 whole minutes.
        const QList<QDateTime> fired = runChecks(*s, local(QStringLiteral("2026-12-17 10:00:10")),
                                                 local(QStringLiteral("2026-12-17 10:30:00")));
        // With no last run, the task fires at the first check. After that it fires each time 7
        // minutes have passed since the last firing: 10:00:10, 10:07:10, 10:14:10, 10:21:10 and
        // 10:28:10, five in all before 10:30.
        QCOMPARE(fired,
                 (QList<QDateTime>{local("2026-12-17 10:00:10"), local("2026-12-17 10:07:10"),
                                   local("2026-12-17 10:14:10"), local("2026-12-17 10:21:10"),
                                   local("2026-12-17 10:28:10")}));
    }

    void dailyFiresOncePerDayAcrossClockChanges_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("spring forward")
            << QString("2026-03-28 00:00:00") << QString("2026-03-30 23:59:30");
        QTest::newRow("fall back")
            << QString("2026-10-24 00:00:00") << QString("2026-10-26 23:59:30");
    }
    void dailyFiresOncePerDayAcrossClockChanges() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        ScheduledTask nine = task(QStringLiteral("daily"));
        ScheduledTask early = task(QStringLiteral("daily"), QStringLiteral("02:30"));
        _now = local(from);
        // scheduledFrom is set to the start time, so no run counts as missed and only the 09:00
        // occurrences fire.
        nine.scheduledFrom = early.scheduledFrom = _now;
        writeTasks({nine});
        auto s = scheduler();
        s->start();
        const QList<QDateTime> fired = runChecks(*s, local(from), local(to));
        // Three days of checks must give one firing a day, each at the first 30-second check after
        // 09:00, whether the day has 23, 24 or 25 hours.
        QCOMPARE(fired.size(), 3);
        for (const QDateTime& at : fired) {
            QCOMPARE(at.time().hour(), 9);
            QVERIFY(at.time().minute() == 0 && at.time().second() < 30);
        }
        // 02:30 happens twice on the autumn day and not at all on the spring day: once a day.
        writeTasks({early});
        // A fresh scheduler rereads the file, which now holds only the 02:30 task.
        s = scheduler();
        _now = local(from);
        s->start();
        // On the spring day 02:30 does not exist, and on the autumn day it occurs twice, yet there
        // must still be three firings in three days.
        QCOMPARE(runChecks(*s, local(from), local(to)).size(), 3);
    }

    void dailyFiresOnceInItsMinute() {
        ScheduledTask t = task(QStringLiteral("daily"));
        // Scheduling from the previous noon makes today's 09:00 run the first one due, not a
        // missed one.
        t.scheduledFrom = local(QStringLiteral("2026-12-16 12:00:00"));
        writeTasks({t});
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 08:59:50"));
        s->start();
        // At 08:59:50 nothing is due yet.
        s->check();
        QCOMPARE(_notifications.shown.size(), 0u);
        _now = local(QStringLiteral("2026-12-17 09:00:10"));
        s->check();
        _now = local(QStringLiteral("2026-12-17 09:00:40"));
        // The 09:00:40 check falls in the same minute and must not fire a second time.
        s->check();
        QCOMPARE(_notifications.shown.size(), 1u);
        // lastFiredDate is stored as an ISO date string.
        QCOMPARE(s->tasks().at(0).lastFiredDate, QStringLiteral("2026-12-17"));
    }

    void missedTaskFiresOnceAtStartUp() {
        // The recorder becomes the current capsule controller, so reminder pills are recorded for
        // as long as it lives.
        test::NotifyRecorder capsule;
        // Last fired three days ago; Kestrova was off since.
        ScheduledTask daily = task(QStringLiteral("daily"));
        daily.name = QStringLiteral("喝水");
        daily.reminderText = QStringLiteral("起来走走");
        daily.lastFiredAt = local(QStringLiteral("2026-12-14 09:00:05"));
        daily.lastFiredDate = QStringLiteral("2026-12-14");
        // The 07:00 once task, scheduled from the previous morning, passed before start. The 18:00
        // task, scheduled from the previous evening, is not yet due, so only two tasks catch up.
        ScheduledTask once = task(QStringLiteral("once"), QStringLiteral("07:00"));
        once.name = QStringLiteral("一次");
        once.scheduledFrom = local(QStringLiteral("2026-12-16 08:00:00"));
        ScheduledTask later = task(QStringLiteral("daily"), QStringLiteral("18:00"));
        later.scheduledFrom = local(QStringLiteral("2026-12-16 19:00:00"));
        writeTasks({daily, once, later});
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 08:30:00"));
        s->start();
        QCOMPARE(_notifications.shown.size(), 0u); // the first check waits for the capsule
        _now = _now.addSecs(3);
        // Advancing to the first-check delay runs the start-up check, which fires each overdue
        // task once with a missed marker appended to its body.
        _timers.advanceTo(TaskScheduler::kFirstCheckMs);
        QCOMPARE(_notifications.shown.size(), 2u);
        QCOMPARE(QString::fromStdString(_notifications.shown[0].title), QStringLiteral("喝水"));
        QCOMPARE(QString::fromStdString(_notifications.shown[0].body),
                 QStringLiteral("起来走走（错过）"));
        // A task without reminderText gets a default body, which is also marked as missed.
        QCOMPARE(QString::fromStdString(_notifications.shown[1].body),
                 QStringLiteral("定时提醒（错过）"));
        QVERIFY(capsule.notices.contains(QStringLiteral("喝水：起来走走（错过）")));
        // runState keeps the missed flag until the task next fires on schedule.
        QVERIFY(s->runState(0).missed);
        // Checks go on every 30 seconds; nothing more until 09:00, which fires normally.
        _now = local(QStringLiteral("2026-12-17 08:59:59"));
        _timers.advanceTo(TaskScheduler::kFirstCheckMs + TaskScheduler::kCheckMs);
        QCOMPARE(_notifications.shown.size(), 2u);
        _now = local(QStringLiteral("2026-12-17 09:00:20"));
        // The third check, at 09:00:20, fires the daily task normally, without the marker, and
        // clears missed.
        _timers.advanceTo(TaskScheduler::kFirstCheckMs + 2 * TaskScheduler::kCheckMs);
        QCOMPARE(_notifications.shown.size(), 3u);
        QCOMPARE(QString::fromStdString(_notifications.shown[2].body), QStringLiteral("起来走走"));
        QVERIFY(!s->runState(0).missed);
        // The once task fired a single time, and the file says so for the next start.
        auto again = scheduler();
        again->load();
        QCOMPARE(again->tasks().at(1).lastFiredDate, QStringLiteral("2026-12-17"));
        // Once lastFiredDate is set, a once task has no further occurrence.
        QVERIFY(!schedule::nextOccurrence(again->tasks().at(1), _now));
    }

    void reminderReachesCapsuleAndDesktopWithoutAScreen() {
        test::NotifyRecorder capsule;
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 10:00:00"));
        s->start();
        ScheduledTask t = task(QStringLiteral("once"), QStringLiteral("10:01"));
        t.name = QStringLiteral("开会");
        t.reminderText = QStringLiteral("三楼会议室");
        // addTask returns the new task's index, and updateTask then replaces that task with the
        // prepared one.
        s->updateTask(s->addTask(QStringLiteral("x")), t);
        _notifications.serviceRunning =
            false; // no notification service: the capsule still shows it
        _now = local(QStringLiteral("2026-12-17 10:01:05"));
        s->check();
        QCOMPARE(capsule.notices, QStringList{QStringLiteral("开会：三楼会议室")});
        // The notification fake is shared across tests, so its service flag is restored here.
        _notifications.serviceRunning = true;
    }

    void commandShowsExitStatusAndOutput() {
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 10:00:00"));
        s->start();
        ScheduledTask t = task(QStringLiteral("once"));
        t.action = QStringLiteral("command");
        // The expected output joins stdout and stderr in the order they were written, and the exit
        // code 3 is kept.
        t.command = QStringLiteral("echo hello; echo oops >&2; exit 3");
        s->updateTask(s->addTask(QStringLiteral("c")), t);
        s->executeNow(0);
        // executeNow starts the command and returns while it is still running, so the outcome
        // reports running at once.
        QVERIFY(s->runState(0).outcome.running);
        // Polls for up to 10 seconds until the command has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!s->runState(0).outcome.running, 10000);
        const CommandOutcome o = s->runState(0).outcome;
        QCOMPARE(o.exitCode, 3);
        QVERIFY(o.started && !o.timedOut);
        QCOMPARE(o.output, QStringLiteral("hello\noops\n"));
        // A command that does not end in time is stopped and said so.
        t.command = QStringLiteral("sleep 30");
        s->updateTask(0, t);
        // A separate CommandRun with a 300 ms limit runs sleep 30 directly, so the timeout shows
        // up quickly.
        auto quick = std::make_unique<CommandRun>(t.command, 300);
        bool done = false;
        QObject::connect(quick.get(), &CommandRun::finished, quick.get(), [&done] { done = true; });
        quick->start();
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
        QVERIFY(quick->outcome().timedOut);
    }

    void openAppGoesThroughTheShell() {
        auto s = scheduler();
        _now = local(QStringLiteral("2026-12-17 10:00:00"));
        s->start();
        ScheduledTask t = task(QStringLiteral("daily"));
        t.action = QStringLiteral("open_app");
        t.appPath = QStringLiteral("/usr/share/applications/x.desktop");
        s->updateTask(s->addTask(QStringLiteral("a")), t);
        s->executeNow(0);
        // open_app must lead to exactly one launch call on the shell, with the path passed
        // unchanged.
        QCOMPARE(_shell.calls.size(), 1u);
        QCOMPARE(_shell.calls[0].kind, std::string("launch"));
        QCOMPARE(_shell.calls[0].path, std::string("/usr/share/applications/x.desktop"));
    }

    void fileKeepsMemberOrderAndDefaults() {
        QDir().mkpath(_dir.filePath(QStringLiteral("Kestrova")));
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only name and interval are given, and lastFiredAt is not a date, so every other member
        // falls back to its default.
        f.write("[{\"name\":\"n\",\"interval\":\"daily\",\"lastFiredAt\":\"garbage\"}]");
        f.close();
        auto s = scheduler();
        s->load();
        QCOMPARE(s->tasks().size(), 1);
        const ScheduledTask& t = s->tasks().at(0);
        QVERIFY(t.enabled); // a missing member loads as enabled
        QCOMPARE(t.action, QStringLiteral("command"));
        QVERIFY(!t.lastFiredAt.isValid());
        // Changing a task saves the whole list straight away, so the file can be reread right
        // after.
        s->setEnabled(0, false);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        // Members are written in a fixed order, with unset dates as null. Only the prefix is
        // compared, so later members may follow.
        QVERIFY(saved.startsWith(
            "[{\"name\":\"n\",\"action\":\"command\",\"command\":\"\",\"interval\":\"daily\","
            "\"minuteInterval\":30,\"time\":\"09:00\",\"weekday\":1,\"monthDay\":1,\"enabled\":"
            "false,"
            "\"lastFiredDate\":null,\"reminderText\":\"\",\"appPath\":\"\",\"lastFiredAt\":null,"));
    }

    void unreadableFileIsSetAsideAndTheUserTold() {
        QDir().mkpath(_dir.filePath(QStringLiteral("Kestrova")));
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Truncated JSON that cannot be parsed.
        f.write("[{\"name\": broken");
        f.close();
        auto s = scheduler();
        QSignalSpy notice(s.get(), &TaskScheduler::noticeChanged);
        s->load();
        // Loading emits noticeChanged once. The notice is the path of the file the bad content was
        // set aside in, and that name contains .bad-.
        QCOMPARE(notice.count(), 1);
        QVERIFY(s->notice().contains(QStringLiteral(".bad-")));
        QVERIFY(s->tasks().isEmpty());
        QFile aside(s->notice());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("[{\"name\": broken"));
        // The next change writes a fresh list; the old content stays in the set-aside file.
        s->addTask(QStringLiteral("新任务 1"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(f.readAll()).isArray());
        // The set-aside file is removed so that it does not linger in the shared directory.
        QFile::remove(s->notice());
    }
};

QTEST_MAIN(TstTaskScheduler)
#include "tst_task_scheduler.moc"
