/*
 * Builds and starts the background services. The constructor creates the clipboard history from
 * its default file, the platform shell and notifications, and a scheduler that borrows them. start
 * loads the history, starts a ClipboardWatcher on the application clipboard, starts the scheduler
 * and gathers the load notices of both.
 */
#include "app/core/desk_services.h"

#include "app/capsule/main/capsule_api.h"
#include "app/core/clipboard/clipboard_watcher.h"
#include "app/core/timer_source.h"
#include "platform/desktop_notifications.h"
#include "platform/shell.h"

#include <QGuiApplication>

namespace ks {

DeskServices::DeskServices(TimerSource& timers)
    : _timers(timers), _clipboard(ClipboardHistory::defaultFilePath()),
      _shell(platform::createShell()), _notifications(platform::createDesktopNotifications()) {
    // _scheduler is declared after _shell and _notifications, so it is destroyed before the
    // objects it borrows.
    TaskScheduler::Deps deps{timers, *_shell, _notifications.get()};
    _scheduler = std::make_unique<TaskScheduler>(std::move(deps));
}

DeskServices::~DeskServices() = default;

void DeskServices::start() {
    _clipboard.load();
    _watcher = std::make_unique<ClipboardWatcher>(_clipboard, QGuiApplication::clipboard(),
                                                  ClipboardWatcher::defaultOptions());
    _watcher->start();
    _scheduler->start();
    QStringList notices;
    if (!_clipboard.notice().isEmpty())
        notices << QStringLiteral("剪贴板历史无法读取，已另存为 %1").arg(_clipboard.notice());
    if (!_scheduler->notice().isEmpty())
        notices << QStringLiteral("定时任务无法读取，已另存为 %1").arg(_scheduler->notice());
    if (notices.isEmpty())
        return;
    // After the capsule has come up, so the notice is seen.
    _timers.singleShot(TaskScheduler::kFirstCheckMs, &_lifetime,
                       [notices] { CapsuleAPI::notify(notices.join(QLatin1Char('\n'))); });
}

} // namespace ks
