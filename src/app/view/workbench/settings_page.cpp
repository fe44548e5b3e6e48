/*
 * Builds the settings page from a fixed layout, filling each row from the preferences hook, the
 * chat view model or the cached base address and model name. Every change is written to the local
 * preference hook and, without waiting, to the backend through settings.set. Actions either run at
 * once or open a dialog described as a map in _dialog. The view then sends the pressed button back
 * to dialogButton(), which dispatches on the dialog's kind and the button's value. Most changes
 * emit changed() so the view rereads groups().
 */
#include "settings_page.h"

#include "app/core/backend/backend_client.h"
#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "app/viewmodel/chat_vm.h"
#include "settings_documents.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QUrl>

namespace ks {

namespace {

// kind is one of "choice", "field", "switch" or "action" and decides which value groups()
// attaches. title is a text key passed to _t, and icon is passed through as is.
struct Row {
    const char* kind;
    const char* id;
    const char* title;
    const char* icon;
};

struct Group {
    const char* title;
    QList<Row> rows;
};

// The page top to bottom. Switches and choices are named by their preference key.
const QList<Group>& layout() {
    // Built once on first use and shared by every page.
    static const QList<Group> groups{
        {"groupModel",
         {{"choice", "model_provider", "rowProvider", "sparkle"},
          {"field", "ai_base_url", "rowBaseUrl", "language"},
          {"field", "ai_model", "rowModel", "code"},
          {"action", "apiKey", "rowApiKey", "data_object"},
          {"action", "testConnection", "rowTest", "speed"}}},
        {"groupGeneral",
         {{"switch", "auto_start", "rowAutoStart", "bolt"},
          {"switch", "min_to_tray", "rowMinToTray", "download"},
          {"switch", "hotkey_enabled", "rowHotkeyEnabled", "switch_access_shortcut"},
          {"action", "hotkeys", "rowHotkeys", "menu"}}},
        {"groupAppearance",
         {{"choice", "theme", "rowTheme", "image"},
          {"choice", "font_size", "rowFontSize", "text_fields"},
          {"choice", "lang", "rowLang", "translate"}}},
        {"groupChat",
         {{"switch", "thinking_expanded", "rowThinking", "analytics"},
          {"switch", "sound_enabled", "rowSound", "audio"},
          {"switch", "notify_enabled", "rowNotify", "monitor_heart"},
          {"action", "clearHistory", "rowClearHistory", "close"}}},
        {"groupSecurity",
         {{"choice", "security_level", "rowSecurityLevel", "task_alt"},
          {"choice", "confirm_timeout", "rowConfirmTimeout", "schedule"}}},
        {"groupPrivacy",
         {{"switch", "local_mode", "rowLocalMode", "monitor_heart"},
          {"action", "storagePath", "rowStoragePath", "folder"},
          {"action", "export", "rowExport", "download"},
          {"action", "import", "rowImport", "file"},
          {"action", "clearAll", "rowClearAll", "close"}}},
        {"groupKnowledge",
         {{"action", "manageKnowledge", "rowManageKnowledge", "document"},
          {"action", "importFile", "rowImportFile", "file"},
          {"action", "clearKnowledge", "rowClearKnowledge", "close"}}},
        {"groupAbout",
         {{"action", "about", "rowVersion", "sparkle"},
          {"action", "updates", "rowUpdates", "download"},
          {"action", "agreement", "rowAgreement", "document"},
          {"action", "policy", "rowPolicy", "document"},
          {"action", "feedback", "rowFeedback", "edit_note"}}},
    };
    return groups;
}

// Only the security level's labels follow the language. choose() accepts a value only if it is in
// this list, so an unknown key, which gets an empty list, rejects every value.
QStringList choicesFor(const QString& key, bool zh) {
    if (key == QLatin1String("model_provider"))
        return {"DeepSeek", "OpenAI", QStringLiteral("智谱"), QStringLiteral("通义千问")};
    if (key == QLatin1String("theme"))
        return {QStringLiteral("浅色"), QStringLiteral("深色"), QStringLiteral("跟随系统")};
    if (key == QLatin1String("font_size"))
        return {QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大")};
    if (key == QLatin1String("lang"))
        return {QStringLiteral("简体中文"), QStringLiteral("English")};
    if (key == QLatin1String("security_level"))
        return zh ? QStringList{QStringLiteral("标准"), QStringLiteral("严格"),
                                QStringLiteral("宽松")}
                  : QStringList{"Standard", "Strict", "Loose"};
    return {};
}

// The providers' public addresses, as the reference backend knows them.
const QList<std::pair<QString, QString>>& providerAddresses() {
    // Each provider label is paired with its base address, and presets() lists them after the two
    // local ones.
    static const QList<std::pair<QString, QString>> list{
        {"DeepSeek", "https://api.deepseek.com/v1"},
        {"OpenAI", "https://api.openai.com/v1"},
        {QStringLiteral("智谱"), "https://open.bigmodel.cn/api/paas/v4"},
        {QStringLiteral("通义千问"), "https://dashscope.aliyuncs.com/compatible-mode/v1"},
    };
    return list;
}

// These are the seconds offered for confirm_timeout. choose() recovers the number from the label
// built from them.
const int kTimeouts[] = {30, 60, 120};

// value is what the view hands back to dialogButton(), and primary marks the emphasised button.
QVariantMap button(const QString& label, const QString& value, bool primary = false) {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("primary"), primary}};
}

} // namespace

