/*
 * Samples CPU load, memory and system disk space for the performance screen. Construction takes
 * one reading at once and then starts a chain of single-shot timers that repeats every kPeriodMs.
 * Each reading runs on a QtConcurrent worker, and its result callback updates the CPU baseline,
 * the current sample and the two histories, then emits sampled. All the formatted getters derive
 * from that one sample. The `_left` flag ends the timer chain and makes late results be ignored.
 */
#include "system_monitor_tool.h"

#include "app/core/log/ks_log.h"
#include "app/core/net/future_delivery.h"
#include "app/core/timer_source.h"
#include "sysnet_texts.h"
#include "tone.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace ks {

namespace {

struct Reading {
    std::optional<platform::CpuTimes> cpu;
    std::optional<platform::MemoryInfo> memory;
    std::optional<platform::DiskSpace> disk;
};

QVariantList toList(const QList<double>& values) {
    QVariantList out;
    for (const double v : values)
        out.append(v);
    return out;
}

QString one(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

// Wraps the platform's own statistics source in a shared_ptr, so the worker lambdas can share
// ownership of it.
SystemMonitorTool::SystemMonitorTool(const ToolScreenContext& context, QObject* parent)
    : SystemMonitorTool(
          context, std::shared_ptr<platform::SystemStats>(platform::createSystemStats()), parent) {}

SystemMonitorTool::SystemMonitorTool(const ToolScreenContext& context,
                                     std::shared_ptr<platform::SystemStats> stats, QObject* parent)
    : QObject(parent), _context(context), _stats(std::move(stats)) {
    // Reads at once so the screen does not wait a full period for its first figures.
    refresh();
    _schedule();
}

SystemMonitorTool::~SystemMonitorTool() {
    _left = true;
}

QVariantMap SystemMonitorTool::texts() const {
    return sysnet::texts();
}

void SystemMonitorTool::_schedule() {
    // The chain stops at the first tick after `_left` is set, because nothing schedules a next
    // one.
    _context.timers.singleShot(kPeriodMs, this, [this] {
        if (_left)
            return;
        refresh();
        _schedule();
    });
}

void SystemMonitorTool::refresh() {
    if (_left)
        return;
    // The lambda captures a copy of the shared_ptr, which keeps the stats object alive for as long
    // as the worker runs.
    std::shared_ptr<platform::SystemStats> stats = _stats;
    deliverResult(
        QtConcurrent::run([stats] {
            return Reading{stats->cpuTimes(), stats->memory(), stats->systemDisk()};
        }),
        this,
        [this](const Reading& r) {
            if (_left)
                return;
            if (!r.cpu && !r.memory && !r.disk) {
                KSLog::w(QStringLiteral("performance: nothing could be read"));
                // std::exchange returns the old flag, so sampled is emitted only the first time,
                // when ready() turns true. Later total failures only log.
                if (!std::exchange(_unreadable, true))
                    emit sampled();
                return;
            }
            // The first reading has only the counters since boot to compare with.
            double cpu = 0;
            // On the first reading the baseline is a default CpuTimes, so the load is measured
            // against the counters since boot.
            if (r.cpu)
                cpu = perf::cpuLoad(_cpuBefore.value_or(platform::CpuTimes{}), *r.cpu);
            _cpuBefore = r.cpu;
            // Rounds to one decimal, for example 37.46 → 374.6 → 375 → 37.5. The same rounded
            // value goes into the CPU history.
            _sample = perf::sample(std::round(cpu * 10.0) / 10.0, r.memory, r.disk);
            perf::push(_cpuHistory, _sample->cpu);
            perf::push(_memHistory, _sample->memPercent);
            emit sampled();
        },
        [](const QString& error) { KSLog::w(QStringLiteral("performance: %1").arg(error)); });
}

QString SystemMonitorTool::cpuText() const {
    return _sample ? one(_sample->cpu) + QStringLiteral("%") : QString();
}

QString SystemMonitorTool::memText() const {
    if (!_sample)
        return {};
    return one(_sample->memPercent) + QStringLiteral("%  (") + one(_sample->memUsedGb) +
           QStringLiteral(" / ") + one(_sample->memTotalGb) + QStringLiteral(" GB)");
}

QString SystemMonitorTool::diskText() const {
    if (!_sample)
        return {};
    return one(_sample->diskFreeGb) + QStringLiteral(" / ") + one(_sample->diskTotalGb) +
           QStringLiteral(" GB 可用");
}

QColor SystemMonitorTool::cpuColor() const {
    const double v = _sample ? _sample->cpu : 0;
    // The bounds are strict: exactly 80 shows as a warning and exactly 50 as a success.
    return v > 80 ? tone::danger() : v > 50 ? tone::warning() : tone::success();
}

QColor SystemMonitorTool::memColor() const {
    const double v = _sample ? _sample->memPercent : 0;
    return v > 85 ? tone::danger() : v > 60 ? tone::warning() : tone::success();
}

QColor SystemMonitorTool::diskColor() const {
    // A zero or negative total would divide by zero below, so it counts as healthy.
    if (!_sample || _sample->diskTotalGb <= 0)
        return tone::success();
    const double free = _sample->diskFreeGb / _sample->diskTotalGb;
    // Example: 50 GB free of 500 GB gives 0.1. That is not below 0.1, so the colour is a warning
    // rather than danger.
    return free < 0.1 ? tone::danger() : free < 0.2 ? tone::warning() : tone::success();
}

double SystemMonitorTool::cpuBar() const {
    return _sample ? qBound(0.0, _sample->cpu / 100.0, 1.0) : 0;
}

double SystemMonitorTool::memBar() const {
    return _sample ? qBound(0.0, _sample->memPercent / 100.0, 1.0) : 0;
}

double SystemMonitorTool::diskBar() const {
    if (!_sample || _sample->diskTotalGb <= 0)
        return 0;
    // The bar shows the used share, for example (500 − 50) / 500 = 0.9, clamped to the range 0 to
    // 1.
    return qBound(0.0, (_sample->diskTotalGb - _sample->diskFreeGb) / _sample->diskTotalGb, 1.0);
}

QVariantList SystemMonitorTool::cpuHistory() const {
    return toList(_cpuHistory);
}

QVariantList SystemMonitorTool::memHistory() const {
    return toList(_memHistory);
}

QVariantList SystemMonitorTool::chart(const QVariantList& values, double width,
                                      double height) const {
    QList<double> list;
    for (const QVariant& v : values)
        list.append(v.toDouble());
    QVariantList out;
    for (const QPointF& p : perf::chartPoints(list, width, height))
        out.append(QVariant::fromValue(p));
    return out;
}

void SystemMonitorTool::leave() {
    _left = true;
}

} // namespace ks
