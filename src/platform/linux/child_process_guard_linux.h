#pragma once

#include "platform/child_process_guard.h"

#include <sys/types.h>

namespace ks::platform {

// Linux: each program gets its own process group and the parent-death signal SIGKILL, which
// ends the program itself however the host dies. The signal is not inherited by what the
// program forks (a shell script wrapper starting the real interpreter, say), so a watchdog
// process forked at first use holds one end of a socket pair whose other end only the host
// holds; each child sends its group id there before exec. When the host ends, the watchdog
// reads end-of-file and kills every group it was told about, then exits.
class ChildProcessGuardLinux final : public ChildProcessGuard {
public:
    ChildProcessGuardLinux();
    // The host's end of the channel stays open until the process itself ends: closing it is
    // what tells the watchdog to end the programs.
    ~ChildProcessGuardLinux() override = default;
    ChildProcessGuardLinux(const ChildProcessGuardLinux&) = delete;
    ChildProcessGuardLinux& operator=(const ChildProcessGuardLinux&) = delete;

    bool active() const override { return _channel >= 0; }
    // The child's part runs between fork and exec; nothing is left to do after the start.
    Launch prepareLaunch() override;
    bool adopt(const Launch& launch, std::int64_t pid) override;
    void programExited(std::int64_t pid) override;

    // The watchdog's process id, 0 when there is none. For tests.
    pid_t watchdogPid() const { return _watchdog; }

private:
    // In the new child: system calls only, no allocation, no locks.
    void prepareChild() const noexcept;

    pid_t _hostPid = 0;
    pid_t _watchdog = 0;
    int _channel = -1; // the host's end; close-on-exec, so no program inherits it
};

} // namespace ks::platform