// deps is held by reference and must outlive the page.
SettingsPage::SettingsPage(WorkbenchDeps& deps, WorkbenchTexts texts, Hooks hooks, QObject* parent)
    : QObject(parent), _deps(deps), _texts(texts), _hooks(std::move(hooks)) {}

// ---- rows ---------------------------------------------------------------------------------

QString SettingsPage::_confirmTimeoutText() const {
    // Without a chat view model the row shows the default timeout.
    const int seconds =
        _deps.chat ? _deps.chat->confirmTimeout() : ChatVm::kDefaultConfirmTimeoutSeconds;
    return _texts.text(QStringLiteral("seconds"), QString::number(seconds));
}

QVariantList SettingsPage::groups() const {
    // Preferences are read once per call, and the whole list is rebuilt each time.
    const QVariantMap prefs = _hooks.preferences ? _hooks.preferences() : QVariantMap();
    QVariantList out;
    for (const Group& group : layout()) {
        QVariantList rows;
        for (const Row& row : group.rows) {
            const QString id = QLatin1String(row.id);
            QVariantMap r{{QStringLiteral("kind"), QLatin1String(row.kind)},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("title"), _t(row.title)},
                          {QStringLiteral("icon"), QLatin1String(row.icon)}};
            // This is a choice row too, but it is checked first because its options come from
            // kTimeouts and its value from the chat view model, not from the preferences.
            if (id == QLatin1String("confirm_timeout")) {
                QStringList options;
                for (int s : kTimeouts)
                    options << _texts.text(QStringLiteral("seconds"), QString::number(s));
                r.insert(QStringLiteral("options"), options);
                r.insert(QStringLiteral("value"), _confirmTimeoutText());
            } else if (QLatin1String(row.kind) == QLatin1String("choice")) {
                r.insert(QStringLiteral("options"), choicesFor(id, _texts.zh()));
                // A key missing from the preferences gives an empty value, so no option is
                // selected. A missing switch reads as off.
                r.insert(QStringLiteral("value"), prefs.value(id).toString());
            } else if (QLatin1String(row.kind) == QLatin1String("switch")) {
                r.insert(QStringLiteral("value"), prefs.value(id).toBool());
            } else if (id == QLatin1String("ai_base_url")) {
                r.insert(QStringLiteral("value"), _baseUrl);
            } else if (id == QLatin1String("ai_model")) {
                r.insert(QStringLiteral("value"), _modelName);
            } else if (id == QLatin1String("apiKey")) {
                // The key itself is never put on the row, only the state text from keyState().
                r.insert(QStringLiteral("detail"), keyState());
            }
            rows << r;
        }
        out << QVariantMap{{QStringLiteral("title"), _t(group.title)},
                           {QStringLiteral("rows"), rows}};
    }
    return out;
}

