#pragma once

#include "process_table.h"
#include "tool_screen_context.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace ks::platform {
class SystemStats;
}

namespace ks {

// The process monitor: the 80 processes using the most memory with their CPU share between two
// samples, refreshed every 3 seconds while the screen is shown; filter, three sort orders and
// "结束" after a confirmation. Kestrova's own processes and PID 1 are never offered.
class ProcessMonitorTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString sortKey READ sortKey WRITE setSortKey NOTIFY rowsChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY confirmChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    static constexpr int kPeriodMs = 3000;

    ProcessMonitorTool(const ToolScreenContext& context, QObject* parent = nullptr);
    // Tests read a fixture tree through their own `stats`.
    ProcessMonitorTool(const ToolScreenContext& context,
                       std::shared_ptr<platform::SystemStats> stats, QObject* parent = nullptr);
    ~ProcessMonitorTool() override;

    QVariantMap texts() const;
    QVariantList rows() const;
    bool loading() const { return _loading; }
    QString sortKey() const { return _sortKey; }
    void setSortKey(const QString& key);
    QString filter() const { return _filter; }
    void setFilter(const QString& filter);
    bool confirming() const { return _confirmPid != 0; }
    QString confirmText() const;
    QString message() const { return _message; }
    // The processes as listed, before filter and order.
    const QList<processes::Row>& listed() const { return _rows; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void askEnd(qint64 pid);
    Q_INVOKABLE void confirmEnd();
    Q_INVOKABLE void cancelEnd();
    // The screen goes: no more timers, late results are dropped.
    Q_INVOKABLE void leave();

signals:
    void rowsChanged();
    void loadingChanged();
    void confirmChanged();
    void messageChanged();
    // A refresh has put its result in place.
    void refreshed();

private:
    void _schedule();
    void _setLoading(bool on);

    ToolScreenContext _context;
    std::shared_ptr<platform::SystemStats> _stats;
    QList<processes::Row> _rows;
    processes::CpuSample _previous;
    QElapsedTimer _previousAt;
    bool _loading = false;
    bool _left = false;
    int _pending = 0;
    QString _sortKey = QStringLiteral("mem");
    QString _filter;
    qint64 _confirmPid = 0;
    QString _confirmName;
    QString _message;
};

} // namespace ks
