/*
 * Turns raw CPU, memory and disk readings into rounded display figures, and keeps and plots the
 * short value histories behind the performance charts.
 */
#include "performance_sample.h"

#include <QtGlobal>
#include <cmath>

namespace ks::perf {

namespace {
double round1(double v) {
    return std::round(v * 10.0) / 10.0;
}
} // namespace

double cpuLoad(const platform::CpuTimes& before, const platform::CpuTimes& after) {
    // A total that did not advance or went back gives 0 rather than a division by zero; an idle
    // count that went back counts as no idle time.
    if (after.total <= before.total)
        return 0;
    const double total = double(after.total - before.total);
    const double idle = after.idle >= before.idle ? double(after.idle - before.idle) : 0;
    return qBound(0.0, (1.0 - idle / total) * 100.0, 100.0);
}

Sample sample(double cpu, const std::optional<platform::MemoryInfo>& memory,
              const std::optional<platform::DiskSpace>& disk) {
    Sample s;
    s.cpu = cpu;
    if (memory && memory->totalKb > 0) {
        constexpr double kPerGb = 1024.0 * 1024.0; // kB
        s.memTotalGb = round1(double(memory->totalKb) / kPerGb);
        const double freeGb = round1(double(memory->availableKb) / kPerGb);
        // Used comes from the rounded figures. For example, 15.94 GB total and 7.26 GB available
        // give 15.9 − 7.3 = 8.6 GB.
        s.memUsedGb = round1(s.memTotalGb - freeGb);
        s.memPercent = s.memTotalGb > 0 ? round1(s.memUsedGb / s.memTotalGb * 100.0) : 0;
    }
    if (disk) {
        constexpr double kGb = 1024.0 * 1024.0 * 1024.0;
        s.diskTotalGb = round1(double(disk->totalBytes) / kGb);
        s.diskFreeGb = round1(double(disk->freeBytes) / kGb);
    }
    return s;
}

void push(QList<double>& history, double value) {
    history.append(value);
    while (history.size() > kHistory)
        history.removeFirst();
}

QList<QPointF> chartPoints(const QList<double>& values, double width, double height) {
    QList<QPointF> points;
    if (values.isEmpty())
        return points;
    // Divides by the number of gaps, at least 1 so a single value sits at x 0, and at most 999.
    const double step = width / double(qBound(qsizetype(1), values.size() - 1, qsizetype(999)));
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append(QPointF(double(i) * step, height - values[i] / 100.0 * height));
    return points;
}

} // namespace ks::perf
