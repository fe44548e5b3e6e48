/*
 * Bundles the dependencies a launcher screen needs. The services either take dependencies the
 * caller owns, or also own a shell, the window operations, the app list and the launch history.
 * forMainProcess builds that owned part, loads the history, and points the dependencies into it
 * and into the process-wide services it is given. It also wraps the chat model's send as the
 * assistant hand-off. find gives a QML-created launcher its services through the context property
 * named kContextName.
 */
#include "mini_window_services.h"

#include "app/core/match/frecency.h"
#include "app/core/paths.h"
#include "app/viewmodel/chat_vm.h"
#include "launcher_apps.h"
#include "mini_window_ops.h"
#include "platform/shell.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace ks {

// What the main process's services own themselves; declared before the dependencies that
// point into it.
struct MiniWindowServices::Owned {
    // A launcher's dependencies hold references into these members, so they must outlive every
    // launcher that uses these services.
    std::unique_ptr<platform::Shell> shell = platform::createShell();
    NativeMiniWindowOps window;
    LauncherApps apps;
    Frecency frecency{
        Paths::joinFile(Paths::settingsFolder(), QStringLiteral("launch_history.json"))};
};

MiniWindowServices::MiniWindowServices(MiniWindowDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)) {}

MiniWindowServices::MiniWindowServices(std::unique_ptr<Owned> owned, MiniWindowDeps deps,
                                       QObject* parent)
    : QObject(parent), _owned(std::move(owned)), _deps(std::move(deps)) {}

MiniWindowServices::~MiniWindowServices() = default;

MiniWindowServices* MiniWindowServices::forMainProcess(
    TimerSource& timers, BackendClient& backend, LocalFileIndex& index, EverythingSearch& fallback,
    ChatVm& chat, SettingsNotifier& notifier, HotkeyRegistry& hotkeys, QObject* parent,
    ClipboardHistory* clipboard, TaskScheduler* scheduler) {
    auto owned = std::make_unique<Owned>();
    // The history is read from the settings folder before any launcher can rank with it.
    owned->frecency.load();
    MiniWindowDeps deps{timers,
                        backend,
                        index,
                        fallback,
                        *owned->shell,
                        owned->window,
                        notifier,
                        hotkeys,
                        [&chat](const QString& text, const QStringList& attachments) {
                            // The chat model takes a QVariantList, so each attachment path is
                            // copied into one.
                            QVariantList list;
                            for (const QString& path : attachments)
                                list.append(path);
                            chat.send(text, list);
                        },
                        true,
                        &owned->apps,
                        &owned->frecency};
    // These optional pointers are set after the aggregate initialisation; clipboard and scheduler
    // may be null.
    deps.chat = &chat;
    deps.clipboard = clipboard;
    deps.scheduler = scheduler;
    // Ownership moves through unique_ptr, so the Owned object keeps its address and the references
    // taken above stay valid.
    return new MiniWindowServices(std::move(owned), std::move(deps), parent);
}

MiniWindowServices* MiniWindowServices::find(const QObject* object) {
    // Returns null for an object without a QML context, and when the property is missing or is not
    // a MiniWindowServices.
    const QQmlContext* context = qmlContext(object);
    if (!context)
        return nullptr;
    return qobject_cast<MiniWindowServices*>(
        context->contextProperty(QLatin1String(kContextName)).value<QObject*>());
}

} // namespace ks
