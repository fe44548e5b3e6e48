#pragma once

#include "app/core/clipboard/clipboard_history.h"
#include "app/core/schedule/task_scheduler.h"

#include <memory>

namespace ks::platform {
class DesktopNotifications;
class Shell;
} // namespace ks::platform

namespace ks {

class ClipboardWatcher;
class TimerSource;

// What the main role keeps running in the background from start-up to exit, whatever the
// launcher shows: the clipboard history with the watcher that feeds it, and the task
// scheduler with the desktop's notifications and shell.
class DeskServices {
public:
    explicit DeskServices(TimerSource& timers);
    ~DeskServices();
    DeskServices(const DeskServices&) = delete;
    DeskServices& operator=(const DeskServices&) = delete;

    // Loads both files, starts watching the clipboard (the application's clipboard must
    // exist by now) and starts the scheduler's checks. A file that had to be set aside is
    // announced on the capsule once it is up.
    void start();

    ClipboardHistory& clipboard() { return _clipboard; }
    TaskScheduler& scheduler() { return *_scheduler; }

private:
    TimerSource& _timers;
    ClipboardHistory _clipboard;
    std::unique_ptr<ClipboardWatcher> _watcher;
    std::unique_ptr<platform::Shell> _shell;
    std::unique_ptr<platform::DesktopNotifications> _notifications;
    std::unique_ptr<TaskScheduler> _scheduler;
    QObject _lifetime; // guards the delayed notices
};

} // namespace ks
