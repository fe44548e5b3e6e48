// The settings page's work with the backend and with files: the connection test, importing
// documents into the knowledge base, and the export and import of the conversation and the
// preferences.
#include "app/core/backend/backend_client.h"
#include "app/viewmodel/chat_vm.h"
#include "settings_page.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace ks {

// The connection test runs in two steps: bridge.ready shows that the backend answers, then
// _listModels checks the model service. The "testing" notice is flashed before either answer
// arrives, so the user sees at once that the test began.
void SettingsPage::_testConnection() {
    _flash(_t("testing"));
    _deps.backend.rpc(
        QStringLiteral("bridge.ready"), {}, this,
        [this](const QVariantMap& response) {
            // An answer without a status member is treated as no backend behind the bridge, and
            // the model listing is not attempted.
            if (!response.contains(QStringLiteral("status"))) {
                _flash(_t("testNoBackend"));
                return;
            }
            _listModels();
        },
        [this](const QString& error) { _flash(_t("testFailedPrefix") + error); });
}

// The backend asks the model service for its models: that proves the address, the key and
// the local-mode rule together, where bridge.ready only proves the backend.
void SettingsPage::_listModels() {
    _deps.backend.rpc(
        QStringLiteral("ai.list_models"), {}, this,
        [this](const QVariantMap& response) {
            // Empty names are dropped, so a list that has only empty entries counts as no models.
            QStringList names;
            for (const QVariant& m : response.value(QStringLiteral("models")).toList())
                if (!m.toString().isEmpty())
                    names << m.toString();
            QString where = QUrl(response.value(QStringLiteral("base_url")).toString()).authority();
            if (where.isEmpty())
                where = QUrl(_baseUrl).authority();
            if (names.isEmpty()) {
                _flash(_texts.text(QStringLiteral("testNoModels")).arg(where));
                return;
            }
            // At most three names are shown, joined with the Chinese enumeration comma, and an
            // ellipsis is added when there are more. Five models a to e give "a、b、c…" with the
            // count 5.
            const QStringList shown = names.mid(0, 3);
            QString list = shown.join(QStringLiteral("、"));
            if (names.size() > shown.size())
                list += QStringLiteral("…");
            _flash(_texts.text(QStringLiteral("testModels"))
                       .arg(where, QString::number(names.size()), list));
        },
        [this](const QString& error) { _flash(_t("testFailedPrefix") + error); });
}

// ---- knowledge import ---------------------------------------------------------------------

void SettingsPage::_importKnowledge() {
    // When the dependencies hold no file picker, the import does nothing.
    if (!_deps.dialogs.pickFiles)
        return;
    // The picker answers later. The guarded pointer becomes null if the page is destroyed first,
    // and the callback then drops the result.
    QPointer<SettingsPage> self(this);
    _deps.dialogs.pickFiles(_t("rowImportFile"), _t("knowledgeFilter"), true,
                            [self](const QStringList& paths) {
                                if (self && !paths.isEmpty())
                                    self->_importKnowledgeFiles(paths, 0);
                            });
}

// One after another, in the order picked; the backend reads each document itself. A failure
// stops the rest.
void SettingsPage::_importKnowledgeFiles(const QStringList& paths, int next) {
    // Empty paths are skipped rather than sent to the backend.
    while (next < paths.size() && paths.at(next).isEmpty())
        ++next;
    // This is reached once every path has been handled. The count in the notice is the number of
    // picked paths, empty ones included.
    if (next >= paths.size()) {
        _flash(_texts.text(QStringLiteral("imported"), QString::number(paths.size())));
        return;
    }
    // The next file is sent only from the success callback of the one before, so only one
    // knowledge.add is outstanding at a time. An error ends the chain with its notice, and no
    // later file is tried.
    _deps.backend.rpc(
        QStringLiteral("knowledge.add"), {{QStringLiteral("path"), paths.at(next)}}, this,
        [this, paths, next](const QVariantMap&) { _importKnowledgeFiles(paths, next + 1); },
        [this](const QString& error) { _flash(_t("importFailedPrefix") + error); });
}

