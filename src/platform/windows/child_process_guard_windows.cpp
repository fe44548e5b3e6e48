#include "platform/windows/child_process_guard_windows.h"

namespace ks::platform::windows_impl {

ChildProcessGuardWindows::ChildProcessGuardWindows() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits)))
        return; // a job that would not kill on close guards nothing
    _job = std::move(job);
}

bool ChildProcessGuardWindows::adopt(HANDLE process) {
    return _job && process && AssignProcessToJobObject(_job.get(), process);
}

} // namespace ks::platform::windows_impl

namespace ks::platform {

ChildProcessGuard& childProcessGuard() {
    static windows_impl::ChildProcessGuardWindows guard;
    return guard;
}

} // namespace ks::platform
