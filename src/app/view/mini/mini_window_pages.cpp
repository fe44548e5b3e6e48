// The launcher's function pages: its settings page, the skills, pipelines and automation
// lists, and the workflow editor; and what the launcher itself takes from the settings.
#include "app/capsule/main/capsule_api.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "launcher_session.h"
#include "mini_window.h"
#include "mini_window_services.h"

#include <QPointer>
#include <algorithm>

namespace ks {

void MiniWindow::_makePages() {
    QPointer<MiniWindow> self(this);
    // The pages need _deps, so they are built only once the services are attached; they are
    // parented to this launcher.
    _settingsPage = new LauncherSettings(*_deps, this);
    // The closure holds a QPointer, so a reply that arrives after the launcher is destroyed is
    // dropped; these calls run without a timeout.
    auto rpc = [self](const QString& method, const QVariantMap& params, const QString& title,
                      LauncherLists::Reply done) {
        if (self)
            self->safeRpc(method, params, title, std::nullopt, std::move(done));
    };
    auto notify = [](const QString& text) {
        CapsuleAPI::notify(text);
    };
    _lists = new LauncherLists(rpc, notify, this);
    // The editor reads the catalogue's records each time it asks, and gets an empty list once the
    // launcher is gone.
    _workflow = new LauncherWorkflow(
        [self] { return self ? self->_catalogue.records() : QList<mini::ToolRecord>{}; },
        [self](const QString& method, const QVariantMap& params, const QString& title,
               LauncherWorkflow::Reply done, LauncherWorkflow::Fail failed) {
            if (self)
                self->safeRpc(method, params, title, std::nullopt, std::move(done),
                              std::move(failed));
        },
        notify, this);
    connect(&_deps->notifier, &SettingsNotifier::changed, this, &MiniWindow::_onSettingChanged);
    // The page properties were null until now, so QML bindings need these signals to pick up the
    // new objects.
    emit settingsPageChanged();
    emit listsChanged();
    emit workflowChanged();
}

QString MiniWindow::settingsSection() const {
    // Before the pages exist, the section reads as "general".
    return _settingsPage ? _settingsPage->section() : QStringLiteral("general");
}

double MiniWindow::windowOpacity() const {
    // The setting is in percent and clamped to 30..100, so 20 gives 0.3 and 85 gives 0.85.
    return std::clamp(KSSettings::miniWindowOpacity(), 30, 100) / 100.0;
}

bool MiniWindow::animations() const {
    return KSSettings::animation();
}

void MiniWindow::_onSettingChanged(const QString& key) {
    if (key == QLatin1String("mini_window_opacity")) {
        emit windowOpacityChanged();
        return;
    }
    if (key == QLatin1String("animation")) {
        emit animationsChanged();
        return;
    }
    // What the result list shows follows the search switches with the text in the field.
    static const QStringList search{"local_search_enabled", "search_app_results",
                                    "search_file_results",  "search_tool_results",
                                    "fuzzy_search",         "pinyin_search"};
    // Setting the same text again makes the session search again under the new switches; an empty
    // field is skipped because it shows no results.
    if (search.contains(key) && _session && !text().isEmpty())
        _session->setText(text());
}

} // namespace ks
