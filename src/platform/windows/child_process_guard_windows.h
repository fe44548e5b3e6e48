#pragma once

#include "platform/child_process_guard.h"
#include "platform/windows/unique_handle.h"

namespace ks::platform::windows_impl {

// A job object with the kill-on-close limit. Only this process holds its handle, so when the
// process ends in any way the system closes the handle and ends every program in the job;
// programs a member starts join the job by themselves.
//
// Windows starts programs without fork, so prepareChild() has nothing to do. Instead a
// program is started suspended (kCreationFlags), handed to adopt(), then resumed: that order
// keeps it from starting anything outside the job before it is a member.
class ChildProcessGuardWindows final : public ChildProcessGuard {
public:
    static constexpr unsigned long kCreationFlags = CREATE_SUSPENDED;

    ChildProcessGuardWindows();
    ChildProcessGuardWindows(const ChildProcessGuardWindows&) = delete;
    ChildProcessGuardWindows& operator=(const ChildProcessGuardWindows&) = delete;

    bool active() const override { return _job.valid(); }
    void prepareChild() noexcept override {}
    // Membership ends with the process itself; nothing is kept per program.
    void programExited(std::int64_t) override {}

    // Puts a started (still suspended) program into the job. False when there is no job or
    // the system refuses; the program then runs untied and the caller decides what to do.
    bool adopt(HANDLE process);
    // Ends every program in the job now (as the process's end would).
    void closeJob() { _job.reset(); }

private:
    UniqueHandle _job;
};

} // namespace ks::platform::windows_impl