QVariantList SettingsPage::presets() const {
    QVariantList out;
    // The label shows the address's authority, host and port, inside the localised preset text.
    for (const char* url : {"http://127.0.0.1:11434/v1", "http://127.0.0.1:8080/v1"}) {
        const QString address = QLatin1String(url);
        out << QVariantMap{{QStringLiteral("label"),
                            _texts.text(QStringLiteral("presetLocal"), QUrl(address).authority())},
                           {QStringLiteral("url"), address}};
    }
    for (const auto& [provider, url] : providerAddresses())
        out << QVariantMap{{QStringLiteral("label"), provider}, {QStringLiteral("url"), url}};
    return out;
}

// Keys shorter than 12 characters show no characters at all. A 20-character key ending in "a1b2"
// shows "****a1b2", and an 8-character key shows "****".
QString SettingsPage::maskKey(const QString& key) {
    if (key.isEmpty())
        return {};
    return key.size() < 12 ? QStringLiteral("****") : QStringLiteral("****") + key.right(4);
}

QString SettingsPage::keyState() const {
    // The stored secret is read on every call, so the row follows a save without a cached copy.
    const QString key = KSScrets::get(QStringLiteral("ai_api_key"));
    return key.isEmpty() ? _t("keyNotSet") : _texts.text(QStringLiteral("keySet"), maskKey(key));
}

void SettingsPage::applyLoaded(const QVariantMap& settings) {
    const QVariant url = settings.value(QStringLiteral("ai_base_url"));
    const QVariant model = settings.value(QStringLiteral("ai_model"));
    // Only string values replace the cached ones, so a missing or non-string field keeps the
    // current text. changed() is emitted either way.
    if (url.typeId() == QMetaType::QString)
        _baseUrl = url.toString();
    if (model.typeId() == QMetaType::QString)
        _modelName = model.toString();
    emit changed();
}

void SettingsPage::_flash(const QString& text) {
    if (_hooks.flash)
        _hooks.flash(text);
}

// Sent without waiting; a lost change shows again as the backend's value at the next opening.
void SettingsPage::_set(const QString& key, const QVariant& value) {
    // The backend's answer is ignored, so a failure leaves the local value and the backend's apart
    // until the page is reloaded.
    _deps.backend.callRpc(QStringLiteral("settings.set"),
                          {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}, {},
                          this, [](const std::optional<QVariantMap>&) {});
}

void SettingsPage::setSwitch(const QString& key, bool on) {
    // The local preference is set first, so the next groups() already shows the new state.
    if (_hooks.setPreference)
        _hooks.setPreference(key, on);
    _set(key, on);
    if (key == QLatin1String("auto_start") && _deps.setAutostart)
        _deps.setAutostart(on);
    // Turning local mode on with a remote address already saved only warns. The address is kept,
    // and later setBaseUrl() calls refuse remote ones.
    if (key == QLatin1String("local_mode") && on && !_baseUrl.isEmpty() && !isLoopbackUrl(_baseUrl))
        _flash(_texts.text(QStringLiteral("localModeRemote"), QUrl(_baseUrl).host()));
    emit changed();
}

void SettingsPage::choose(const QString& id, const QString& value) {
    // The timeout arrives as a label, so its digits are gathered and parsed. A label built from 60
    // yields 60, and all digits are joined, so "1m30s" would give 130. No digits, or zero, returns
    // without a notice.
    if (id == QLatin1String("confirm_timeout")) {
        QString digits;
        for (const QChar c : value)
            if (c.isDigit())
                digits += c;
        const int seconds = digits.toInt();
        if (seconds <= 0)
            return;
        if (_deps.chat)
            _deps.chat->setConfirmTimeout(seconds);
        _set(id, seconds);
    } else {
        // Other choices must match one of the current language's labels exactly, and that label is
        // what gets stored.
        if (!choicesFor(id, _texts.zh()).contains(value))
            return;
        if (_hooks.setPreference)
            _hooks.setPreference(id, value);
        _set(id, value);
    }
    emit changed();
}

