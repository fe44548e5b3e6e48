// Idle memory of both processes: the program runs under a virtual display of its own until it
// has been quiet for a while, then the resident and private memory of the main and capsule
// processes are read from /proc/<pid>/smaps_rollup. Once as the program runs by itself (Qt
// Quick's software scene graph) and once with Qt's default OpenGL scene graph chosen for both
// processes, for comparison.
// Usage: idle_memory [path/to/kestrova_desk]
#include "desk_rig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

using namespace ks::bench;

namespace {

constexpr double kMinIdleAfterStartMs = 12000;
constexpr double kQuietMs = 2000;
constexpr double kMaxWaitMs = 40000;

struct Goal {
    double rssMb;
    double privateMb;
};
constexpr Goal kMainGoal{60, 30};
constexpr Goal kCapsuleGoal{40, 10};

// Both processes have used no CPU time for kQuietMs, and the run is old enough.
bool waitIdle(DeskRun& run, qint64 capsule) {
    qint64 last = -2;
    double quietSince = nowMs();
    while (nowMs() - run.startedAt() < kMaxWaitMs) {
        const qint64 main = cpuTicks(run.pid());
        const qint64 cap = cpuTicks(capsule);
        if (main < 0 || cap < 0)
            return false;
        const qint64 now = main + cap;
        if (now != last) {
            last = now;
            quietSince = nowMs();
        }
        if (nowMs() - quietSince >= kQuietMs && nowMs() - run.startedAt() >= kMinIdleAfterStartMs)
            return true;
        QThread::msleep(100);
    }
    return true; // never fully quiet (a timer that keeps ticking): measured as it is
}

bool measure(const QString& program, const QString& display, const char* label,
             const QStringList& env) {
    DeskRun run(program, display, env);
    if (!run.start()) {
        std::fprintf(stderr, "%s: the program did not start\n", label);
        return false;
    }
    const std::optional<qint64> capsule = run.capsulePid(20000);
    if (!capsule || !run.waitForLine("Capsule process ready", 20000)) {
        std::fprintf(stderr, "%s: no capsule process reported\n", label);
        return false;
    }
    if (!waitIdle(run, *capsule)) {
        std::fprintf(stderr, "%s: a process ended while idle\n", label);
        return false;
    }
    const double idleAfter = (nowMs() - run.startedAt()) / 1000.0;
    const Memory main = memoryOf(run.pid());
    const Memory cap = memoryOf(*capsule);
    // The main program starts the bar's own program when it sits beside it, else itself.
    const QString capsuleProgram =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(*capsule)).symLinkTarget();
    std::printf("\n%s (idle after %.1f s, capsule program %s)\n", label, idleAfter,
                qPrintable(QFileInfo(capsuleProgram).fileName()));
    printFigure("main RSS", double(main.rssKb) / 1024.0, kMainGoal.rssMb, "MB");
    printFigure("main private", double(main.privateKb) / 1024.0, kMainGoal.privateMb, "MB");
    printFigure("capsule RSS", double(cap.rssKb) / 1024.0, kCapsuleGoal.rssMb, "MB");
    printFigure("capsule private", double(cap.privateKb) / 1024.0, kCapsuleGoal.privateMb, "MB");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = deskProgram(argc, argv);
    VirtualDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "no virtual display (Xvfb, openbox)\n");
        return 1;
    }
    std::printf("idle memory of %s (private = Private_Clean + Private_Dirty)\n",
                qPrintable(program));
    bool ok = measure(program, display.name(), "as the program chooses", {});
    ok = measure(program, display.name(), "QT_QUICK_BACKEND=rhi (OpenGL) on both processes",
                 {QStringLiteral("QT_QUICK_BACKEND=rhi")}) &&
         ok;
    return ok ? 0 : 1;
}
