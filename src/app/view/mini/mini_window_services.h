#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace ks::platform {
class Shell;
}

namespace ks {

class BackendClient;
class ChatVm;
class ClipboardHistory;
class TaskScheduler;
class EverythingSearch;
class Frecency;
class HotkeyRegistry;
class LauncherApps;
class LocalFileIndex;
class MiniWindowOps;
class SettingsNotifier;
class TimerSource;

// Everything a launcher screen uses from the running application. All of it is required: a
// launcher never goes looking for a service by itself.
struct MiniWindowDeps {
    TimerSource& timers;
    BackendClient& backend;
    LocalFileIndex& index;
    EverythingSearch& fallback;
    platform::Shell& shell;
    MiniWindowOps& window;
    // Announces what the settings page writes; the launcher follows it too.
    SettingsNotifier& notifier;
    // The host's global hotkeys the settings page records and reports.
    HotkeyRegistry& hotkeys;
    // Sends text and attachments as a chat message.
    std::function<void(const QString&, const QStringList&)> submit;
    // False in tests: no index build, catalogue load or capsule hooks at set-up.
    bool startServices = true;
    // The installed applications the launcher searches itself; none: only the backend's.
    LauncherApps* apps = nullptr;
    // What the user launched for what they typed; none: no learned ranking.
    Frecency* frecency = nullptr;
    // The chat view model whose intent matches open tools in the launcher; none in tests
    // that do not route requests.
    ChatVm* chat = nullptr;
    // The clipboard history the launcher searches and its screen shows; none: not searched.
    ClipboardHistory* clipboard = nullptr;
    // The scheduler whose tasks the task screen edits; none: the screen keeps its own.
    TaskScheduler* scheduler = nullptr;
};

// The one hand-over of a launcher's dependencies. The start-up code makes one for the process
// and puts it into the QML root context; every launcher screen that QML creates (one per trip
// into launcher mode) reads it from there. Tests make their own and pass it to the launcher.
class MiniWindowServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The start-up code provides the launcher services")
public:
    static constexpr char kContextName[] = "launcherServices";

    explicit MiniWindowServices(MiniWindowDeps deps, QObject* parent = nullptr);
    ~MiniWindowServices() override;

    // The main process's services: the desktop shell and the native window operations are
    // made here and owned by the result; chat messages go to `chat`.
    static MiniWindowServices* forMainProcess(TimerSource& timers, BackendClient& backend,
                                              LocalFileIndex& index, EverythingSearch& fallback,
                                              ChatVm& chat, SettingsNotifier& notifier,
                                              HotkeyRegistry& hotkeys, QObject* parent,
                                              ClipboardHistory* clipboard = nullptr,
                                              TaskScheduler* scheduler = nullptr);

    // The services in the QML context of `object`, or null.
    static MiniWindowServices* find(const QObject* object);

    const MiniWindowDeps& deps() const { return _deps; }

private:
    struct Owned;
    MiniWindowServices(std::unique_ptr<Owned> owned, MiniWindowDeps deps, QObject* parent);

    std::unique_ptr<Owned> _owned;
    MiniWindowDeps _deps;
};

} // namespace ks