bool SettingsPage::isLoopbackUrl(const QString& url) {
    // Hostnames are not resolved: only "localhost", its subdomains, and IPv4 or IPv6 loopback
    // literals count. Any other name is treated as remote.
    const QString host = QUrl(url).host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool SettingsPage::setBaseUrl(const QString& text) {
    const QString url = text.trimmed();
    // An empty text is allowed and clears the address. A non-empty one needs a strict parse, a
    // host, and an http or https scheme.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!url.isEmpty() &&
        (!parsed.isValid() || parsed.host().isEmpty() ||
         (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))) {
        _flash(_t("baseUrlInvalid"));
        // changed() is emitted even on refusal, so a bound field rereads the unchanged stored
        // address.
        emit changed();
        return false;
    }
    const bool localMode = _hooks.preferences
                               ? _hooks.preferences().value(QStringLiteral("local_mode")).toBool()
                               : true;
    if (!url.isEmpty() && localMode && !isLoopbackUrl(url)) {
        _flash(_texts.text(QStringLiteral("localModeRefused"), parsed.host()));
        emit changed();
        return false;
    }
    _baseUrl = url;
    _set(QStringLiteral("ai_base_url"), url);
    _flash(_t("baseUrlSaved"));
    emit changed();
    return true;
}

void SettingsPage::setModelName(const QString& name) {
    // The name is only trimmed. An empty name is saved like any other.
    _modelName = name.trimmed();
    _set(QStringLiteral("ai_model"), _modelName);
    _flash(_t("modelSaved"));
    emit changed();
}

// ---- actions ------------------------------------------------------------------------------

void SettingsPage::runAction(const QString& id) {
    // When there is no openKnowledge hook, "manageKnowledge" falls through to _openDialog(), which
    // has no case for it and opens nothing.
    if (id == QLatin1String("testConnection"))
        _testConnection();
    else if (id == QLatin1String("manageKnowledge") && _hooks.openKnowledge)
        _hooks.openKnowledge();
    else if (id == QLatin1String("importFile"))
        _importKnowledge();
    else if (id == QLatin1String("export"))
        _export();
    else if (id == QLatin1String("import"))
        _pickImport();
    else if (id == QLatin1String("updates"))
        _flash(_t("latest"));
    else
        _openDialog(id);
}

