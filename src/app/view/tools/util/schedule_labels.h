#pragma once

#include "app/core/schedule/scheduled_task.h"
#include "app/core/schedule/task_scheduler.h"

#include <QString>

namespace ks::schedule {

// What the task cards say about a task, in the screen's language.
QString weekdayName(int weekday, bool zh = true);
// "每天 09:00", "每周一 09:00", "每月31日 09:00", "每5分钟"; the time for "once".
QString intervalLabel(const ScheduledTask& task, bool zh = true);
// The card's "下次：" text.
QString nextText(const ScheduledTask& task, bool zh = true);
// "上次执行: 09:00 2026-12-17", with "（错过）" when that firing made up for a missed
// time; empty when the task never fired.
QString lastRunText(const ScheduledTask& task, bool missed, bool zh = true);
// "命令", "打开应用" or "提醒内容".
QString actionLabel(const QString& action, bool zh = true);
// The last command run: "运行中…", "退出码 0", "超时已终止", "无法启动：…"; empty when
// none ran.
QString outcomeText(const TaskScheduler::RunState& state, bool zh = true);

} // namespace ks::schedule
