/*
 * Tests that AutostartWindows adds and removes a Run value under a unique name for each run, and
 * refuses program paths it will not register. The registered command is the path inside double
 * quotes, checked with a path that holds spaces and non-ASCII characters.
 */
#include "platform/windows/autostart_windows.h"
#include "test_support.h"

#include <doctest.h>

using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("autostart: a Run value of our own comes and goes") {
    AutostartWindows autostart(uniqueName("KestrovaTest"));
    CHECK_FALSE(autostart.isEnabled());
    CHECK(autostart.setEnabled(false, "").ok); // removing what is not there succeeds

    const std::string program = R"(C:\Program Files\Kestrova 青梭\kestrova_desk.exe)";
    const auto on = autostart.setEnabled(true, program);
    REQUIRE_MESSAGE(on.ok, on.error);
    CHECK(autostart.isEnabled());
    CHECK(autostart.registeredCommand() == "\"" + program + "\"");

    REQUIRE(autostart.setEnabled(false, program).ok);
    CHECK_FALSE(autostart.isEnabled());
    CHECK(autostart.registeredCommand().empty());
}

TEST_CASE("autostart: programs that cannot be registered safely are refused") {
    AutostartWindows autostart(uniqueName("KestrovaTest"));
    // The refused paths are an empty one, a bare file name, a relative path and a path that holds
    // a double quote; each error must start with the same text.
    for (const std::string bad :
         {"", "kestrova_desk.exe", R"(relative\kestrova.exe)", R"(C:\a"b\kestrova.exe)"}) {
        CAPTURE(bad);
        const auto result = autostart.setEnabled(true, bad);
        CHECK_FALSE(result.ok);
        CHECK(result.error.find("not an absolute program path") == 0);
    }
    CHECK_FALSE(autostart.isEnabled());
    // A UNC path counts as absolute and is quoted just like a drive path.
    CHECK(AutostartWindows::commandFor(R"(\\server\share\k.exe)") == R"("\\server\share\k.exe")");
}
