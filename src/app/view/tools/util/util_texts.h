#pragma once

#include <QString>
#include <QVariantMap>

// The texts of the JSON formatter, clipboard history and scheduled task screens:
// X(key, Chinese, English). The screens show the Chinese ones (the interface is Chinese);
// the English ones are kept beside them.
// clang-format off
#define KS_UTIL_TEXTS(X)                                                                     \
    X(jsonTitle, "JSON 格式化", "JSON formatter")                                            \
    X(jsonFormat, "格式化", "Format")                                                        \
    X(jsonCompress, "压缩", "Compress")                                                      \
    X(jsonCopy, "复制", "Copy")                                                              \
    X(jsonClear, "清空", "Clear")                                                            \
    X(jsonHint, "粘贴JSON...", "Paste JSON...")                                              \
    X(jsonEmpty, "请输入JSON", "Please enter JSON")                                          \
    X(jsonErrorPrefix, "JSON格式错误：", "JSON format error: ")                              \
    X(jsonWorking, "正在处理…", "Working…")                                                  \
    X(copied, "已复制", "Copied")                                                            \
    X(clipTitle, "剪贴板", "Clipboard")                                                      \
    X(clipSearchHint, "搜索剪贴板内容...", "Search clipboard...")                            \
    X(clipClear, "清空", "Clear")                                                            \
    X(clipRefresh, "刷新", "Refresh")                                                        \
    X(clipOff, "剪贴板历史记录已关闭（启动器设置“记录剪贴板历史”）",                         \
      "Clipboard history is off (launcher setting \"Record clipboard history\")")            \
    X(clipHeader, "剪贴板", "Clipboard")                                                     \
    X(clipReset, "剪贴板历史文件无法读取，已另存为 %1，历史已重新开始",                       \
      "The clipboard history file could not be read; it was kept as %1 and the history "     \
      "starts afresh")                                                                       \
    X(cronTitle, "定时任务", "Scheduled task")                                               \
    X(cronNew, "新任务 ", "New Task ")                                                       \
    X(cronFooter, "任务数据仅存储在本地", "Task data stored locally only")                   \
    X(cronNone, "暂无定时任务", "No scheduled tasks")                                        \
    X(cronActCommand, "命令", "Command")                                                     \
    X(cronActOpenApp, "打开应用", "Open app")                                                \
    X(cronActReminder, "提醒内容", "Reminder content")                                       \
    X(cronNext, "下次：", "Next: ")                                                          \
    X(cronLast, "上次执行: ", "Last run: ")                                                  \
    X(cronSetCommand, "点击设置命令", "Click to set command")                                \
    X(cronRunNow, "立即执行", "Execute now")                                                 \
    X(cronExecuted, "已执行：", "Executed: ")                                                \
    X(cronSoon, "即将", "Soon")                                                              \
    X(cronDaily, "每天 ", "Daily at ")                                                       \
    X(cronEdit, "编辑任务", "Edit task")                                                     \
    X(cronName, "任务名称", "Task name")                                                     \
    X(cronActionType, "动作类型", "Action type")                                             \
    X(cronExecCommand, "执行命令", "Execute command")                                        \
    X(cronInterval, "间隔", "Interval")                                                      \
    X(cronOnce, "一次", "Once")                                                              \
    X(cronEveryDay, "每天", "Daily")                                                         \
    X(cronEveryWeek, "每周", "Weekly")                                                       \
    X(cronEveryMonth, "每月", "Monthly")                                                     \
    X(cronMinutes, "间隔", "Interval")                                                       \
    X(cronEvery, "每", "Every")                                                              \
    X(cronMinuteUnit, "分钟", " minutes")                                                    \
    X(cronTime, "时间", "Time")                                                              \
    X(cronWeekday, "星期", "Weekday")                                                        \
    X(cronWeekdayNames, "一,二,三,四,五,六,日", "Mon,Tue,Wed,Thu,Fri,Sat,Sun")                 \
    X(cronMonthly, "每月", "Monthly")                                                        \
    X(cronDayUnit, "日", "")                                                                 \
    X(cronCommandLabel, "Shell 命令", "Shell command")                                       \
    X(cronCommandHint, "输入命令", "Enter command")                                          \
    X(cronReminderLabel, "提醒内容", "Reminder content")                                     \
    X(cronReminderHint, "输入提醒内容", "Enter reminder content")                            \
    X(cronAppLabel, "应用路径", "App Path")                                                  \
    X(cronAppHint, "输入可执行文件路径", "Enter executable path")                            \
    X(cronCancel, "取消", "Cancel")                                                          \
    X(cronSave, "保存", "Save")                                                              \
    X(cronBadTime, "时间格式应为 HH:mm（00:00 到 23:59）",                                   \
      "The time must read HH:mm (00:00 to 23:59)")                                           \
    X(cronReminderDefault, "定时提醒", "Scheduled reminder")                                 \
    X(cronGotIt, "知道了", "Got it")                                                         \
    X(cronMissed, "（错过）", " (missed)")                                                   \
    X(cronRunning, "运行中…", "Running…")                                                    \
    X(cronExit, "退出码 ", "Exit status ")                                                   \
    X(cronTimedOut, "超时已终止", "Stopped after the time limit")                            \
    X(cronStartFailed, "无法启动：", "Could not start: ")                                    \
    X(cronReset, "定时任务文件无法读取，已另存为 %1，任务列表已重新开始",                     \
      "The scheduled task file could not be read; it was kept as %1 and the list starts "    \
      "afresh")
// clang-format on

namespace ks::util {

// The screens' texts by key, in one language, for QML (`model.t.key`).
QVariantMap texts(bool zh = true);
// One text by key; the key itself when there is none.
QString text(const char* key, bool zh = true);

} // namespace ks::util
