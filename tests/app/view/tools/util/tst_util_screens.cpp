/*
 * Tests the clipboard history and scheduled task screens against real ClipboardHistory and
 * TaskScheduler objects stored under the rig's directory, plus the schedule label helpers. Each
 * screen reads its service from a context field, so the test builds the service, points the
 * context at it, and only then constructs the tool. The tool's lists are maps of display fields,
 * and changes made through the tool land in the service itself, as the history and scheduler
 * counts check. Time comes from the manual clock, which the test advances to expire the flash
 * message.
 */
#include "app/core/clipboard/clipboard_history.h"
#include "app/core/schedule/task_scheduler.h"
#include "clipboard_tool.h"
#include "platform/fake/fake_shell.h"
#include "schedule_labels.h"
#include "scheduled_task_tool.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace ks;

// The clipboard and scheduled task screens over the main process's services.
class TstUtilScreens : public QObject {
    Q_OBJECT

    test::BackendRig _rig;
    test::ManualTimerSource _clock;
    platform::fake::FakeShell _shell;

    // Same layout for every screen; only the key differs, and each test sets its service pointer
    // afterwards.
    ToolScreenContext context(const QString& key) {
        return ToolScreenContext{_rig.client, _clock, _shell, key, {}, {}, {}, {}, {}};
    }

private slots:
    void clipboardScreenSearchesCopiesAndDeletes() {
        ClipboardHistory history(_rig.dir.filePath(QStringLiteral("clip/clipboard_history.json")));
        // Timestamps 1000, 2000 and 3000 set the order; entries come back newest first, so index 0
        // is the import line, 1 the URL and 2 the 300-character text.
        history.record(QString(300, QLatin1Char('x')), 1000);
        history.record(QStringLiteral("https://example.com/Deploy"), 2000);
        history.record(QStringLiteral("import deploy_tools"), 3000);
        ToolScreenContext c = context(QStringLiteral("toolClipboard"));
        c.clipboard = &history;
        ClipboardTool tool(c);
        QCOMPARE(tool.entries().size(), 3);
        // Search ignores case.
        tool.setQuery(QStringLiteral("DEPLOY"));
        QVariantList shown = tool.entries();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).toMap().value("code").toBool(), true);
        QCOMPARE(shown.at(1).toMap().value("url").toBool(), true);
        tool.setQuery({});
        // A long text shows 200 characters and "..." until expanded.
        const QVariantMap longOne = tool.entries().at(2).toMap();
        QCOMPARE(longOne.value("body").toString(), QString(200, QLatin1Char('x')) + "...");
        tool.toggleExpanded(2);
        QCOMPARE(tool.entries().at(2).toMap().value("body").toString().size(), 300);
        tool.toggleExpanded(2);
        QVERIFY(!tool.entries().at(2).toMap().value("expanded").toBool());
        // Copying back puts the text on the clipboard and says so.
        tool.copyEntry(1);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://example.com/Deploy"));
        QVERIFY(tool.copier()->copied());
        // Removal reaches the history object, so its own list drops from 3 to 2.
        tool.removeEntry(0);
        QCOMPARE(history.entries().size(), 2);
        tool.clearAll();
        QCOMPARE(tool.count(), 0);
    }

    // The scheduler is started before the screen is built. A new task gets the numbered default
    // name, no command (shown as a prompt to set one) and a next run at 09:00.
    void taskScreenEditsTheSchedulersList() {
        TaskScheduler::Deps deps{_clock, _shell};
        deps.filePath = _rig.dir.filePath(QStringLiteral("tasks/scheduled_tasks.json"));
        TaskScheduler scheduler(deps);
        scheduler.start();
        ToolScreenContext c = context(QStringLiteral("toolCron"));
        c.scheduler = &scheduler;
        ScheduledTaskTool tool(c);
        QCOMPARE(tool.addLabel(), QStringLiteral("+ 新任务 1"));
        tool.add();
        QCOMPARE(tool.count(), 1);
        QVariantMap card = tool.tasks().at(0).toMap();
        QCOMPARE(card.value("name").toString(), QStringLiteral("新任务 1"));
        QCOMPARE(card.value("commandText").toString(), QStringLiteral("点击设置命令"));
        QCOMPARE(card.value("next").toString(), QStringLiteral("下次：09:00"));

        tool.openEditor(0);
        QVERIFY(tool.editing());
        // Edits go into a draft, not the task; a blank name is ignored on save, so the old name
        // stays.
        tool.setDraft(QStringLiteral("name"), QStringLiteral("  "));
        tool.setDraft(QStringLiteral("interval"), QStringLiteral("weekly"));
        // Weekday 3 shows as 三 in the label checked below.
        tool.setDraft(QStringLiteral("weekday"), 3);
        tool.setDraft(QStringLiteral("time"), QStringLiteral("18:30"));
        tool.setDraft(QStringLiteral("action"), QStringLiteral("command"));
        tool.setDraft(QStringLiteral("command"), QStringLiteral("printf done"));
        // A time that is not a clock time keeps the editor open with the reason, and the
        // task unchanged; the next edit clears the reason.
        for (const char* bad : {"18:3x", "24:00", "7:60", "1830", ""}) {
            // Each bad value is rejected: a non-digit, hour 24, minute 60, no colon, and empty;
            // the saved task's label stays "09:00".
            tool.setDraft(QStringLiteral("time"), QString::fromLatin1(bad));
            tool.saveEditor();
            QVERIFY2(tool.editing(), bad);
            QCOMPARE(tool.draft().value("error").toString(),
                     QStringLiteral("时间格式应为 HH:mm（00:00 到 23:59）"));
            QCOMPARE(tool.tasks().at(0).toMap().value("intervalLabel").toString(),
                     QStringLiteral("09:00"));
        }
        // Editing the draft again clears the error before any save.
        tool.setDraft(QStringLiteral("time"), QStringLiteral("18:30"));
        QCOMPARE(tool.draft().value("error").toString(), QString());
        tool.saveEditor();
        QVERIFY(!tool.editing());
        card = tool.tasks().at(0).toMap();
        QCOMPARE(card.value("name").toString(), QStringLiteral("新任务 1")); // blank name kept
        QCOMPARE(card.value("intervalLabel").toString(), QStringLiteral("每周三 18:30"));

        // The command runs through the fake shell; the flash is set at once while the outcome
        // arrives later, so QTRY polls until exit code 0 and output "done" appear.
        tool.executeNow(0);
        QCOMPARE(tool.flash(), QStringLiteral("已执行：新任务 1"));
        QTRY_COMPARE(tool.tasks().at(0).toMap().value("outcome").toString(),
                     QStringLiteral("退出码 0"));
        QCOMPARE(tool.tasks().at(0).toMap().value("output").toString(), QStringLiteral("done"));
        QVERIFY(tool.tasks().at(0).toMap().value("last").toString().startsWith(
            QStringLiteral("上次执行: ")));
        // Advancing the manual clock by exactly kFlashMs is enough to clear the flash.
        _clock.advanceTo(_clock.now() + ScheduledTaskTool::kFlashMs);
        QCOMPARE(tool.flash(), QString());

        // A disabled task has no next-run text.
        tool.setEnabled(0, false);
        QCOMPARE(tool.tasks().at(0).toMap().value("next").toString(), QString());
        // Removal reaches the scheduler's own list.
        tool.remove(0);
        QCOMPARE(scheduler.tasks().size(), 0);
    }

    // Every case uses weekday 7, month day 31 and a 5-minute step; weekday 7 prints as Sunday, and
    // the time comes from the task's default 09:00. The once interval shows only the time,
    // identical in both languages.
    void labels_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("daily") << QString("daily") << QString("每天 09:00")
                               << QString("Daily at 09:00");
        QTest::newRow("weekly") << QString("weekly") << QString("每周日 09:00")
                                << QString("Weekly on Sun at 09:00");
        QTest::newRow("monthly") << QString("monthly") << QString("每月31日 09:00")
                                 << QString("Monthly on day 31 at 09:00");
        QTest::newRow("minutes") << QString("minutes") << QString("每5分钟")
                                 << QString("Every 5 minutes");
        QTest::newRow("once") << QString("once") << QString("09:00") << QString("09:00");
    }
    void labels() {
        QFETCH(QString, interval);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        ScheduledTask t;
        t.interval = interval;
        t.weekday = 7;
        t.monthDay = 31;
        t.minuteInterval = 5;
        QCOMPARE(schedule::intervalLabel(t, true), zh);
        QCOMPARE(schedule::intervalLabel(t, false), en);
    }

    // A minutes task that never fired shows 即将; after firing at 10:58 the next time is that plus
    // the 5-minute step, 11:03.
    void minutesNextTextAfterFiring() {
        ScheduledTask t;
        t.interval = QStringLiteral("minutes");
        t.minuteInterval = 5;
        QCOMPARE(schedule::nextText(t), QStringLiteral("即将"));
        t.lastFiredAt = QDateTime(QDate(2026, 12, 17), QTime(10, 58));
        QCOMPARE(schedule::nextText(t), QStringLiteral("11:03"));
    }
};

QTEST_MAIN(TstUtilScreens)
#include "tst_util_screens.moc"
