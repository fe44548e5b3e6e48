#pragma once

// Ties the programs this process starts to its life: when the process ends, in whatever way
// (a clean exit, a crash, SIGKILL from a task manager), the programs end with it, together with
// whatever they started themselves. Windows does this with a kill-on-close job object; Linux
// with a parent-death signal, a process group per program and a small watchdog process.

#include <cstdint>
#include <functional>

namespace ks::platform {

class ChildProcessGuard {
public:
    // What a process starter applies to one program it is about to start. The starter installs
    // both parts without knowing what they do.
    struct Launch {
        // Runs inside the new child between fork and exec, where the system starts programs
        // that way; empty where it does not. Async-signal-safe. Ends the child at once when
        // this process is already gone.
        std::function<void()> inChild;
        // Added to the flags of the system call that creates the process, where there is one
        // call; 0 where there is none. A program started suspended this way runs only once
        // adopt() has tied it.
        std::uint32_t creationFlags = 0;
    };

    virtual ~ChildProcessGuard() = default;

    // True when programs started from now on are tied to this process with everything they
    // start themselves. When false they still start, and at least the program itself is tied
    // where the system allows it.
    virtual bool active() const = 0;

    // Before each start: what the starter must apply to that one program.
    virtual Launch prepareLaunch() = 0;

    // The program started with `launch` runs as `pid`. Call it at once after the start, while
    // the starter still holds the process (so that the id cannot name another one), and also
    // when the program is not wanted after all: a suspended program runs only from here on.
    // Ties the program where that is done after the start. False when it could not be tied;
    // it runs anyway.
    virtual bool adopt(const Launch& launch, std::int64_t pid) = 0;

    // The program `pid` has exited. When nothing it started is left either, the guard forgets
    // it, so that its ids are never used on a later, unrelated process.
    virtual void programExited(std::int64_t pid) = 0;
};

// The guard of this process, created on first use. Make the first call from the thread that
// starts the programs, before starting any: the Linux parent-death signal follows that thread.
ChildProcessGuard& childProcessGuard();

} // namespace ks::platform
