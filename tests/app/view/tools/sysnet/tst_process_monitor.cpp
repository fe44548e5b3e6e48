/*
 * Tests the process monitor and the performance monitor, first through their pure functions in
 * processes:: and perf:: with hand-built entries, then as tools reading a /proc tree given to
 * createSystemStats. The fixture tree is copied to a temporary directory whenever a test writes
 * into it between two samples, so CPU shares and new processes can appear. Two tests start a real
 * orphan process holding a large buffer and end it, or fail to, through the tool's confirmation
 * flow, with a scope guard killing it in any case. Timed refreshes are driven by the manual clock,
 * and leave is checked to stop them.
 */
#include "performance_sample.h"
#include "platform/fake/fake_shell.h"
#include "platform/system_stats.h"
#include "process_monitor_tool.h"
#include "process_table.h"
#include "support/backend_rig.h"
#include "support/manual_timer_source.h"
#include "system_monitor_tool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ks;

namespace {

// Fills only the fields the row functions read in these tests; the parent defaults to pid 1.
platform::ProcessEntry entry(qint64 pid, const char* name, double cpu, double mem,
                             qint64 parent = 1) {
    platform::ProcessEntry e;
    e.pid = pid;
    e.parentPid = parent;
    e.name = name;
    e.cpuSeconds = cpu;
    e.memoryMb = mem;
    return e;
}

// Each file's path relative to from is rebuilt under to, creating directories first; the copy
// stops at the first failure.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Ended: no longer there, or a zombie its new parent has not reaped yet.
bool gone(qint64 pid) {
    // A missing stat file means the process is gone; otherwise the state letter after the closing
    // parenthesis is checked for Z.
    QFile f(QString("/proc/%1/stat").arg(pid));
    return !f.open(QIODevice::ReadOnly) || f.readAll().contains(") Z ");
}

// A process this test did not start directly (its parent has gone), holding ~150 MB so that
// it is among the largest processes listed; its pid, or 0.
qint64 startLargeOrphan() {
    // sh starts python in the background, prints its pid and exits, so python is left without the
    // parent that started it. The buffer is 150 << 20 bytes, and the sleep bounds its life to a
    // minute.
    QProcess starter;
    starter.start(
        "sh", {"-c", "/usr/bin/python3 -c 'import time; x = b\"k\" * (150 << 20); time.sleep(60)' "
                     ">/dev/null 2>&1 & echo $!"});
    if (!starter.waitForFinished(5000))
        return 0;
    // Timeout returns 0, and output that is not a number also gives 0.
    return starter.readAllStandardOutput().trimmed().toLongLong();
}

// Listed with its memory, and offered an end button.
bool endable(const ProcessMonitorTool& tool, qint64 pid) {
    // The memory test waits until the row shows the buffer, not a process that has not allocated
    // yet.
    for (const auto& r : tool.listed())
        if (r.pid == pid && r.memoryMb > 100)
            return r.canEnd;
    return false;
}

void writeFile(const QString& path, const QByteArray& text) {
    // Directories are created first so new pids such as 900/ can be written into the copied tree.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

// The process and performance monitors: the list from a fixture /proc tree, CPU shares from two
// samples, what may be ended, and the performance figures and charts.
class TstProcessMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::BackendRig> _rig;
    test::ManualTimerSource _clock;
    platform::fake::FakeShell _shell;

    ToolScreenContext context() {
        return ToolScreenContext{_rig->client, _clock, _shell, "toolProcess", "进程", "进程管理",
                                 {},           {},     {}};
    }

private slots:
    void init() { _rig = std::make_unique<test::BackendRig>(); }
    void cleanup() { _rig.reset(); }

    // Share is the CPU seconds gained over elapsed seconds, times 100: 2 over 4 gives 50; 4 over 2
    // gives 200, more than one core. An unknown previous sample or zero elapsed time gives 0
    // rather than a guess or a division by zero.
    void cpuShareFromTwoSamples_data() {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("percent");
        QTest::newRow("grew") << 15.0 << 17.0 << true << 4.0 << 50.0;
        QTest::newRow("two cores busy") << 10.0 << 14.0 << true << 2.0 << 200.0;
        QTest::newRow("did not grow") << 15.0 << 15.0 << true << 3.0 << 0.0;
        QTest::newRow("new process") << 0.0 << 5.0 << false << 3.0 << 0.0;
        QTest::newRow("no time passed") << 1.0 << 2.0 << true << 0.0 << 0.0;
    }
    void cpuShareFromTwoSamples() {
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(bool, known);
        QFETCH(double, elapsed);
        QFETCH(double, percent);
        const std::vector<platform::ProcessEntry> now{entry(42, "app", after, 10)};
        processes::CpuSample previous;
        if (known)
            previous.insert(42, before);
        // The sample taken from now is passed alongside the previous one.
        const auto rows = processes::rows(now, previous, processes::cpuSample(now), elapsed);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].cpu, percent);
    }

    // Memory falls with i from 1000, so the 80 largest are pids 100 to 179, the last being 179.
    void listsTheEightyLargestAndSortsAndFilters() {
        std::vector<platform::ProcessEntry> list;
        for (int i = 0; i < 100; ++i)
            list.push_back(entry(100 + i, i % 2 ? "Worker" : "shell", i, 1000 - i * 3.04));
        const auto rows = processes::rows(list, {}, processes::cpuSample(list), 1);
        QCOMPARE(rows.size(), processes::kListed);
        QCOMPARE(rows.first().memoryMb, 1000.0);
        QCOMPARE(rows.last().pid, qint64(179));
        // 1000 - 3.04 is 996.96, rounded to one decimal as 997.0.
        QCOMPARE(rows[1].memoryMb, 997.0); // one decimal

        // The filter ignores case: "WORK" matches every "Worker" row, the odd i, 40 of the 80.
        const auto byName = processes::displayed(rows, "WORK", "name");
        QCOMPARE(byName.size(), 40);
        QVERIFY(std::all_of(byName.begin(), byName.end(),
                            [](const auto& r) { return r.name == "Worker"; }));
        QList<processes::Row> cpuRows = rows;
        cpuRows[5].cpu = 90;
        cpuRows[7].cpu = 20;
        // Sorting by CPU puts the highest first: 90 then 20.
        const auto byCpu = processes::displayed(cpuRows, "", "cpu");
        QCOMPARE(byCpu[0].pid, cpuRows[5].pid);
        QCOMPARE(byCpu[1].pid, cpuRows[7].pid);
        // Re-sorting the CPU order by memory brings the 1000 MB row back to the top.
        const auto byMem = processes::displayed(byCpu, "", "mem");
        QCOMPARE(byMem.first().memoryMb, 1000.0);
    }

    void ownProcessesAndPid1AreProtected() {
        const std::vector<platform::ProcessEntry> list{
            entry(1, "init", 0, 1, 0),        entry(500, "kestrova", 0, 1, 1),
            entry(501, "capsule", 0, 1, 500), entry(502, "python3", 0, 1, 500),
            entry(503, "helper", 0, 1, 502),  entry(600, "editor", 0, 1, 1)};
        // Protected are pid 1, the given pid 500 and all its descendants, the grandchild 503
        // included; 600, a sibling under 1, is not.
        const QSet<qint64> own = processes::protectedIds(list, 500);
        QCOMPARE(own, (QSet<qint64>{1, 500, 501, 502, 503}));
    }

    // The fixture copied so that time can pass in it between the two samples.
    void fixtureTreeTwoSamples() {
        QTemporaryDir dir;
        QVERIFY(copyTree(KS_PROC_FIXTURE, dir.path()));
        auto stats = std::shared_ptr<platform::SystemStats>(
            platform::createSystemStats(dir.path().toStdString()));
        ProcessMonitorTool tool(context(), stats);
        QSignalSpy refreshed(&tool, &ProcessMonitorTool::refreshed);
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(tool.listed().size(), 4);
        QCOMPARE(tool.listed().first().name, QString("Web Content (x)"));
        QCOMPARE(tool.listed().first().memoryMb, 512.0);
        for (const auto& r : tool.listed())
            QCOMPARE(r.cpu, 0.0); // nothing grew

        // stat counts CPU time in clock ticks, so 2 seconds are converted with the system's tick
        // rate.
        const double ticks = double(sysconf(_SC_CLK_TCK));
        // 42 used 2 more CPU seconds; 900 appears.
        writeFile(dir.filePath("42/stat"), "42 (Web Content (x)) R 1 42 42 0 -1 4194560 1 0 0 0 " +
                                               QByteArray::number(1000 + 2 * ticks) + " 500\n");
        writeFile(dir.filePath("900/stat"), "900 (new) S 1 900 900 0 -1 0 0 0 0 0 500 0\n");
        writeFile(dir.filePath("900/status"), "Name:\tnew\nVmRSS:\t1024 kB\n");
        // Real time must pass between samples or the elapsed time is zero and every share is 0.
        QTest::qWait(400);
        tool.refresh();
        QTRY_COMPARE(refreshed.size(), 2);
        QCOMPARE(tool.listed().size(), 5);
        for (const auto& r : tool.listed()) {
            if (r.pid == 42)
                QVERIFY2(r.cpu > 0 && r.cpu <= 2 / 0.4 * 100, qPrintable(QString::number(r.cpu)));
            else
                QCOMPARE(r.cpu, 0.0);
        }
        // The screen's rows: PID 1 cannot be ended, the text has one decimal and "%".
        const QVariantList rows = tool.rows();
        QCOMPARE(rows.size(), 5);
        for (const QVariant& v : rows) {
            const QVariantMap m = v.toMap();
            QCOMPARE(m["canEnd"].toBool(), m["pid"].toLongLong() != 1);
            QVERIFY(m["cpuText"].toString().endsWith("%"));
        }
        // Pid 1 is refused outright, without opening a confirmation; 777 in the fixture is named
        // bash.
        tool.askEnd(1);
        QVERIFY(!tool.confirming());
        tool.askEnd(777);
        QVERIFY(tool.confirming());
        QCOMPARE(tool.confirmText(), QString("确定要结束 \"bash\" (PID: 777) 吗？"));
        tool.cancelEnd(); // the fixture's ids are not processes of this machine
        QVERIFY(!tool.confirming());
    }

    void refreshesEveryThreeSecondsUntilLeft() {
        QTemporaryDir dir;
        QVERIFY(copyTree(KS_PROC_FIXTURE, dir.path()));
        auto stats = std::shared_ptr<platform::SystemStats>(
            platform::createSystemStats(dir.path().toStdString()));
        ProcessMonitorTool tool(context(), stats);
        QSignalSpy refreshed(&tool, &ProcessMonitorTool::refreshed);
        QTRY_COMPARE(refreshed.size(), 1);
        // One period on the manual clock brings the next refresh; after leave, three more periods
        // bring none.
        _clock.advanceTo(_clock.now() + ProcessMonitorTool::kPeriodMs);
        QTRY_COMPARE(refreshed.size(), 2);
        tool.leave();
        _clock.advanceTo(_clock.now() + ProcessMonitorTool::kPeriodMs * 3);
        QTest::qWait(100);
        QCOMPARE(refreshed.size(), 2);
    }

    // A process this program did not start (its parent has gone) is ended after the
    // confirmation; the list no longer holds it afterwards.
    void endsAProcessAfterConfirmation() {
        const qint64 pid = startLargeOrphan();
        QVERIFY(pid > 1);
        // Kills the orphan however the test ends.
        auto cleanup = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
        ProcessMonitorTool tool(context());
        QSignalSpy refreshed(&tool, &ProcessMonitorTool::refreshed);
        // The comma expression refreshes, waits, then checks, repeated for up to 15 s until python
        // has allocated and the row can be ended.
        QTRY_VERIFY_WITH_TIMEOUT((tool.refresh(), QTest::qWait(300), endable(tool, pid)), 15000);
        tool.askEnd(pid);
        QVERIFY(tool.confirming());
        // A refresh after confirming shows the tool reloads the list once the process is ended.
        const int before = refreshed.size();
        tool.confirmEnd();
        QVERIFY(!tool.confirming());
        QCOMPARE(tool.message(), QString());
        QTRY_VERIFY(refreshed.size() > before);
        QTRY_VERIFY_WITH_TIMEOUT(gone(pid), 5000);
    }

    // A signal the system refuses reads "权限不足" and the process keeps running. The thread
    // that confirms acts as an unprivileged user for that moment (through the raw system
    // call, so that only its own credentials change; the saved id stays root so that it can
    // come back), and the kernel refuses the signal to root's process.
    void reportsPermissionDeniedWhenTheSignalIsRefused() {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs a start as root");
        const qint64 pid = startLargeOrphan();
        QVERIFY(pid > 1);
        auto cleanup = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
        ProcessMonitorTool tool(context());
        QTRY_VERIFY_WITH_TIMEOUT((tool.refresh(), QTest::qWait(300), endable(tool, pid)), 15000);
        tool.askEnd(pid);
        QVERIFY(tool.confirming());
        const uid_t nobody = 65534;
        // Only this thread's real and effective ids become nobody, while the saved id stays root
        // so the next call can switch back.
        QCOMPARE(::syscall(SYS_setresuid, nobody, nobody, 0), 0L);
        tool.confirmEnd();
        // Restored before any check, so a failing comparison does not leave the thread
        // unprivileged.
        const long back = ::syscall(SYS_setresuid, 0, 0, 0);
        QCOMPARE(back, 0L);
        QCOMPARE(tool.message(), QString("权限不足"));
        QTest::qWait(300);
        // The refused signal left the process running.
        QVERIFY(!gone(pid));
    }

    void performanceFigures() {
        // The second members grew by 500 against the first members' 1000, giving 50; unchanged
        // counters give 0 rather than dividing by zero.
        QCOMPARE(perf::cpuLoad({1000, 800}, {2000, 1300}), 50.0);
        QCOMPARE(perf::cpuLoad({1000, 800}, {1000, 800}), 0.0);
        // The memory figures fit kB counts divided by 1024 twice: 16384000 gives 15.625, shown as
        // 15.6, and 8192000 gives 7.8; disk sizes are bytes, 500 << 30 being 500 GB.
        const auto s = perf::sample(12.3, platform::MemoryInfo{16384000, 8192000},
                                    platform::DiskSpace{500ull << 30, 40ull << 30});
        QCOMPARE(s.memTotalGb, 15.6);
        QCOMPARE(s.memUsedGb, 7.8);
        QCOMPARE(s.memPercent, 50.0);
        QCOMPARE(s.diskTotalGb, 500.0);
        QCOMPARE(s.diskFreeGb, 40.0);

        QList<double> history;
        // 45 pushes with the first value 15 show that kHistory keeps the last 30 and drops the
        // oldest.
        for (int i = 0; i < 45; ++i)
            perf::push(history, i);
        QCOMPARE(history.size(), perf::kHistory);
        QCOMPARE(history.first(), 15.0);

        // x spreads the values evenly over the width (0, 100, 200); y is height times (1 - value /
        // 100), so 50 gives 30. A single value sits at x 0, and 40 gives 36.
        const auto points = perf::chartPoints({0, 50, 100}, 200, 60);
        QCOMPARE(points, (QList<QPointF>{{0, 60}, {100, 30}, {200, 0}}));
        QCOMPARE(perf::chartPoints({40}, 200, 60), (QList<QPointF>{{0, 36}}));
    }

    void performanceScreenFromTheFixture() {
        // This test writes nothing, so the fixture is read in place.
        auto stats =
            std::shared_ptr<platform::SystemStats>(platform::createSystemStats(KS_PROC_FIXTURE));
        SystemMonitorTool tool(context(), stats);
        QSignalSpy sampled(&tool, &SystemMonitorTool::sampled);
        QTRY_VERIFY(tool.ready());
        QCOMPARE(tool.memText(), QString("50.0%  (7.8 / 15.6 GB)"));
        QVERIFY(tool.diskText().endsWith(" GB 可用"));
        QVERIFY(tool.cpuText().endsWith("%"));
        QCOMPARE(tool.cpuHistory().size(), 1);
        _clock.advanceTo(_clock.now() + SystemMonitorTool::kPeriodMs);
        QTRY_COMPARE(tool.cpuHistory().size(), 2);
        // Nothing in the fixture changes between samples, so the CPU load is 0.
        QCOMPARE(tool.cpuText(), QString("0.0%")); // the counters did not move
        QCOMPARE(tool.chart(tool.memHistory(), 100, 60).size(), 2);
        tool.leave();
        // After leave, two more periods add no samples.
        _clock.advanceTo(_clock.now() + SystemMonitorTool::kPeriodMs * 2);
        QTest::qWait(100);
        QCOMPARE(tool.cpuHistory().size(), 2);
    }
};

// QTEST_MAIN provides the application object and event loop the tools' timers and signals rely on.
QTEST_MAIN(TstProcessMonitor)
#include "tst_process_monitor.moc"
