#pragma once

#include "platform/system_stats.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

namespace ks::processes {

struct Row {
    qint64 pid = 0;
    QString name;
    double cpu = 0;      // percent of one CPU since the previous sample
    double memoryMb = 0; // one decimal
    bool canEnd = true;
};

// Process id → CPU seconds.
using CpuSample = QHash<qint64, double>;

// How many processes the list shows: the ones using the most memory.
constexpr int kListed = 80;

CpuSample cpuSample(const std::vector<platform::ProcessEntry>& list);

// The listed processes (the kListed largest by memory) with their CPU percent against
// `previous`, taken `elapsedSeconds` before `now`: 0 unless the previous sample holds the id and
// its CPU seconds grew.
QList<Row> rows(const std::vector<platform::ProcessEntry>& list, const CpuSample& previous,
                const CpuSample& now, double elapsedSeconds);

// The processes never offered for ending: PID 1, this process and everything it started.
QSet<qint64> protectedIds(const std::vector<platform::ProcessEntry>& list, qint64 self);

// Filtered by a case-insensitive part of the name, sorted by "mem" (descending), "cpu"
// (descending) or "name" (ascending).
QList<Row> displayed(QList<Row> rows, const QString& filter, const QString& sortKey);

} // namespace ks::processes
