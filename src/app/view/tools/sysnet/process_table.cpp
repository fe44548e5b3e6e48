/*
 * Turns a platform process list into the rows of the process monitor. cpuSample records each
 * process's CPU seconds, and rows compares two such samples to give a CPU percent for each of the
 * largest processes by memory. protectedIds finds the processes that must not be ended: PID 1, the
 * given self id and that process's descendants. displayed filters and orders the rows for the
 * screen and leaves the caller's list as it was.
 */
#include "process_table.h"

#include <QtMath>
#include <algorithm>

namespace ks::processes {

// A later process with the same pid overwrites the earlier one, so each pid keeps one value.
CpuSample cpuSample(const std::vector<platform::ProcessEntry>& list) {
    CpuSample s;
    s.reserve(qsizetype(list.size()));
    for (const platform::ProcessEntry& e : list)
        s.insert(e.pid, e.cpuSeconds);
    return s;
}

QList<Row> rows(const std::vector<platform::ProcessEntry>& list, const CpuSample& previous,
                const CpuSample& now, double elapsedSeconds) {
    std::vector<const platform::ProcessEntry*> order;
    order.reserve(list.size());
    for (const platform::ProcessEntry& e : list)
        order.push_back(&e);
    // The sort is stable, so processes with equal memory keep their list order before the cut to
    // kListed.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->memoryMb > b->memoryMb; });
    if (order.size() > std::size_t(kListed))
        order.resize(kListed);
    QList<Row> out;
    out.reserve(qsizetype(order.size()));
    for (const platform::ProcessEntry* e : order) {
        Row r;
        r.pid = e->pid;
        r.name = QString::fromStdString(e->name);
        // Rounds to one decimal: 123.456 → 1234.56 → 1235 → 123.5.
        r.memoryMb = std::round(e->memoryMb * 10.0) / 10.0;
        // A zero elapsed time or a pid that is new since the previous sample keeps cpu at 0. For
        // example, 10.0 s then 11.5 s over 3 s gives 1.5 / 3 × 100 = 50. A negative delta, such as
        // a reused pid with a smaller count, also gives 0.
        if (elapsedSeconds > 0 && previous.contains(e->pid)) {
            const double delta = now.value(e->pid, e->cpuSeconds) - previous.value(e->pid);
            r.cpu = delta > 0 ? delta / elapsedSeconds * 100.0 : 0;
        }
        out.append(r);
    }
    return out;
}

QSet<qint64> protectedIds(const std::vector<platform::ProcessEntry>& list, qint64 self) {
    // Children of PID 1 are not added, or nearly every process would be protected. Example: with
    // self 500 and the list [700 (parent 600), 600 (parent 500)], the first pass adds 600, the
    // second adds 700 and the third adds nothing.
    QSet<qint64> ids{1, self};
    // Descendants: repeat until no process joins (the list is in no particular order).
    bool grew = true;
    while (grew) {
        grew = false;
        for (const platform::ProcessEntry& e : list)
            if (!ids.contains(e.pid) && e.parentPid != 0 && ids.contains(e.parentPid) &&
                e.parentPid != 1) {
                ids.insert(e.pid);
                grew = true;
            }
    }
    return ids;
}

// `rows` is taken by value, so the caller's list is not changed. The name order compares UTF-16
// code units and is case-sensitive. Any unknown key sorts by memory.
QList<Row> displayed(QList<Row> rows, const QString& filter, const QString& sortKey) {
    if (!filter.isEmpty())
        rows.removeIf([&](const Row& r) { return !r.name.contains(filter, Qt::CaseInsensitive); });
    if (sortKey == QLatin1String("cpu"))
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.cpu > b.cpu; });
    else if (sortKey == QLatin1String("name"))
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.name < b.name; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.memoryMb > b.memoryMb; });
    return rows;
}

} // namespace ks::processes
