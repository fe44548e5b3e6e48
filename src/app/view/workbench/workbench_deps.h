#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks::platform {
class Shell;
}

namespace ks {

class BackendClient;
class ChatVm;
class TimerSource;
class WorkflowRecording;
class WorkbenchLabels;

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

// The system dialogs of the settings page. Each runs with the window's always-on-top state
// switched off and gives what the user chose; an empty answer means cancelled.
struct WorkbenchDialogs {
    using Folder = std::function<void(const QString& folder)>;
    using Files = std::function<void(const QStringList& paths)>;
    std::function<void(const QString& title, Folder done)> pickFolder = {};
    std::function<void(const QString& title, const QString& filter, bool multiple, Files done)>
        pickFiles = {};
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
    WorkbenchDialogs dialogs = {};
    // The chat view model's label translator, installed after the screen's first frame; none:
    // the view model keeps its defaults.
    WorkbenchLabels* labels = nullptr;
    // Registers the program to start at log-in, or removes that; false when it could not.
    std::function<bool(bool enabled)> setAutostart = {};
};

} // namespace ks
