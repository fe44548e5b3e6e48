#pragma once

#include "platform/child_process_guard.h"
#include "platform/windows/unique_handle.h"

namespace ks::platform::windows_impl {

// A job object with the kill-on-close limit. Only this process holds its handle, so when the
// process ends in any way the system closes the handle and ends every program in the job;
// programs a member starts join the job by themselves.
//
// Windows has no moment between fork and exec. Instead the launch starts the program
// suspended; adopt() puts it into the job and only then lets its thread run, so that it cannot
// start anything outside the job first.
class ChildProcessGuardWindows final : public ChildProcessGuard {
public:
    ChildProcessGuardWindows();
    ChildProcessGuardWindows(const ChildProcessGuardWindows&) = delete;
    ChildProcessGuardWindows& operator=(const ChildProcessGuardWindows&) = delete;

    bool active() const override { return _job.valid(); }
    Launch prepareLaunch() override;
    // Puts the program into the job and resumes it when it was started suspended. False when
    // there is no job or the system refuses; the program then runs untied.
    bool adopt(const Launch& launch, std::int64_t pid) override;
    // Membership ends with the process itself; nothing is kept per program.
    void programExited(std::int64_t) override {}

    // Ends every program in the job now (as the process's end would).
    void closeJob() { _job.reset(); }

private:
    UniqueHandle _job;
};

} // namespace ks::platform::windows_impl
