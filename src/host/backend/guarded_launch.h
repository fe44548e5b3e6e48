#pragma once

#include "platform/child_process_guard.h"

namespace ks {

// Installs the child guard's launch on whichever hook the process starter has: a child-process
// modifier where programs start by fork and exec, extra creation flags where one system call
// creates them. QProcess offers exactly one of the two, so each is looked for rather than
// assumed. Every program the host starts goes through here (backend programs, the capsule).
// After the start, hand the process to ChildProcessGuard::adopt().
template <typename Process>
void applyLaunch(Process& process, const platform::ChildProcessGuard::Launch& launch) {
    if constexpr (requires { process.setChildProcessModifier(launch.inChild); }) {
        if (launch.inChild)
            process.setChildProcessModifier(launch.inChild);
    }
    if constexpr (requires { typename Process::CreateProcessArguments; }) {
        if (launch.creationFlags != 0) {
            const auto flags = launch.creationFlags;
            process.setCreateProcessArgumentsModifier(
                [flags](typename Process::CreateProcessArguments* arguments) {
                    arguments->flags |= flags;
                });
        }
    }
}

} // namespace ks
