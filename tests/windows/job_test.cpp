#include "platform/windows/child_process_guard_windows.h"
#include "test_support.h"

#include <doctest.h>

using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("job guard: closing the job ends the adopted program") {
    ChildProcessGuardWindows guard;
    REQUIRE(guard.active());
    Child sleeper = startSelf({"sleep"}, ChildProcessGuardWindows::kCreationFlags);
    REQUIRE(sleeper.process);
    REQUIRE(guard.adopt(sleeper.process.get()));
    ResumeThread(sleeper.thread.get());
    CHECK(exitCodeWithin(sleeper, 0) == -1); // running

    guard.closeJob();
    CHECK(exitCodeWithin(sleeper, kPatienceMs) != -1);
    CHECK_FALSE(guard.active());
    CHECK_FALSE(guard.adopt(GetCurrentProcess()));
}

TEST_CASE("job guard: killing the parent ends the program it started") {
    // The parent holds the only job handle; its death (as by a task manager) must take the
    // sleeper with it.
    Child parent = startSelf({"job-parent"}, 0, true);
    REQUIRE(parent.process);
    const std::string line = readLine(parent);
    REQUIRE_MESSAGE(!line.empty(), "the parent reported no program; exit code ",
                    exitCodeWithin(parent, 0));
    const DWORD sleeperPid = static_cast<DWORD>(std::stoul(line));
    UniqueHandle sleeper(OpenProcess(SYNCHRONIZE, FALSE, sleeperPid));
    REQUIRE(sleeper);
    CHECK(WaitForSingleObject(sleeper.get(), 0) == WAIT_TIMEOUT);

    TerminateProcess(parent.process.get(), 9);
    CHECK(exitCodeWithin(parent, kPatienceMs) == 9);
    CHECK(WaitForSingleObject(sleeper.get(), kPatienceMs) == WAIT_OBJECT_0);
}

TEST_CASE("job guard: the seam's guard is one job for the whole process") {
    auto& guard = ks::platform::childProcessGuard();
    CHECK(&guard == &ks::platform::childProcessGuard());
    CHECK(guard.active());
    guard.prepareChild(); // nothing to do on Windows, and must not end this process
    guard.programExited(12345);
}
