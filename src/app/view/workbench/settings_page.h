#pragma once

#include "settings_transfer.h"
#include "workbench_deps.h"
#include "workbench_texts.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace ks {

class BackendClient;

// The workbench's settings page: the rows of the backend-side preferences (each change is sent
// at once with settings.set and not waited for), the model service (address with presets,
// model name, the key kept by KSScrets, the connection test), the chat view model's
// confirmation time-out, the data operations (export, import after a preview, clearing,
// the knowledge base) and the information dialogs. Its notices go to the frame's flash tip.
// Results that arrive after the page is gone change nothing.
class SettingsPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY changed)
    Q_PROPERTY(QString modelName READ modelName NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(QString keyState READ keyState NOTIFY changed)
public:
    using Flash = std::function<void(const QString&)>;
    struct Hooks {
        Flash flash = {};
        // The frame's mirror of the backend-side preferences, read and updated here.
        std::function<QVariantMap()> preferences = {};
        std::function<void(const QString&, const QVariant&)> setPreference = {};
        std::function<void()> openKnowledge = {};
    };

    SettingsPage(WorkbenchDeps& deps, WorkbenchTexts texts, Hooks hooks, QObject* parent = nullptr);

    // Groups, each {title, rows}; a row is {kind: "switch"|"choice"|"action"|"field", id, title,
    // icon, value, options, detail}.
    QVariantList groups() const;
    // The open dialog: {kind, title, lines, selectable, input: {hint, masked, lines},
    // buttons: [{label, value, primary}]}; empty when none is open.
    QVariantMap dialog() const { return _dialog; }
    QString baseUrl() const { return _baseUrl; }
    QString modelName() const { return _modelName; }
    // Each {label, url}: the common local servers, then each provider's public address.
    QVariantList presets() const;
    // "已加密保存 ****abcd" or "未设置".
    QString keyState() const;

    // The model service values of a settings.get_all answer (its `settings` map).
    void applyLoaded(const QVariantMap& settings);

    Q_INVOKABLE void setSwitch(const QString& key, bool on);
    Q_INVOKABLE void choose(const QString& id, const QString& value);
    Q_INVOKABLE void runAction(const QString& id);
    // The address field (Enter or a preset); refused with the reason when it is not an http(s)
    // address or, with local mode on, not on this machine.
    Q_INVOKABLE bool setBaseUrl(const QString& url);
    Q_INVOKABLE void setModelName(const QString& name);
    // A dialog button; `input` is the dialog's text field.
    Q_INVOKABLE void dialogButton(const QString& value, const QString& input = {});
    Q_INVOKABLE void closeDialog();

    // Whether `url` names this machine (a loopback address or localhost).
    static bool isLoopbackUrl(const QString& url);
    static QString maskKey(const QString& key);
    // The backend keeps keys in memory only: when its settings (a settings.get_all answer's
    // `settings`) say it has none and this machine has one stored, it is handed over again.
    static void handOverKey(BackendClient& backend, const QVariantMap& settings, QObject* context);

signals:
    void changed();
    void dialogChanged();

private:
    void _set(const QString& key, const QVariant& value);
    void _openDialog(const QString& kind);
    void _saveKey(const QString& key);
    void _testConnection();
    void _listModels();
    void _confirmed(const QString& kind);
    void _clear(const QString& target, const QString& done);
    void _importKnowledge();
    void _importKnowledgeFiles(const QStringList& paths, int next);
    void _export();
    void _pickImport();
    void _previewImport(const QString& path);
    void _applyImport();
    QString _confirmTimeoutText() const;
    QString _valueText(const QString& key, const QVariant& value) const;
    QString _t(const char* key) const { return _texts.text(QLatin1String(key)); }
    void _flash(const QString& text);

    WorkbenchDeps& _deps;
    WorkbenchTexts _texts;
    Hooks _hooks;
    QVariantMap _dialog;
    QString _baseUrl;
    QString _modelName;
    // What the import preview showed, applied when the user confirms.
    std::optional<SettingsTransfer::Snapshot> _pendingImport;
};

} // namespace ks
