/*
 * Drives the process list screen. Processes are read on a worker thread every kPeriodMs, and two
 * CPU samples with the time between them give each process's CPU share. Rows that may be ended are
 * marked. Ending goes through a confirm step, then a fresh reading checks that the pid is not
 * protected before the platform is asked to end it. The _left flag stops both the timer chain and
 * late worker results.
 */
#include "process_monitor_tool.h"

#include "app/core/log/ks_log.h"
#include "app/core/net/future_delivery.h"
#include "app/core/timer_source.h"
#include "platform/system_stats.h"
#include "sysnet_texts.h"
#include "tone.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace ks {

namespace {

struct Reading {
    std::vector<platform::ProcessEntry> list;
    qint64 self = 0;
};

QColor cpuColour(double cpu) {
    if (cpu > 50)
        return tone::danger();
    if (cpu > 20)
        return tone::warning();
    return tone::muted();
}

} // namespace

ProcessMonitorTool::ProcessMonitorTool(const ToolScreenContext& context, QObject* parent)
    : ProcessMonitorTool(
          context, std::shared_ptr<platform::SystemStats>(platform::createSystemStats()), parent) {}

ProcessMonitorTool::ProcessMonitorTool(const ToolScreenContext& context,
                                       std::shared_ptr<platform::SystemStats> stats,
                                       QObject* parent)
    : QObject(parent), _context(context), _stats(std::move(stats)) {
    // The first sample is the baseline of the first refresh's CPU shares.
    _previous = processes::cpuSample(_stats->processes());
    _previousAt.start();
    refresh();
    _schedule();
}

ProcessMonitorTool::~ProcessMonitorTool() {
    _left = true;
}

QVariantMap ProcessMonitorTool::texts() const {
    return sysnet::texts();
}

void ProcessMonitorTool::_schedule() {
    // Each tick schedules the next only after refreshing, so one single-shot timer is pending at a
    // time and the chain ends once _left is set.
    _context.timers.singleShot(kPeriodMs, this, [this] {
        if (_left)
            return;
        refresh();
        _schedule();
    });
}

void ProcessMonitorTool::_setLoading(bool on) {
    if (on == _loading)
        return;
    _loading = on;
    emit loadingChanged();
}

void ProcessMonitorTool::refresh() {
    if (_left)
        return;
    _setLoading(true);
    // _pending counts readings in flight, and loading clears only when the last one has answered,
    // so overlapping refreshes keep the flag on.
    ++_pending;
    std::shared_ptr<platform::SystemStats> stats = _stats;
    deliverResult(
        QtConcurrent::run([stats] {
            return Reading{stats->processes(), stats->selfPid()};
        }),
        this,
        [this](const Reading& reading) {
            --_pending;
            if (_left)
                return;
            // Shares cover the seconds since the previous sample, which this reading then
            // replaces.
            const double elapsed = double(_previousAt.elapsed()) / 1000.0;
            const processes::CpuSample now = processes::cpuSample(reading.list);
            _rows = processes::rows(reading.list, _previous, now, elapsed);
            const QSet<qint64> own = processes::protectedIds(reading.list, reading.self);
            // canEnd is false for the pids protectedIds returns for this same reading.
            for (processes::Row& r : _rows)
                r.canEnd = !own.contains(r.pid);
            _previous = now;
            _previousAt.start();
            if (_pending == 0)
                _setLoading(false);
            emit rowsChanged();
            emit refreshed();
        },
        [this](const QString& error) {
            --_pending;
            KSLog::w(QStringLiteral("process list: %1").arg(error));
            if (_pending == 0)
                _setLoading(false);
        });
}

QVariantList ProcessMonitorTool::rows() const {
    QVariantList out;
    for (const processes::Row& r : processes::displayed(_rows, _filter, _sortKey))
        out.append(QVariantMap{{"pid", r.pid},
                               {"name", r.name},
                               {"cpuText", QString::number(r.cpu, 'f', 1) + QStringLiteral("%")},
                               {"cpuColor", cpuColour(r.cpu)},
                               {"memText", QString::number(r.memoryMb, 'f', 0)},
                               {"canEnd", r.canEnd}});
    return out;
}

void ProcessMonitorTool::setSortKey(const QString& key) {
    if (key == _sortKey)
        return;
    _sortKey = key;
    emit rowsChanged();
}

void ProcessMonitorTool::setFilter(const QString& filter) {
    if (filter == _filter)
        return;
    _filter = filter;
    emit rowsChanged();
}

QString ProcessMonitorTool::confirmText() const {
    // A confirm pid of 0 means no question is open.
    if (_confirmPid == 0)
        return {};
    return QStringLiteral("确定要结束 \"%1\" (PID: %2) 吗？").arg(_confirmName).arg(_confirmPid);
}

void ProcessMonitorTool::askEnd(qint64 pid) {
    // Only a pid in the current rows with canEnd set opens the question; any other pid is ignored.
    for (const processes::Row& r : std::as_const(_rows))
        if (r.pid == pid && r.canEnd) {
            _confirmPid = pid;
            _confirmName = r.name;
            emit confirmChanged();
            return;
        }
}

void ProcessMonitorTool::cancelEnd() {
    if (_confirmPid == 0)
        return;
    _confirmPid = 0;
    _confirmName.clear();
    emit confirmChanged();
}

void ProcessMonitorTool::confirmEnd() {
    const qint64 pid = _confirmPid;
    if (pid == 0)
        return;
    // The question closes before the attempt, so the dialog goes away whatever the result.
    cancelEnd();
    // Asked again at the moment of ending: the list may be seconds old.
    const QSet<qint64> own = processes::protectedIds(_stats->processes(), _stats->selfPid());
    QString message;
    if (own.contains(pid)) {
        KSLog::w(QStringLiteral("end process %1: one of ours, not ended").arg(pid));
    } else {
        // Ended and Gone need no message; only Denied sets text, and Protected is just logged.
        switch (_stats->endProcess(pid)) {
        case platform::EndResult::Ended:
        case platform::EndResult::Gone:
            break;
        case platform::EndResult::Denied:
            message = sysnet::procDenied();
            KSLog::w(QStringLiteral("end process %1: permission denied").arg(pid));
            break;
        case platform::EndResult::Protected:
            KSLog::w(QStringLiteral("end process %1: protected").arg(pid));
            break;
        }
    }
    // The message is replaced on each attempt, so a success clears an earlier denial's text.
    if (message != _message) {
        _message = message;
        emit messageChanged();
    }
    refresh();
}

void ProcessMonitorTool::leave() {
    // Only sets the flag: a reading still in flight is dropped when it answers, and the timer
    // chain stops at its next tick.
    _left = true;
}

} // namespace ks
