/*
 * Tests the named single-instance claim. The first claimant owns a mutex named after the given
 * name, and any later claim, from another process or from the same one, returns AlreadyRunning and
 * makes the owner's raise handler run from its message loop. The other processes are this test
 * program started in claim mode, which exits with 0 when it won and 1 otherwise.
 */
#include "platform/windows/single_instance_windows.h"
#include "test_support.h"

#include <doctest.h>
#include <vector>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("single instance: the first claim wins, later ones raise it") {
    const std::string name = uniqueName("KestrovaTest");
    SingleInstanceWindows first;
    int raised = 0;
    first.setRaiseHandler([&] { ++raised; });
    REQUIRE(first.claim(name) == SingleInstance::Claim::First);
    INFO("mutex: ", first.mutexName());
    // Either the global or the session-local namespace is accepted, with "SingleInstanceMutex"
    // appended to the name.
    CHECK((first.mutexName() == "Global\\" + name + "SingleInstanceMutex" ||
           first.mutexName() == "Local\\" + name + "SingleInstanceMutex"));
    // The first six characters show "Global" or "Local\".
    MESSAGE("single-instance mutex namespace in use: ", first.mutexName().substr(0, 6));

    // Another process of the same program is told no...
    Child second = startSelf({"claim", name});
    REQUIRE(second.process);
    CHECK(exitCodeWithin(second, kPatienceMs) == 1);
    // ...and the first instance hears about it from its own message loop.
    CHECK(pumpUntil([&] { return raised == 1; }));

    SingleInstanceWindows sameProcess;
    CHECK(sameProcess.claim(name) == SingleInstance::Claim::AlreadyRunning);
    CHECK(pumpUntil([&] { return raised == 2; }));
}

TEST_CASE("single instance: the claim ends with its owner") {
    const std::string name = uniqueName("KestrovaTest");
    {
        SingleInstanceWindows first;
        REQUIRE(first.claim(name) == SingleInstance::Claim::First);
    }
    Child next = startSelf({"claim", name});
    CHECK(exitCodeWithin(next, kPatienceMs) == 0);
}

TEST_CASE("single instance: names that are no plain identifiers are refused") {
    for (const std::string& bad :
         std::vector<std::string>{"", "a\\b", "Global\\x", "has space", std::string(65, 'a')}) {
        CAPTURE(bad);
        SingleInstanceWindows instance;
        CHECK(instance.claim(bad) == SingleInstance::Claim::AlreadyRunning);
    }
    CHECK(SingleInstanceWindows::validName("Kestrova"));
    // Underscores and hyphens are accepted.
    CHECK(SingleInstanceWindows::validName("kestrova_desk-2"));
}
