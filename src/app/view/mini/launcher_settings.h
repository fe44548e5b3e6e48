#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ks {

class HotkeyRegistry;
class MiniWindowOps;
class SettingsNotifier;
struct MiniWindowDeps;

// The launcher's settings page: five sections of rows read from the settings and secret
// stores. A switch writes its key at once (and "失焦自动隐藏" tells the host); a chevron row
// opens an editor that checks the value before it is written; a hotkey row records a new
// shortcut from the next key press and has the host grab it at once. Every change is announced
// through the launcher's SettingsNotifier, so whatever follows the setting changes with it.
class LauncherSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its settings page")
    Q_PROPERTY(QString section READ section NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The open editor: {key, kind (text, choice, secret), title, text, choices, error}; empty
    // when none is open.
    Q_PROPERTY(QVariantMap editor READ editor NOTIFY changed)
    // The hotkey row that waits for a key press ("" when none).
    Q_PROPERTY(QString recording READ recording NOTIFY changed)
    Q_PROPERTY(QString recordError READ recordError NOTIFY changed)
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
public:
    // Takes the window operations, the settings notifier and the hotkey registry of `deps`.
    explicit LauncherSettings(const MiniWindowDeps& deps, QObject* parent = nullptr);
    ~LauncherSettings() override;

    QString section() const { return _section; }
    QString title() const;
    QVariantList sections() const;
    QVariantList rows() const;
    QVariantMap editor() const { return _editor; }
    QString recording() const { return _recording; }
    QString recordError() const { return _recordError; }
    QVariantMap texts() const;

    // Opening the page: always on "通用", with no editor or recording left over.
    void reset();
    Q_INVOKABLE void selectSection(const QString& section);
    // A switch row: writes the opposite of the shown value. False for a disabled row.
    Q_INVOKABLE bool toggle(const QString& key);
    // A chevron row: opens its editor. False for a display-only or disabled row.
    Q_INVOKABLE bool edit(const QString& key);
    // Writes the editor's value when it passes the row's check; false (with `editor.error`)
    // when it does not.
    Q_INVOKABLE bool commitEdit(const QString& text);
    Q_INVOKABLE void cancelEdit();
    // A hotkey row: the next key press becomes its shortcut.
    Q_INVOKABLE void startRecording(const QString& key);
    Q_INVOKABLE void cancelRecording();
    // A key press while recording (Qt key code and modifiers); true when it was taken.
    Q_INVOKABLE bool recordKey(int key, int modifiers);

signals:
    void changed();

private:
    void _written(const QString& key);

    MiniWindowOps& _ops;
    SettingsNotifier& _notifier;
    HotkeyRegistry& _hotkeys;
    QString _section = QStringLiteral("general");
    QVariantMap _editor;
    QString _recording;
    QString _recordError;
};

} // namespace ks
