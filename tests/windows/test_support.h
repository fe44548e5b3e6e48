#pragma once

// Helpers of the Windows layer's tests: unique names, this program started again as a helper
// process, and a message pump that waits for a condition.

#include "platform/windows/unique_handle.h"

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace ks::wintest {

using platform::windows_impl::UniqueHandle;

// Long enough for a loaded machine; only reached when something is broken.
constexpr DWORD kPatienceMs = 20000;

// A name no other run and no running Kestrova uses: prefix, process id and a counter.
std::string uniqueName(const std::string& prefix);

struct Child {
    UniqueHandle process;
    UniqueHandle thread;
    DWORD pid = 0;
    UniqueHandle output; // the read end of the child's standard output, when captured
};

// Starts this test program again in helper mode ("--child" plus `args`).
Child startSelf(const std::vector<std::string>& args, DWORD creationFlags = 0,
                bool captureOutput = false);
// The process's exit code once it has ended within `timeoutMs`; -1 when it is still running.
long exitCodeWithin(const Child& child, DWORD timeoutMs);
// One line from the child's captured output (without the line end), "" on end of file.
std::string readLine(const Child& child);
bool processAlive(DWORD pid);

// Pumps this thread's messages until `done` holds or `timeoutMs` passed; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs);

// Runs helper mode when the arguments ask for it; the return value is the exit code, or -1
// when this is an ordinary test run.
int runChildMode(int argc, char** argv);

} // namespace ks::wintest
