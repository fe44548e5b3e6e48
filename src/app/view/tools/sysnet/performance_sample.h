#pragma once

#include "platform/system_stats.h"

#include <QList>
#include <QPointF>
#include <optional>

namespace ks::perf {

struct Sample {
    double cpu = 0;         // percent
    double memPercent = 0;  // one decimal
    double memUsedGb = 0;   // one decimal
    double memTotalGb = 0;  // one decimal
    double diskFreeGb = 0;  // one decimal
    double diskTotalGb = 0; // one decimal
};

// How many points each history keeps.
constexpr int kHistory = 30;

// CPU load between two readings of the machine's counters, in percent (0 when nothing passed).
double cpuLoad(const platform::CpuTimes& before, const platform::CpuTimes& after);

// One sample from the readings: memory and disk in GB (1024³ bytes) rounded to one decimal,
// used = total − free, as the figures are shown.
Sample sample(double cpu, const std::optional<platform::MemoryInfo>& memory,
              const std::optional<platform::DiskSpace>& disk);

// Appends `value`, dropping the oldest beyond kHistory.
void push(QList<double>& history, double value);

// The line chart's points: spread evenly over the width, 0–100 from the bottom to the top.
QList<QPointF> chartPoints(const QList<double>& values, double width, double height);

} // namespace ks::perf
