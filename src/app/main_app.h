#pragma once

#include "app/capsule/main/capsule_data_provider.h"
#include "app/capsule/main/capsule_shell.h"
#include "app/capsule/main/smtc_service.h"
#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/desk_services.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/native_window.h"
#include "app/core/net/download_service.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "app/view/mini/mini_window_services.h"
#include "app/view/workbench/workbench_labels.h"
#include "app/view/workbench/workbench_window.h"
#include "app/viewmodel/chat_vm.h"
#include "channel/app_context.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>

class QQmlEngine;
class QQuickItem;

namespace ks {

class S;

// The main process's owner. It builds every service of the main role in start-up order as
// its members (the settings and secrets stores, the window facade's messenger, the text catalogue,
// the backend link and the chat view model, the file search, the media service, the capsule shell's
// services and the weather provider), hands each what it needs, puts the root screen into the
// window and runs the rest of start-up once the first weather refresh has been tried: the window,
// the blur setting, the tray icon and the log-in start. Going away, it removes the root screen
// before the services it reads, and the members go in reverse order. The window and its QML engine
// are the host's and outlive this.
class MainApp {
public:
    explicit MainApp(const AppContext& context);
    ~MainApp();
    MainApp(const MainApp&) = delete;
    MainApp& operator=(const MainApp&) = delete;

    // Error capture, window flags, the root screen and the media service, then the weather
    // provider; the window comes forward after its first refresh.
    void start();

    // True once the window has been shown (start-up is complete).
    bool isShown() const { return _shown; }
    // The root screen; null before start(), or when it could not be made (reported).
    QQuickItem* root() const { return _root; }
    // The capsule shell in the root screen; null while there is none.
    CapsuleShellState* shell() const;
    const S& texts() const { return *_texts; }
    BackendClient& backend() { return _backend; }
    ChatVm& chat() { return _chat; }
    SmtcService& media() { return _smtc; }
    CapsuleDataProvider& weather() { return _weather; }
    LocalFileIndex& fileIndex() { return _index; }
    // The workbench window (the second surface beside the launcher).
    WorkbenchWindow& workbench() { return *_workbench; }
    // The tray icon; null when none could be made (no tray on this desktop).
    QSystemTrayIcon* tray() const { return _tray; }

private:
    void _prepareWindow();
    void _publish();
    void _showRoot();
    void _afterFirstWeather();
    void _makeWorkbench();
    void _routeToWorkbench();

    AppContext _context;
    QPointer<QQmlEngine> _engine;
    SettingsStore _settings;
    KSSettings::Use _useSettings;
    SecretStore _secrets;
    KSScrets::Use _useSecrets;
    NativeWindow::Binding _window;
    // What the settings page changes reaches the launcher and the start-up effects through
    // these two; both outlive everything that holds them.
    SettingsNotifier _settingsNotifier;
    HotkeyRegistry _hotkeys;
    std::unique_ptr<S> _texts;
    StreamSubscriber _subscriber;
    RpcConnection _connection;
    BackendClient _backend;
    // The chat view model's texts in the workbench's language, once the workbench installs it.
    WorkbenchLabels _labels;
    ChatVm _chat;
    LocalFileIndex _index;
    EverythingSearch _search;
    SmtcService _smtc;
    CapsuleShellServices _shellServices;
    CapsuleDataProvider _weather;
    // The clipboard history and the task scheduler, running from start-up to exit.
    DeskServices _desk;
    // Downloads outlive the download screen and report on the capsule when they end.
    DownloadService _downloads;
    DownloadService::Use _useDownloads{_downloads};
    std::unique_ptr<MiniWindowServices> _launcher;
    std::unique_ptr<WorkbenchWindow> _workbench;
    // The guard of start-up's later steps: gone with this, before the services above.
    QObject _lifetime;
    QPointer<QSystemTrayIcon> _tray;
    QPointer<QQuickItem> _root;
    bool _shown = false;
};

} // namespace ks
