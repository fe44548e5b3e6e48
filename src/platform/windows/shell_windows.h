#pragma once

#include "platform/shell.h"
#include "platform/windows/thread_call_queue.h"

namespace ks::platform::windows_impl {

// The Windows shell: ShellExecuteExW for opening and starting, SHOpenFolderAndSelectItems for
// showing an item in Explorer. The shell call itself runs on the calling thread, which must
// have COM initialised (a Qt GUI thread has); it only hands the request to the shell, so it
// returns quickly. `done` is posted back so that it always runs later, never inside the call.
class ShellWindows final : public Shell {
public:
    void openPath(const std::string& path, Done done = {}) override;
    void revealPath(const std::string& path, Done done = {}) override;
    void launchApp(const std::string& path, Done done = {}) override;
    void openUrl(const std::string& url, Done done = {}) override;

private:
    void report(Done done, ShellResult result);

    ThreadCallQueue _calls;
};

} // namespace ks::platform::windows_impl
