/*
 * Tests the media-session fallback used without WinRT, and that every factory of the platform seam
 * returns a Windows implementation. MediaSessionsNone starts a thread that logs one line and ends
 * by itself without reporting any session. The listener's callbacks run on that thread, so a mutex
 * guards the vectors they fill.
 */
#include "platform/autostart.h"
#include "platform/child_process_guard.h"
#include "platform/file_search_program.h"
#include "platform/hotkeys.h"
#include "platform/media_sessions.h"
#include "platform/platform.h"
#include "platform/python_layout.h"
#include "platform/secret_protector.h"
#include "platform/shell.h"
#include "platform/windows/media_sessions_none.h"
#include "test_support.h"

#include <doctest.h>
#include <mutex>
#include <vector>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

TEST_CASE("media sessions without WinRT: the thread says why and ends; no session is reported") {
    MediaSessionsNone media;
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<DWORD> threads;
    int reports = 0;
    MediaListener listener;
    listener.log = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        threads.push_back(GetCurrentThreadId());
    };
    listener.trackChanged = [&](const MediaTrack&) {
        ++reports;
    };
    listener.playbackChanged = [&](const MediaPlayback&) {
        ++reports;
    };

    REQUIRE(media.start(listener));
    // The thread ends by itself, after which isRunning() reports false.
    REQUIRE(pumpUntil([&] { return !media.isRunning(); }));
    // Ended by itself: a later start tries again.
    REQUIRE(media.start(listener));
    // The second start logs its line again, so two lines are expected in all.
    media.stop();
    CHECK_FALSE(media.isRunning());
    // Called with nothing running; the test only requires the call to return.
    media.sendCommand(MediaCommand::PlayPause);

    std::lock_guard lock(mutex);
    REQUIRE(lines.size() == 2);
    CHECK(lines[0] == MediaSessionsNone::kLogLine);
    CHECK(lines[0].rfind("[SMTC] ", 0) == 0);
    // The log line came from a thread other than the test thread.
    CHECK(threads[0] != GetCurrentThreadId());
    CHECK(reports == 0);
}

TEST_CASE("every interface of the seam has a Windows implementation") {
    CHECK(createScreens());
    CHECK(createNativeWindowOps());
    CHECK(createForegroundInfo());
    CHECK(createSingleInstance());
    CHECK(createMediaSessions());
    CHECK(createSecretProtector());
    CHECK(createShell());
    CHECK(createAutostart());
    KeyInput keys = createKeyInput();
    CHECK(keys.hotkeys);
    CHECK(keys.observer);
    CHECK(childProcessGuard().active());
    CHECK(createFileSearchProgramHost());
    // The Python layout's bare program name is "python".
    CHECK(std::string(pythonLayout().bareName) == "python");
}