void SettingsPage::_openDialog(const QString& kind) {
    // Every dialog map carries its kind, which is what dialogButton() dispatches on later.
    QVariantMap d{{QStringLiteral("kind"), kind}};
    const QString cancel = _t("cancel");
    // The lambda fills d in place with a title, one line and a cancel/confirm pair of buttons.
    // dialogButton() sends "confirm" on to _confirmed().
    auto confirm = [&](const char* title, const char* text, const char* action) {
        d.insert(QStringLiteral("title"), _t(title));
        d.insert(QStringLiteral("lines"), QStringList{_t(text)});
        d.insert(QStringLiteral("buttons"),
                 QVariantList{button(cancel, "cancel"), button(_t(action), "confirm", true)});
    };
    if (kind == QLatin1String("apiKey")) {
        d.insert(QStringLiteral("title"), _t("keyDialogTitle"));
        // The line names the provider stored in the local settings, with a fixed default when none
        // is stored.
        d.insert(QStringLiteral("lines"),
                 QStringList{KSSettings::getString(QStringLiteral("ai_provider"),
                                                   QStringLiteral("OpenAI")) +
                             QStringLiteral(" API Key")});
        d.insert(QStringLiteral("input"), QVariantMap{{QStringLiteral("hint"), _t("keyHint")},
                                                      {QStringLiteral("masked"), true},
                                                      {QStringLiteral("lines"), 1}});
        d.insert(QStringLiteral("buttons"),
                 QVariantList{button(cancel, "cancel"), button(_t("save"), "save", true)});
    } else if (kind == QLatin1String("hotkeys")) {
        d.insert(QStringLiteral("title"), _t("rowHotkeys"));
        QVariantList keys;
        // The shortcut list is fixed display text. Nothing here reads or changes the bindings.
        for (const auto& [label, combo] :
             QList<std::pair<const char*, const char*>>{{"hotkeyWake", "Alt + Space"},
                                                        {"hotkeySend", "Enter"},
                                                        {"hotkeyNewLine", "Shift + Enter"},
                                                        {"hotkeyNewChat", "Ctrl + N"},
                                                        {"hotkeyClose", "Esc"}})
            keys << QVariantMap{{QStringLiteral("label"), _t(label)},
                                {QStringLiteral("keys"), QLatin1String(combo)}};
        d.insert(QStringLiteral("keys"), keys);
        // The single button sends "cancel", so pressing it only closes the dialog.
        d.insert(QStringLiteral("buttons"), QVariantList{button(_t("ok"), "cancel", true)});
    } else if (kind == QLatin1String("clearHistory")) {
        confirm("rowClearHistory", "clearHistoryText", "clear");
    } else if (kind == QLatin1String("clearAll")) {
        confirm("rowClearAll", "clearAllText", "clearAllButton");
    } else if (kind == QLatin1String("clearKnowledge")) {
        confirm("rowClearKnowledge", "clearKnowledgeText", "clear");
    } else if (kind == QLatin1String("storagePath")) {
        d.insert(QStringLiteral("title"), _t("rowStoragePath"));
        // The folder is stored in the map itself, and the copy button later copies this exact
        // text.
        d.insert(QStringLiteral("selectable"), QDir::toNativeSeparators(Paths::settingsFolder()));
        d.insert(QStringLiteral("buttons"),
                 QVariantList{button(_t("close"), "cancel"), button(_t("copyPath"), "copy", true)});
    } else if (kind == QLatin1String("about")) {
        d.insert(QStringLiteral("title"), _t("aboutTitle"));
        d.insert(QStringLiteral("lines"),
                 QStringList{_t("aboutVersion"), _t("aboutLine"), _t("aboutPrivacy")});
        d.insert(QStringLiteral("buttons"), QVariantList{button(_t("ok"), "cancel", true)});
    } else if (kind == QLatin1String("agreement") || kind == QLatin1String("policy")) {
        const bool agreement = kind == QLatin1String("agreement");
        // These titles and texts are fixed and do not follow the language setting.
        d.insert(QStringLiteral("title"),
                 agreement ? QStringLiteral("用户协议") : QStringLiteral("隐私政策"));
        d.insert(QStringLiteral("document"),
                 agreement ? SettingsDocuments::agreement() : SettingsDocuments::policy());
        d.insert(QStringLiteral("buttons"), QVariantList{button(_t("close"), "cancel", true)});
    } else if (kind == QLatin1String("feedback")) {
        d.insert(QStringLiteral("title"), _t("rowFeedback"));
        d.insert(QStringLiteral("input"), QVariantMap{{QStringLiteral("hint"), _t("feedbackHint")},
                                                      {QStringLiteral("masked"), false},
                                                      {QStringLiteral("lines"), 6}});
        d.insert(QStringLiteral("buttons"),
                 QVariantList{button(cancel, "cancel"), button(_t("submit"), "submit", true)});
    } else {
        // An unknown kind leaves any open dialog untouched.
        return;
    }
    // A new dialog replaces the current one without closing it first, so a pending import is not
    // reset here.
    _dialog = d;
    emit dialogChanged();
}

void SettingsPage::closeDialog() {
    // Closing with no dialog open emits nothing.
    if (_dialog.isEmpty())
        return;
    _dialog.clear();
    // Any import waiting for confirmation is dropped with the dialog.
    _pendingImport.reset();
    emit dialogChanged();
}

