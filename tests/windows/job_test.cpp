/*
 * Tests ChildProcessGuardWindows, which ties started programs to a job so that they end with it.
 * prepareLaunch says how to start a program: while a job exists its flags ask for a suspended
 * start, and adopt() then puts the process into the job and resumes it. After closeJob() the flags
 * are zero and adopt() refuses. The helpers start this test program in child modes such as
 * "awake", which prints a line, and "job-parent".
 */
#include "platform/windows/child_process_guard_windows.h"
#include "test_support.h"

#include <doctest.h>

using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("job guard: an adopted program runs only once adopted and ends with the job") {
    ChildProcessGuardWindows guard;
    REQUIRE(guard.active());
    const auto launch = guard.prepareLaunch();
    CHECK_FALSE(launch.inChild); // no moment between fork and exec here
    CHECK(launch.creationFlags == CREATE_SUSPENDED);
    Child child = startSelf({"awake"}, launch.creationFlags, true);
    REQUIRE(child.process);
    // Adopted by its id alone, as a process starter that keeps the handles reports it.
    REQUIRE(guard.adopt(launch, child.pid));
    CHECK(readLine(child) == "awake"); // resumed by adopt()
    BOOL inJob = FALSE;
    REQUIRE(IsProcessInJob(child.process.get(), nullptr, &inJob));
    CHECK(inJob);

    guard.closeJob();
    // Closing the job ends the processes in it and leaves the guard inactive.
    CHECK(exitCodeWithin(child, kPatienceMs) != -1);
    CHECK_FALSE(guard.active());
}

TEST_CASE("job guard: without a job a launch starts the program at once, untied") {
    ChildProcessGuardWindows guard;
    guard.closeJob();
    const auto launch = guard.prepareLaunch();
    CHECK(launch.creationFlags == 0);
    Child child = startSelf({"awake"}, launch.creationFlags, true);
    REQUIRE(child.process);
    // Without a job adopt() refuses, yet the program runs anyway, because it was not started
    // suspended.
    CHECK_FALSE(guard.adopt(launch, child.pid));
    CHECK(readLine(child) == "awake");
    TerminateProcess(child.process.get(), 0);
    // The exit code is the 0 that TerminateProcess was given.
    CHECK(exitCodeWithin(child, kPatienceMs) == 0);
}

TEST_CASE("job guard: ids that name no program are refused") {
    ChildProcessGuardWindows guard;
    const auto launch = guard.prepareLaunch();
    // Zero, a negative id and 1 << 40, which does not fit in a 32-bit process id.
    for (const std::int64_t id : {std::int64_t(0), std::int64_t(-1), std::int64_t(1) << 40})
        CHECK_FALSE(guard.adopt(launch, id));
    // The refused ids leave the job in place.
    CHECK(guard.active());
}

TEST_CASE("job guard: killing the parent ends the program it started") {
    // The parent holds the only job handle; its death (as by a task manager) must take the
    // sleeper with it.
    Child parent = startSelf({"job-parent"}, 0, true);
    REQUIRE(parent.process);
    // The job-parent child prints its sleeper's process id on one line.
    const std::string line = readLine(parent);
    REQUIRE_MESSAGE(!line.empty(), "the parent reported no program; exit code ",
                    exitCodeWithin(parent, 0));
    const DWORD sleeperPid = static_cast<DWORD>(std::stoul(line));
    // SYNCHRONIZE is enough to wait on the process, and the handle is opened while the parent is
    // still alive.
    UniqueHandle sleeper(OpenProcess(SYNCHRONIZE, FALSE, sleeperPid));
    REQUIRE(sleeper);
    // A wait of 0 gives WAIT_TIMEOUT while the sleeper is still running.
    CHECK(WaitForSingleObject(sleeper.get(), 0) == WAIT_TIMEOUT);

    TerminateProcess(parent.process.get(), 9);
    // 9 is the exit code TerminateProcess gave the parent.
    CHECK(exitCodeWithin(parent, kPatienceMs) == 9);
    CHECK(WaitForSingleObject(sleeper.get(), kPatienceMs) == WAIT_OBJECT_0);
}

TEST_CASE("job guard: the seam's guard is one job for the whole process") {
    auto& guard = ks::platform::childProcessGuard();
    CHECK(&guard == &ks::platform::childProcessGuard());
    CHECK(guard.active());
    guard.programExited(12345); // nothing is kept per program
}
