#include "platform/windows/child_process_guard_windows.h"

#include <windows.h>
// Builds on the declarations of <windows.h>.
#include <tlhelp32.h>

namespace ks::platform::windows_impl {

namespace {

// A program created suspended has one thread, which is held until resumed. Only the process
// id is known here (the starter keeps the thread handle), so the thread is found by its owner.
void resumeThreadsOf(DWORD pid) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID != pid)
            continue;
        UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
        if (thread)
            ResumeThread(thread.get());
    }
}

} // namespace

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

ChildProcessGuard::Launch ChildProcessGuardWindows::prepareLaunch() {
    Launch launch;
    // Without a job there is nothing to join: the program may as well run at once.
    if (_job)
        launch.creationFlags = CREATE_SUSPENDED;
    return launch;
}

bool ChildProcessGuardWindows::adopt(const Launch& launch, std::int64_t pid) {
    if (pid <= 0 || pid > MAXDWORD)
        return false;
    const DWORD id = static_cast<DWORD>(pid);
    bool tied = false;
    if (_job) {
        UniqueHandle process(OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, id));
        tied = process && AssignProcessToJobObject(_job.get(), process.get());
    }
    if (launch.creationFlags & CREATE_SUSPENDED)
        resumeThreadsOf(id);
    return tied;
}

} // namespace ks::platform::windows_impl

namespace ks::platform {

ChildProcessGuard& childProcessGuard() {
    static windows_impl::ChildProcessGuardWindows guard;
    return guard;
}

} // namespace ks::platform
