#pragma once

#include "tool_screen_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace ks {

class TaskScheduler;

// The scheduled task screen: the task cards, the editor and the reminder dialog over the
// main process's scheduler (which fires tasks whether or not this screen is open). Without
// that service (a screen made alone) it runs a scheduler of its own while it lives.
class ScheduledTaskTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the scheduled task screen for its tab")
    // One card per task: {index, name, enabled, icon, actionLabel, intervalLabel, next, last,
    // isCommand, commandText, commandSet, running, outcome, output}
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(QString flash READ flash NOTIFY flashChanged)
    // {title, text} of the reminder being shown; empty when none.
    Q_PROPERTY(QVariantMap reminder READ reminder NOTIFY reminderChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY draftChanged)
    // The editor's copies: name, action, command, interval, minuteInterval, time, weekday,
    // monthDay, reminderText, appPath.
    Q_PROPERTY(QVariantMap draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    static constexpr int kFlashMs = 2000;

    ScheduledTaskTool(const ToolScreenContext& context, QObject* parent = nullptr);
    ~ScheduledTaskTool() override;

    QVariantList tasks() const;
    int count() const;
    QString addLabel() const;
    QString flash() const { return _flash; }
    QVariantMap reminder() const { return _reminder; }
    bool editing() const { return _editing >= 0; }
    QVariantMap draft() const { return _draft; }
    QString notice() const;
    QVariantMap texts() const;
    TaskScheduler& scheduler();

    Q_INVOKABLE void add();
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void setEnabled(int index, bool enabled);
    Q_INVOKABLE void executeNow(int index);
    Q_INVOKABLE void openEditor(int index);
    Q_INVOKABLE void setDraft(const QString& key, const QVariant& value);
    Q_INVOKABLE void saveEditor();
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void dismissReminder();
    Q_INVOKABLE void dismissNotice();

signals:
    void changed();
    void flashChanged();
    void reminderChanged();
    void draftChanged();

private:
    void _showFlash(const QString& text);

    ToolScreenContext _context;
    std::unique_ptr<TaskScheduler> _own;
    QPointer<TaskScheduler> _scheduler;
    QString _flash;
    int _flashId = 0;
    QVariantMap _reminder;
    int _editing = -1;
    QVariantMap _draft;
};

} // namespace ks
