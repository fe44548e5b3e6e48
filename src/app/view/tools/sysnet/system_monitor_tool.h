#pragma once

#include "performance_sample.h"
#include "tool_screen_context.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace ks {

// The performance monitor: CPU, memory and disk every 2 seconds while the screen is shown,
// with the last 30 CPU and memory figures as line charts.
class SystemMonitorTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY sampled)
    Q_PROPERTY(QString cpuText READ cpuText NOTIFY sampled)
    Q_PROPERTY(QString memText READ memText NOTIFY sampled)
    Q_PROPERTY(QString diskText READ diskText NOTIFY sampled)
    Q_PROPERTY(QColor cpuColor READ cpuColor NOTIFY sampled)
    Q_PROPERTY(QColor memColor READ memColor NOTIFY sampled)
    Q_PROPERTY(QColor diskColor READ diskColor NOTIFY sampled)
    Q_PROPERTY(double cpuBar READ cpuBar NOTIFY sampled)
    Q_PROPERTY(double memBar READ memBar NOTIFY sampled)
    Q_PROPERTY(double diskBar READ diskBar NOTIFY sampled)
    Q_PROPERTY(QVariantList cpuHistory READ cpuHistory NOTIFY sampled)
    Q_PROPERTY(QVariantList memHistory READ memHistory NOTIFY sampled)
public:
    static constexpr int kPeriodMs = 2000;

    SystemMonitorTool(const ToolScreenContext& context, QObject* parent = nullptr);
    SystemMonitorTool(const ToolScreenContext& context,
                      std::shared_ptr<platform::SystemStats> stats, QObject* parent = nullptr);
    ~SystemMonitorTool() override;

    QVariantMap texts() const;
    // A first reading arrived, or reading failed: either way the wait is over.
    bool ready() const { return _sample.has_value() || _unreadable; }
    const std::optional<perf::Sample>& sample() const { return _sample; }
    QString cpuText() const;
    QString memText() const;
    QString diskText() const;
    QColor cpuColor() const;
    QColor memColor() const;
    QColor diskColor() const;
    double cpuBar() const;
    double memBar() const;
    double diskBar() const;
    QVariantList cpuHistory() const;
    QVariantList memHistory() const;

    // The chart's points for a history of `count` values: [{x, y}, …].
    Q_INVOKABLE QVariantList chart(const QVariantList& values, double width, double height) const;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void leave();

signals:
    void sampled();

private:
    void _schedule();

    ToolScreenContext _context;
    std::shared_ptr<platform::SystemStats> _stats;
    std::optional<platform::CpuTimes> _cpuBefore;
    std::optional<perf::Sample> _sample;
    bool _unreadable = false; // the system gave nothing to read
    QList<double> _cpuHistory;
    QList<double> _memHistory;
    bool _left = false;
};

} // namespace ks
