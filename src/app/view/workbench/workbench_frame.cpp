/*
 * Builds every page view model as a child of the frame and routes their flash, open-page and
 * knowledge callbacks back into the frame's own methods. It drives the window only through the
 * optional functions in WorkbenchWindowOps, so any missing operation simply does nothing. On
 * start() it asks the backend for its settings once and mirrors the known preferences into
 * `_prefs`. It also opens tool pages on the loopback HTTP port read from the backend's port file,
 * including when the chat view model reports an intent match.
 */
#include "workbench_frame.h"

#include "app/core/backend/backend_client.h"
#include "app/viewmodel/chat_vm.h"
#include "automation_page.h"
#include "backend_list_page.h"
#include "browser_page.h"
#include "flash_tips.h"
#include "knowledge_dialog.h"
#include "settings_page.h"
#include "toolbox_page.h"
#include "workbench_labels.h"

#include <QFile>
#include <QUrl>
#include <utility>

namespace ks {

namespace {

// The backend-side preferences and their defaults, in the order they are applied.
const QList<std::pair<QString, QVariant>>& preferenceTable() {
    // The order matters because loading stops at the first value whose type differs from its
    // default. For example, if "hotkey_enabled" arrives as a string, "auto_start" and
    // "min_to_tray" are taken, and every later key keeps its default.
    static const QList<std::pair<QString, QVariant>> table{
        {"auto_start", false},
        {"min_to_tray", true},
        {"hotkey_enabled", true},
        {"local_mode", true},
        {"sound_enabled", true},
        {"notify_enabled", true},
        {"thinking_expanded", false},
        {"security_level", QStringLiteral("标准")},
        {"font_size", QStringLiteral("中")},
        {"lang", QStringLiteral("简体中文")},
        {"model_provider", QStringLiteral("DeepSeek")},
        {"theme", QStringLiteral("浅色")},
    };
    return table;
}

// Icon roles of the launcher's line icons: grid, bolt, tree, star, devices, settings.
const char* const kIcons[WorkbenchTexts::kPageCount] = {"apps",   "bolt", "pipeline",
                                                        "skills", "app",  "settings"};

} // namespace

WorkbenchFrame::WorkbenchFrame(WorkbenchDeps deps, bool zh, QObject* parent)
    : QObject(parent), _deps(std::move(deps)), _texts(zh),
      _flash(new FlashTips(_deps.timers, this)), _prefs(defaultPreferences()) {
    // One lambda serves the toolbox, the three list pages and the settings page, so every page's
    // notice goes through the same FlashTips.
    auto flash = [this](const QString& text) {
        flashTip(text);
    };
    ToolboxPage::Actions actions;
    actions.flash = flash;
    actions.openPage = [this](const QString& id, const QString& title, const QString& path,
                              const QString& prefix) {
        openToolPage(id, title, path, prefix);
    };
    actions.openKnowledge = [this] {
        openKnowledge();
    };
    // The toolbox gets no pointer to the frame. Its Actions call back into openToolPage and
    // openKnowledge here, which keeps the single tool page and single knowledge dialog owned by
    // the frame.
    _toolbox = new ToolboxPage(_deps.backend, _deps.timers, _texts, std::move(actions), this);
    _automation =
        new AutomationPage(_deps.backend, _deps.timers, _texts, _deps.recording, {}, this);
    _pipelines =
        new BackendListPage(BackendListPage::Kind::Pipelines, _deps.backend, _texts, flash, this);
    _skills =
        new BackendListPage(BackendListPage::Kind::Skills, _deps.backend, _texts, flash, this);
    _devices =
        new BackendListPage(BackendListPage::Kind::Devices, _deps.backend, _texts, flash, this);
    SettingsPage::Hooks settings;
    settings.flash = flash;
    // The hook returns the current `_prefs` at the moment it is called, so the settings page
    // always reads the latest mirror rather than a copy taken at construction.
    settings.preferences = [this] {
        return _prefs;
    };
    settings.setPreference = [this](const QString& key, const QVariant& value) {
        setPreference(key, value);
    };
    settings.openKnowledge = [this] {
        openKnowledge();
    };
    _settings = new SettingsPage(_deps, _texts, std::move(settings), this);
    // Any change to the mirror, whether from loading or from setPreference, makes the settings
    // page emit its own changed signal.
    connect(this, &WorkbenchFrame::preferencesChanged, _settings, &SettingsPage::changed);
}

WorkbenchFrame::~WorkbenchFrame() {
    // Drops the connection that start() made to the chat view model, which the frame does not own.
    if (_deps.chat)
        disconnect(_deps.chat, nullptr, this, nullptr);
}

void WorkbenchFrame::start() {
    // The guard makes repeated calls harmless: preferences are requested once and the intent
    // connection is made only once.
    if (_started)
        return;
    _started = true;
    _loadSettings();
    if (_deps.chat)
        connect(_deps.chat, &ChatVm::intentMatchChanged, this, &WorkbenchFrame::_onIntentMatch);
}

void WorkbenchFrame::selectPage(int index) {
    // An out-of-range index or the current page is ignored without emitting pageChanged.
    if (index < 0 || index >= WorkbenchTexts::kPageCount || index == _page)
        return;
    _page = index;
    emit pageChanged();
}

QString WorkbenchFrame::pageLabel() const {
    return WorkbenchTexts::pageLabel(_page);
}

QVariantList WorkbenchFrame::navEntries() const {
    QVariantList out;
    // Entries follow the Page enum order, with the icon taken from kIcons at the same index.
    for (int i = 0; i < WorkbenchTexts::kPageCount; ++i)
        out << QVariantMap{{QStringLiteral("index"), i},
                           {QStringLiteral("label"), WorkbenchTexts::pageLabel(i)},
                           {QStringLiteral("icon"), QString::fromLatin1(kIcons[i])}};
    return out;
}

bool WorkbenchFrame::pageAvailable(int index) const {
    // Every in-range index counts as available.
    return index >= 0 && index < WorkbenchTexts::kPageCount;
}

void WorkbenchFrame::toggleSidebar() {
    _sidebarCollapsed = !_sidebarCollapsed;
    emit sidebarChanged();
}

void WorkbenchFrame::toggleMaximize() {
    auto& w = _deps.window;
    // Restoring uses the geometry saved when maximising. Without one, only the flag flips.
    // maximisedChanged is emitted either way, which also refreshes the menu's maximise/restore
    // label.
    if (_maximised) {
        if (_savedGeometry && w.setGeometry)
            w.setGeometry(*_savedGeometry);
        _maximised = false;
    } else {
        if (w.geometry)
            _savedGeometry = w.geometry();
        if (w.workArea && w.setGeometry)
            w.setGeometry(w.workArea());
        _maximised = true;
    }
    emit maximisedChanged();
}

void WorkbenchFrame::setMaximisedBySystem(bool maximised) {
    // Only mirrors the system's state and never moves the window; an unchanged state emits
    // nothing.
    if (maximised == _maximised)
        return;
    _maximised = maximised;
    emit maximisedChanged();
}

QVariantList WorkbenchFrame::menuEntries() const {
    auto entry = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // The second entry's label depends on `_maximised`. The divider's empty value matches nothing
    // in runMenu, so choosing it does nothing.
    return {entry(text(QStringLiteral("menuMinimize")), QStringLiteral("min")),
            entry(text(_maximised ? QStringLiteral("menuRestore") : QStringLiteral("menuMaximize")),
                  QStringLiteral("max")),
            entry(text(QStringLiteral("menuCapsule")), QStringLiteral("capsule")),
            entry(QString(), QString()),
            entry(text(QStringLiteral("menuQuit")), QStringLiteral("quit"))};
}

void WorkbenchFrame::runMenu(const QString& value) {
    if (value == QLatin1String("min"))
        minimize();
    else if (value == QLatin1String("max"))
        toggleMaximize();
    else if (value == QLatin1String("capsule"))
        backToCapsule();
    else if (value == QLatin1String("quit") && _deps.window.quit)
        _deps.window.quit();
}

void WorkbenchFrame::minimize() {
    if (_deps.window.minimize)
        _deps.window.minimize();
}

void WorkbenchFrame::backToCapsule() {
    if (_deps.window.backToCapsule)
        _deps.window.backToCapsule();
}

QVariantMap WorkbenchFrame::defaultPreferences() {
    QVariantMap out;
    for (const auto& [key, value] : preferenceTable())
        out.insert(key, value);
    return out;
}

void WorkbenchFrame::setPreference(const QString& key, const QVariant& value) {
    // Only keys from the preference table are accepted, so an unknown key such as "foo" is
    // dropped. An equal value emits nothing.
    if (!_prefs.contains(key) || _prefs.value(key) == value)
        return;
    _prefs.insert(key, value);
    emit preferencesChanged();
}

void WorkbenchFrame::_loadSettings() {
    // Counts requests, not successful replies.
    ++_prefLoads;
    _deps.backend.callRpc(QStringLiteral("settings.get_all"), {}, {}, this,
                          [this](const std::optional<QVariantMap>& response) {
                              // A failed call or a reply without a "settings" map leaves the
                              // defaults in place.
                              if (!response)
                                  return;
                              const QVariant settings = response->value(QStringLiteral("settings"));
                              if (settings.typeId() != QMetaType::QVariantMap)
                                  return;
                              const QVariantMap values = settings.toMap();
                              // The settings page sees the whole reply, including keys outside the
                              // preference table, before the mirror is filled.
                              _settings->applyLoaded(values);
                              SettingsPage::handOverKey(_deps.backend, values, this);
                              for (const auto& [key, fallback] : preferenceTable()) {
                                  if (!values.contains(key))
                                      continue;
                                  const QVariant value = values.value(key);
                                  // A value of the wrong type ends the loading at its key.
                                  if (value.typeId() != fallback.typeId())
                                      break;
                                  _prefs.insert(key, value);
                              }
                              // Emitted after any reply that carried a settings map, even if no
                              // value changed.
                              emit preferencesChanged();
                          });
}

void WorkbenchFrame::flashTip(const QString& text) {
    _flash->show(text);
}

void WorkbenchFrame::_readHttpPort() {
    const QString path = _deps.backend._findHttpPortFile();
    // Without a port file the remembered port stays. A file that exists but cannot be opened
    // resets it to 0.
    if (path.isEmpty())
        return;
    QFile file(path);
    int port = 0;
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // At most 64 bytes are read and trimmed. For example, "8123\n" gives 8123, while "70000"
        // or "abc" gives 0, which openToolPage treats as "not started".
        port = QString::fromUtf8(file.read(64)).trimmed().toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            port = 0;
    }
    _httpPort = port;
}

