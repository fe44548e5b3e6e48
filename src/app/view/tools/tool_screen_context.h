#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

namespace ks::platform {
class Shell;
}

namespace ks {

class BackendClient;
class ClipboardHistory;
class TaskScheduler;
class TimerSource;

// What a tool screen gets from the launcher that shows it: the process's services and the
// few launcher operations a tool may call. The screen lives only while its tab is shown, so
// everything here outlives it.
struct ToolScreenContext {
    BackendClient& backend;
    TimerSource& timers;
    platform::Shell& shell;
    QString key;         // the tab's key
    QString title;       // the tool's display name
    QString description; // the tool's description
    QVariantMap details; // the registered tool's whole `tool.list` item (the runner)
    QString address;     // the browser tab's address
    QVariantMap input;   // what the opener handed over, e.g. {"text": …} for the translator
    // Rebuilds the launcher's catalogue from the backend.
    std::function<void()> reloadCatalogue = {};
    // Opens a tool tab by key.
    std::function<void(const QString& key)> openTool = {};
    // Opens a tool tab by key and hands it `input` (the opened screen's context.input).
    std::function<void(const QString& key, const QVariantMap& input)> openToolWith = {};
    // Closes the tab that shows this screen.
    std::function<void()> closeTab = {};
    // The main process's clipboard history and task scheduler; none: the screen keeps its own.
    ClipboardHistory* clipboard = nullptr;
    TaskScheduler* scheduler = nullptr;
};

} // namespace ks