// ---- export and import --------------------------------------------------------------------

namespace {

// Lays the page's own values over the frame's preferences, replacing any keys with the same name,
// so export and the import preview work from the same set. SettingsTransfer later drops keys that
// are not transferable.
QVariantMap exportedPreferences(const QVariantMap& prefs, const QString& baseUrl,
                                const QString& model, int confirmTimeout) {
    QVariantMap out = prefs;
    out.insert(QStringLiteral("ai_base_url"), baseUrl);
    out.insert(QStringLiteral("ai_model"), model);
    out.insert(QStringLiteral("confirm_timeout"), confirmTimeout);
    return out;
}

} // namespace

// An export picks a folder, then builds the JSON and writes it. Nothing happens without a folder
// picker, or when the picker returns an empty folder.
void SettingsPage::_export() {
    if (!_deps.dialogs.pickFolder)
        return;
    QPointer<SettingsPage> self(this);
    _deps.dialogs.pickFolder(_t("exportPickTitle"), [self](const QString& folder) {
        if (!self || folder.isEmpty())
            return;
        SettingsPage& page = *self;
        // Without a chat view model, the export carries no messages and the default time-out.
        const QList<ChatMessage> messages =
            page._deps.chat ? page._deps.chat->messages() : QList<ChatMessage>();
        const int timeout = page._deps.chat ? page._deps.chat->confirmTimeout()
                                            : ChatVm::kDefaultConfirmTimeoutSeconds;
        // One timestamp feeds both the exportTime inside the file and the file's name, so the two
        // agree.
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray json = SettingsTransfer::exportJson(
            messages,
            exportedPreferences(page._hooks.preferences ? page._hooks.preferences() : QVariantMap(),
                                page._baseUrl, page._modelName, timeout),
            now);
        QString error;
        const std::optional<QString> path =
            SettingsTransfer::writeExport(folder, json, now.toMSecsSinceEpoch(), &error);
        // The notice names either the written path, in native separators, or the reason the write
        // failed.
        page._flash(path ? page._t("exportedTo") + *path : page._t("exportFailedPrefix") + error);
    });
}

// A single-file picker is asked for, and only its first path is previewed.
void SettingsPage::_pickImport() {
    if (!_deps.dialogs.pickFiles)
        return;
    QPointer<SettingsPage> self(this);
    _deps.dialogs.pickFiles(_t("importPickTitle"), _t("exportFilter"), false,
                            [self](const QStringList& paths) {
                                if (self && !paths.isEmpty() && !paths.first().isEmpty())
                                    self->_previewImport(paths.first());
                            });
}

