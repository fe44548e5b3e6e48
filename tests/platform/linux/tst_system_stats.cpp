/*
 * Checks SystemStats against a fixture tree at KS_PROC_FIXTURE laid out like /proc, where exact
 * process, CPU, memory and network figures are known, and then against the running system. A root
 * that does not exist must give empty lists and empty readings rather than fail. The last test
 * starts a real child to check that endProcess ends it, reports it Gone afterwards, and refuses
 * pid 0, pid 1 and the test's own pid.
 */
#include "platform/system_stats.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <unistd.h>

using namespace ks::platform;

namespace {

// Linear search by pid; the pointer points into list, so it is valid only while that vector lives
// unchanged, and is nullptr when no entry matches.
const ProcessEntry* find(const std::vector<ProcessEntry>& list, std::int64_t pid) {
    const auto it =
        std::find_if(list.begin(), list.end(), [pid](const auto& e) { return e.pid == pid; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// The system readings from a fixture tree laid out like /proc, and ending a real child.
class TstSystemStats : public QObject {
    Q_OBJECT

    std::unique_ptr<SystemStats> _fixture = createSystemStats(KS_PROC_FIXTURE);
    // Clock ticks per second; CPU times are expected in seconds, so fixture tick counts are
    // divided by it, e.g. 1500 ticks at 100 ticks per second give 15 seconds.
    const double _ticks = double(sysconf(_SC_CLK_TCK));

private slots:
    void processes() {
        const std::vector<ProcessEntry> list = _fixture->processes();
        // The fixture's "self" entry has no numeric name, so it must not count as a fifth process.
        QCOMPARE(list.size(), std::size_t(4)); // "self" is no process id
        const ProcessEntry* web = find(list, 42);
        QVERIFY(web);
        QCOMPARE(QString::fromStdString(web->name), QString("Web Content (x)"));
        QCOMPARE(web->parentPid, std::int64_t(1));
        QCOMPARE(web->cpuSeconds, 1500 / _ticks);
        QCOMPARE(web->memoryMb, 512.0);
        const ProcessEntry* shell = find(list, 777);
        QVERIFY(shell);
        QCOMPARE(shell->parentPid, std::int64_t(42));
        QCOMPARE(shell->cpuSeconds, 30 / _ticks);
        QCOMPARE(shell->memoryMb, 2.0);
        const ProcessEntry* kernel = find(list, 4242);
        QVERIFY(kernel);
        QCOMPARE(kernel->memoryMb, 0.0); // kernel threads have no resident set
    }

    void machine() {
        const auto cpu = _fixture->cpuTimes();
        QVERIFY(cpu);
        QCOMPARE(cpu->total, std::uint64_t(95100));
        QCOMPARE(cpu->idle, std::uint64_t(81500));
        const auto memory = _fixture->memory();
        QVERIFY(memory);
        QCOMPARE(memory->totalKb, std::uint64_t(16384000));
        QCOMPARE(memory->availableKb, std::uint64_t(8192000));
        const auto nets = _fixture->netCounters();
        QCOMPARE(nets.size(), std::size_t(2));
        // Index 1 relies on the two fixture interfaces coming back in a fixed order.
        QCOMPARE(QString::fromStdString(nets[1].interfaceName), QString("eth0"));
        QCOMPARE(nets[1].receivedBytes, std::uint64_t(987654321));
        QCOMPARE(nets[1].sentBytes, std::uint64_t(12345678));
    }

    void missingTreeReadsNothing() {
        const auto none = createSystemStats("/nonexistent-proc-root");
        QVERIFY(none->processes().empty());
        QVERIFY(!none->cpuTimes());
        QVERIFY(!none->memory());
        QVERIFY(none->netCounters().empty());
    }

    void realSystem() {
        const auto real = createSystemStats();
        const auto list = real->processes();
        const ProcessEntry* self = find(list, real->selfPid());
        QVERIFY(self);
        // The test process has resident memory, so its own entry must show more than zero.
        QVERIFY(self->memoryMb > 0);
        QVERIFY(real->cpuTimes());
        QVERIFY(real->memory());
        const auto disk = real->systemDisk();
        // systemDisk may be empty; when present, free space can never exceed the total.
        QVERIFY(disk && disk->totalBytes > 0 && disk->freeBytes <= disk->totalBytes);
    }

    void endsAChildButNeverPid1OrItself() {
        const auto real = createSystemStats();
        QProcess child;
        child.start("sleep", {"30"});
        QVERIFY(child.waitForStarted());
        const qint64 pid = child.processId();
        QCOMPARE(real->endProcess(pid), EndResult::Ended);
        QVERIFY(child.waitForFinished(5000));
        // CrashExit shows the child died from a signal instead of exiting by itself.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The child has been reaped by now, so a second attempt finds no such process.
        QCOMPARE(real->endProcess(pid), EndResult::Gone);
        QCOMPARE(real->endProcess(1), EndResult::Protected);
        QCOMPARE(real->endProcess(real->selfPid()), EndResult::Protected);
        // In POSIX kill a pid of 0 addresses the caller's whole process group, so it must be
        // refused like pid 1 and the test itself.
        QCOMPARE(real->endProcess(0), EndResult::Protected);
    }
};

QTEST_GUILESS_MAIN(TstSystemStats)
#include "tst_system_stats.moc"
