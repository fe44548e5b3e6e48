#pragma once

// Ties the programs this process starts to its life: when the process ends, in whatever way
// (a clean exit, a crash, SIGKILL from a task manager), the programs end with it, together with
// whatever they started themselves. Windows does this with a kill-on-close job object; Linux
// with a parent-death signal, a process group per program and a small watchdog process.

#include <cstdint>

namespace ks::platform {

class ChildProcessGuard {
public:
    virtual ~ChildProcessGuard() = default;

    // True when programs started from now on are tied to this process with everything they
    // start themselves. When false they still start, and at least the program itself is tied.
    virtual bool active() const = 0;

    // Runs inside the new child between fork and exec (systems that start programs that way).
    // Async-signal-safe: system calls only, no allocation, no locks. Ends the child at once
    // when this process is already gone.
    virtual void prepareChild() noexcept = 0;

    // The program `pid` has exited. When nothing it started is left either, the guard forgets
    // it, so that its ids are never used on a later, unrelated process.
    virtual void programExited(std::int64_t pid) = 0;
};

// The guard of this process, created on first use. Make the first call from the thread that
// starts the programs, before starting any: the Linux parent-death signal follows that thread.
ChildProcessGuard& childProcessGuard();

} // namespace ks::platform