// Formats values for the preview lines. Booleans show as on or off, the time-out as seconds, and
// anything else as its text, with a dash when it is empty; an unset model shows as "—".
QString SettingsPage::_valueText(const QString& key, const QVariant& value) const {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? _t("on") : _t("off");
    if (key == QLatin1String("confirm_timeout"))
        return _texts.text(QStringLiteral("seconds"), QString::number(value.toInt()));
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// The preview lists what the import would change: the conversation's length and each
// preference whose value differs, under its row's title.
void SettingsPage::_previewImport(const QString& path) {
    // A file that cannot be read or parsed ends with the reason in the notice, and no dialog
    // opens.
    QString error;
    std::optional<SettingsTransfer::Snapshot> snapshot = SettingsTransfer::readFile(path, &error);
    if (!snapshot) {
        _flash(_t("importFailedPrefix") + error);
        return;
    }
    const int timeout =
        _deps.chat ? _deps.chat->confirmTimeout() : ChatVm::kDefaultConfirmTimeoutSeconds;
    // The current values are built exactly as for export, so an unchanged preference compares
    // equal and is not listed.
    const QVariantMap current = exportedPreferences(
        _hooks.preferences ? _hooks.preferences() : QVariantMap(), _baseUrl, _modelName, timeout);
    // Maps each row id to its title by walking the groups. A changed preference then appears under
    // its row's title, and a key with no row is labelled by the key itself.
    QVariantMap titles;
    for (const QVariant& g : groups())
        for (const QVariant& r : g.toMap().value(QStringLiteral("rows")).toList())
            titles.insert(r.toMap().value(QStringLiteral("id")).toString(),
                          r.toMap().value(QStringLiteral("title")));
    // The first line always gives the message counts now and in the file, because confirming
    // replaces the conversation whatever its length.
    const int now = _deps.chat ? int(_deps.chat->messages().size()) : 0;
    QStringList lines{_texts.text(QStringLiteral("importMessages"))
                          .arg(QString::number(now), QString::number(snapshot->messages.size()))};
    QVariantMap changes;
    for (auto it = snapshot->preferences.cbegin(); it != snapshot->preferences.cend(); ++it) {
        // The comparison is QVariant equality. The file's values carry the types parse gave them:
        // bool, int or text.
        if (current.value(it.key()) == it.value())
            continue;
        changes.insert(it.key(), it.value());
        lines << _texts.text(QStringLiteral("importChange"))
                     .arg(titles.value(it.key(), it.key()).toString(),
                          _valueText(it.key(), current.value(it.key())),
                          _valueText(it.key(), it.value()));
    }
    // "Nothing" is added only when no preference differs and both conversations are empty. A file
    // with no messages imported over a non-empty chat still counts as a change through the
    // messages line.
    if (changes.isEmpty() && snapshot->messages.isEmpty() && now == 0)
        lines << _t("importNothing");
    // Only the differing preferences are kept, so confirming applies just those.
    snapshot->preferences = changes;
    _pendingImport = std::move(snapshot);
    _dialog =
        QVariantMap{{QStringLiteral("kind"), QStringLiteral("importPreview")},
                    {QStringLiteral("title"), _t("importTitle")},
                    {QStringLiteral("lines"), lines},
                    {QStringLiteral("buttons"),
                     QVariantList{QVariantMap{{QStringLiteral("label"), _t("cancel")},
                                              {QStringLiteral("value"), QStringLiteral("cancel")},
                                              {QStringLiteral("primary"), false}},
                                  QVariantMap{{QStringLiteral("label"), _t("importButton")},
                                              {QStringLiteral("value"), QStringLiteral("confirm")},
                                              {QStringLiteral("primary"), true}}}}};
    emit dialogChanged();
}

// Runs when the preview is confirmed. It works on a copy of the pending snapshot taken before the
// dialog is closed.
void SettingsPage::_applyImport() {
    if (!_pendingImport)
        return;
    const SettingsTransfer::Snapshot snapshot = *_pendingImport;
    closeDialog();
    // The imported conversation replaces the current one, even when the file's list is empty.
    if (_deps.chat)
        _deps.chat->replaceMessages(snapshot.messages);
    for (auto it = snapshot.preferences.cbegin(); it != snapshot.preferences.cend(); ++it) {
        const QString& key = it.key();
        // The address is skipped here and applied after the loop.
        if (key == QLatin1String("ai_base_url")) {
            continue;
        } else if (key == QLatin1String("ai_model")) {
            _modelName = it.value().toString();
            _set(key, _modelName);
        } else if (key == QLatin1String("confirm_timeout")) {
            if (_deps.chat)
                _deps.chat->setConfirmTimeout(it.value().toInt());
            _set(key, it.value().toInt());
        } else if (it.value().typeId() == QMetaType::Bool) {
            setSwitch(key, it.value().toBool());
        } else {
            // Other values update the frame's mirror and are then sent to the backend.
            if (_hooks.setPreference)
                _hooks.setPreference(key, it.value());
            _set(key, it.value());
        }
    }
    // Last, once local mode has its imported value: the same rule as typing the address.
    if (snapshot.preferences.contains(QStringLiteral("ai_base_url")) &&
        !setBaseUrl(snapshot.preferences.value(QStringLiteral("ai_base_url")).toString()))
        return;
    // When setBaseUrl refuses the imported address, the function returns before this point and no
    // "done" notice appears. Every other imported value stays applied.
    _flash(_t("importDone"));
    emit changed();
}

} // namespace ks