void WorkbenchFrame::openBuiltinTool(const QString& atomHint, const QString& intent) {
    openToolPage(atomHint, intent, QString(), QStringLiteral("/builtin/"));
}

QString WorkbenchFrame::toolPageAddress(int port, const QString& id, const QString& path,
                                        const QString& prefix) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    // A generated tool's own page path when the backend gave one under the same prefix;
    // otherwise the prefix and the tool's id, which cannot leave the prefix.
    if (path.startsWith(prefix) && !path.contains(QLatin1String("..")))
        url.setPath(path);
    else
        url.setPath(prefix + QString::fromUtf8(QUrl::toPercentEncoding(id)), QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

void WorkbenchFrame::openToolPage(const QString& id, const QString& title, const QString& path,
                                  const QString& prefix) {
    // The port file is re-read on every opening, so a backend restarted on another port is
    // followed.
    _readHttpPort();
    if (_httpPort == 0) {
        flashTip(text(QStringLiteral("httpNotStarted")));
        return;
    }
    // Any earlier tool page is replaced; `_toolPage` is a QPointer, so it also becomes null if the
    // page is destroyed elsewhere.
    delete _toolPage;
    ToolScreenContext context{
        _deps.backend, _deps.timers, _deps.shell,   id,
        title,         QString(),    QVariantMap(), toolPageAddress(_httpPort, id, path, prefix),
        QVariantMap()};
    _toolPage = new BrowserPage(context, this);
    _toolPageTitle = title;
    emit toolPageChanged();
}

void WorkbenchFrame::closeToolPage() {
    if (!_toolPage)
        return;
    _toolPage->deleteLater();
    _toolPage = nullptr;
    _toolPageTitle.clear();
    emit toolPageChanged();
}

void WorkbenchFrame::openKnowledge() {
    // At most one knowledge dialog exists; a second call while it is open does nothing.
    if (_knowledge)
        return;
    _knowledge = new KnowledgeDialog(
        _deps.backend, _texts, [this](const QString& t) { flashTip(t); }, this);
    // The view learns of the dialog before load() starts its backend request.
    emit knowledgeChanged();
    _knowledge->load();
}

void WorkbenchFrame::closeKnowledge() {
    if (!_knowledge)
        return;
    // deleteLater lets a call that came from the dialog's own view return before the object goes
    // away.
    _knowledge->deleteLater();
    _knowledge = nullptr;
    emit knowledgeChanged();
}

void WorkbenchFrame::_onIntentMatch() {
    if (!_deps.chat)
        return;
    const std::optional<IntentMatch> match = _deps.chat->intentMatch();
    if (!match)
        return;
    // An empty acceptsIntents accepts every match. When it refuses, the match is left in the chat
    // view model rather than cleared.
    if (_deps.acceptsIntents && !_deps.acceptsIntents())
        return;
    _deps.chat->clearIntentMatch();
    // The match's intent becomes the page title, and its atom hint becomes the id under
    // "/builtin/".
    openBuiltinTool(match->atomHint, match->intent);
}

QString WorkbenchFrame::translateLabel(const QString& key, const QStringList& args) const {
    // Uses the frame's language, so labels follow the zh flag given at construction.
    return WorkbenchLabels::translateFor(_texts.zh(), key, args);
}

BrowserPage* WorkbenchFrame::toolPage() const {
    return _toolPage;
}

KnowledgeDialog* WorkbenchFrame::knowledge() const {
    return _knowledge;
}

// These QObject views back the QML properties. Knowledge and the tool page can be null when
// closed, which is why those two notify instead of being CONSTANT.
QObject* WorkbenchFrame::flashObject() const {
    return _flash;
}
QObject* WorkbenchFrame::toolboxObject() const {
    return _toolbox;
}
QObject* WorkbenchFrame::automationObject() const {
    return _automation;
}
QObject* WorkbenchFrame::pipelinesObject() const {
    return _pipelines;
}
QObject* WorkbenchFrame::skillsObject() const {
    return _skills;
}
QObject* WorkbenchFrame::devicesObject() const {
    return _devices;
}
QObject* WorkbenchFrame::settingsObject() const {
    return _settings;
}
QObject* WorkbenchFrame::knowledgeObject() const {
    return _knowledge;
}
QObject* WorkbenchFrame::toolPageObject() const {
    return _toolPage;
}

} // namespace ks
