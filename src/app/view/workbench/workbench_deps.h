#pragma once

#include <QRect>
#include <functional>

namespace ks::platform {
class Shell;
}

namespace ks {

class BackendClient;
class ChatVm;
class TimerSource;
class WorkflowRecording;

// What the workbench window does to itself, made by its owner (a real window) or by a test.
struct WorkbenchWindowOps {
    std::function<QRect()> geometry = {};
    std::function<void(const QRect&)> setGeometry = {};
    // The desktop work area of the window's screen.
    std::function<QRect()> workArea = {};
    std::function<void()> minimize = {};
    // Hides the window and hands the desktop back to the capsule.
    std::function<void()> backToCapsule = {};
    // Ends the application.
    std::function<void()> quit = {};
};

// Everything the workbench's view models use from the running application.
struct WorkbenchDeps {
    BackendClient& backend;
    TimerSource& timers;
    platform::Shell& shell;
    // Whose intent matches open tool pages; none: the workbench opens none by itself.
    ChatVm* chat = nullptr;
    WorkbenchWindowOps window = {};
    // The desktop recording, which outlives the screen; none: the automation page keeps its own.
    WorkflowRecording* recording = nullptr;
    // Whether an intent match is the workbench's to open now (its window shows and the
    // launcher, where the request was typed, does not); none: always.
    std::function<bool()> acceptsIntents = {};
};

} // namespace ks