void SettingsPage::dialogButton(const QString& value, const QString& input) {
    const QString kind = _dialog.value(QStringLiteral("kind")).toString();
    // A button pressed after the dialog closed is ignored.
    if (kind.isEmpty())
        return;
    if (value == QLatin1String("cancel")) {
        closeDialog();
        return;
    }
    if (kind == QLatin1String("apiKey") && value == QLatin1String("save")) {
        // The dialog closes before the key is saved, so the save's notice and change signal come
        // after the dialog is gone.
        closeDialog();
        _saveKey(input.trimmed());
    } else if (kind == QLatin1String("storagePath") && value == QLatin1String("copy")) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(_dialog.value(QStringLiteral("selectable")).toString());
        closeDialog();
        _flash(_t("pathCopied"));
    } else if (kind == QLatin1String("feedback") && value == QLatin1String("submit")) {
        // Nothing leaves the machine: the text stays unsent.
        closeDialog();
        _flash(_t("feedbackThanks"));
    } else if (kind == QLatin1String("importPreview") && value == QLatin1String("confirm")) {
        _applyImport();
    } else if (value == QLatin1String("confirm")) {
        closeDialog();
        _confirmed(kind);
    }
}

// The key is sent only when the backend reports that it has none and a key is stored locally, and
// no answer is awaited.
void SettingsPage::handOverKey(BackendClient& backend, const QVariantMap& settings,
                               QObject* context) {
    if (settings.value(QStringLiteral("ai_api_key_set")).toBool())
        return;
    const QString key = KSScrets::get(QStringLiteral("ai_api_key"));
    if (key.isEmpty())
        return;
    backend.callRpc(
        QStringLiteral("settings.set"),
        {{QStringLiteral("key"), QStringLiteral("ai_api_key")}, {QStringLiteral("value"), key}}, {},
        context, [](const std::optional<QVariantMap>&) {});
}

// The key arrives trimmed from the dialog and is sent to the backend even when the local store did
// not keep it.
void SettingsPage::_saveKey(const QString& key) {
    KSScrets::set(key);
    // A key that could not be protected is not kept: say so rather than "saved".
    const bool stored = KSScrets::get(QStringLiteral("ai_api_key")) == key;
    // The backend holds it only in memory; the program hands it over again at each start.
    _set(QStringLiteral("ai_api_key"), key);
    _flash(stored ? _t("keySaved") : _t("keyNotStored"));
    emit changed();
}

void SettingsPage::_confirmed(const QString& kind) {
    // Clearing history only empties the local chat and sends nothing to the backend. Clearing all
    // also asks the backend to clear everything.
    if (kind == QLatin1String("clearHistory")) {
        if (_deps.chat)
            _deps.chat->clearMessages();
        _flash(_t("historyCleared"));
    } else if (kind == QLatin1String("clearAll")) {
        if (_deps.chat)
            _deps.chat->clearMessages();
        _clear(QStringLiteral("all"), _t("allCleared"));
    } else if (kind == QLatin1String("clearKnowledge")) {
        _clear(QStringLiteral("knowledge"), _t("knowledgeCleared"));
    }
}

void SettingsPage::_clear(const QString& target, const QString& done) {
    const bool all = target == QLatin1String("all");
    _deps.backend.rpc(
        QStringLiteral("memory.clear"), {{QStringLiteral("target"), target}}, this,
        [this, all, done](const QVariantMap&) {
            // Knowledge clearing flashes its done text only after the backend answers without an
            // error.
            if (!all)
                _flash(done);
        },
        [this, all](const QString& error) {
            // Clearing everything reports done whatever the backend said; its reason is logged.
            if (all)
                KSLog::w(QStringLiteral("memory.clear: ") + error);
            else
                _flash(_t("clearFailedPrefix") + error);
        });
    // Clearing everything flashes done as soon as the request is sent, before any answer arrives.
    if (all)
        _flash(done);
}

} // namespace ks
