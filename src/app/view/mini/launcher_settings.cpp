/*
 * Backs the launcher's QML settings page. It holds the selected section, the open editor map and
 * the hotkey row being recorded, and rebuilds the section and row lists from the row table on
 * every read. Each state change emits changed, the one notify signal of all properties, so QML
 * re-reads them all. Writes go to the settings store or the secret store and then through
 * _written, which announces the key through the notifier. Starting a recording suspends the hotkey
 * registry's grabs, and each path that ends a recording (cancel, a recorded key, a section change,
 * reset, opening an editor, destruction) calls apply to restore them.
 */
#include "launcher_settings.h"

#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"
#include "app/core/settings/settings_notifier.h"
#include "app/l10n/launcher_settings_texts.h"
#include "launcher_hotkey_recorder.h"
#include "launcher_settings_rows.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"

#include <iterator>

namespace ks {

using mini::EditKind;
using mini::RowKind;
using mini::SettingRow;
using mini::stext;

namespace {

// One page section: the name matched against the selected section, the text key of its title, and
// the icon name handed to QML.
struct Section {
    const char* key;
    const char* title; // text key
    const char* icon;
};

// The section list in page order; an unknown section reads as the last entry.
const Section& sectionOf(const QString& key) {
    // The last entry's empty key is the fallback; an empty section string also matches it, because
    // "" equals an empty QLatin1String.
    static const Section sections[] = {
        {"general", "secGeneral", "tune"},   {"model", "secModel", "psychology"},
        {"hotkey", "secHotkey", "keyboard"}, {"theme", "secTheme", "palette"},
        {"about", "secAbout", "info"},       {"", "secUnknown", "tune"}};
    for (const Section& s : sections)
        if (key == QLatin1String(s.key))
            return s;
    // For example, "plugins" matches no entry and gets the secUnknown title with the tune icon.
    return sections[std::size(sections) - 1];
}

// The row kind as the string QML switches on; Info has no name of its own and reaches QML as
// "chevron".
QString kindName(RowKind kind) {
    switch (kind) {
    case RowKind::Group:
        return QStringLiteral("group");
    case RowKind::Switch:
        return QStringLiteral("switch");
    case RowKind::Chevron:
        return QStringLiteral("chevron");
    case RowKind::Hotkey:
        return QStringLiteral("hotkey");
    case RowKind::Info:
        break;
    }
    return QStringLiteral("chevron");
}

// A hotkey row's state: "点击录制后启用" while its default waits for the user to record it,
// else from the host's last answer "被占用" (with the owner when known) when the grab failed.
QString hotkeyState(const HotkeyRegistry& registry, const SettingRow& row) {
    // A default that still waits to be recorded shows the prompt, whatever the registry reports
    // about grabs.
    if (HotkeyRegistry::awaitsRecording(QLatin1String(row.key)))
        return stext("hkRecordToEnable");
    // A row whose key maps to no action reads as free.
    const QString action = HotkeyRegistry::actionFor(QLatin1String(row.key));
    if (action.isEmpty() || !registry.taken(action))
        return {};
    const QString owner = registry.owner(action);
    return owner.isEmpty() ? stext("hkTaken") : stext("hkTakenBy").arg(owner);
}

} // namespace

// Keeps references to the window ops, notifier and registry, so they must outlive this object.
// Registry changes re-emit changed so each hotkey row's taken state is read again.
LauncherSettings::LauncherSettings(const MiniWindowDeps& deps, QObject* parent)
    : QObject(parent), _ops(deps.window), _notifier(deps.notifier), _hotkeys(deps.hotkeys) {
    connect(&_hotkeys, &HotkeyRegistry::changed, this, &LauncherSettings::changed);
}

LauncherSettings::~LauncherSettings() {
    // A page closed while it recorded gives the grabs back.
    if (!_recording.isEmpty())
        _hotkeys.apply();
}

QString LauncherSettings::title() const {
    return stext(sectionOf(_section).title);
}

QVariantMap LauncherSettings::texts() const {
    return mini::settingsTexts();
}

// Every known section is listed in page order, and only the current one is marked selected.
QVariantList LauncherSettings::sections() const {
    QVariantList out;
    for (const QString& s : mini::settingSections())
        out.append(QVariantMap{{"key", s},
                               {"title", stext(sectionOf(s).title)},
                               {"icon", QLatin1String(sectionOf(s).icon)},
                               {"selected", s == _section}});
    return out;
}

// One map per row of the current section. The subtitle starts as the row's own text key, and each
// kind may replace it.
QVariantList LauncherSettings::rows() const {
    QVariantList out;
    for (const SettingRow& r : mini::settingRows(_section)) {
        QVariantMap row{
            {"kind", kindName(r.kind)}, {"icon", QLatin1String(r.icon)},
            {"title", stext(r.title)},  {"key", r.key ? QLatin1String(r.key) : QLatin1String("")},
            {"enabled", !r.soon},       {"soon", r.soon}};
        QString subtitle = r.subtitle ? stext(r.subtitle) : QString();
        switch (r.kind) {
        case RowKind::Switch:
            row.insert("checked", mini::switchValue(r));
            break;
        case RowKind::Chevron:
            // A chevron's second line is always replaced by its displayed value, whether or not
            // the row has a subtitle key.
            subtitle = mini::shownValue(r);
            row.insert("editable", r.edit != EditKind::None && !r.soon);
            break;
        case RowKind::Hotkey: {
            subtitle = mini::storedValue(r).toString();
            const QString state = hotkeyState(_hotkeys, r);
            // While a default waits to be recorded, the state holds the record prompt rather than
            // a conflict, so taken stays false.
            const bool off = HotkeyRegistry::awaitsRecording(QLatin1String(r.key));
            row.insert("taken", !off && !state.isEmpty());
            row.insert("state", state);
            // Only the launcher's own Ctrl+Space has the keyboard observer behind it.
            const bool observed =
                qstrcmp(r.key, "hotkey_show_hide") == 0 && subtitle == QLatin1String("Ctrl+Space");
            // Example: show/hide holds "Ctrl+Space" and its grab failed, so the state is non-empty
            // and the subtitle becomes "Ctrl+Space · " followed by the fallback text.
            const QString fallback =
                !off && !state.isEmpty() && observed ? stext("hkFallback") : QString();
            row.insert("fallback", fallback);
            // The second line says what still works.
            if (!fallback.isEmpty())
                subtitle += QStringLiteral(" · ") + fallback;
            row.insert("recording", _recording == QLatin1String(r.key));
            break;
        }
        default:
            break;
        }
        // A disabled row gets the coming-soon text, after any existing subtitle and a separator,
        // or alone.
        if (r.soon)
            subtitle = subtitle.isEmpty() ? stext("comingSoon")
                                          : subtitle + QStringLiteral(" · ") + stext("comingSoon");
        row.insert("subtitle", subtitle);
        out.append(row);
    }
    return out;
}

// Always returns to the general section and emits changed, even when nothing differed. Grabs are
// restored only if a recording was running.
void LauncherSettings::reset() {
    if (!_recording.isEmpty())
        _hotkeys.apply();
    _section = QStringLiteral("general");
    _editor.clear();
    _recording.clear();
    _recordError.clear();
    emit changed();
}

// Any string is accepted. An unknown name shows the unknown title and no rows. An empty name shows
// the unknown title over every section's rows, since settingRows treats empty as all.
void LauncherSettings::selectSection(const QString& section) {
    if (!_recording.isEmpty())
        _hotkeys.apply();
    _section = section;
    _editor.clear();
    _recording.clear();
    _recordError.clear();
    emit changed();
}

// Unknown keys, non-switch rows and disabled rows are refused. The written value is the negation
// of the stored value or its default.
bool LauncherSettings::toggle(const QString& key) {
    const SettingRow* row = mini::settingRow(key);
    if (!row || row->kind != RowKind::Switch || row->soon)
        return false;
    const bool value = !mini::switchValue(*row);
    KSSettings::set(key, value);
    // The host decides on focus loss by itself: it learns the new value now, not at the next
    // start.
    if (key == QLatin1String("blur_hide"))
        _ops.setBlurHide(value);
    // This switch changes what the registry grabs, so its grabs are re-applied at once.
    if (key == QLatin1String("hotkey_double_ctrl"))
        _hotkeys.apply();
    _written(key);
    return true;
}

bool LauncherSettings::edit(const QString& key) {
    const SettingRow* row = mini::settingRow(key);
    if (!row || row->kind != RowKind::Chevron || row->edit == EditKind::None || row->soon)
        return false;
    // std::exchange clears _recording and yields its old value, so opening an editor ends any
    // recording and restores the grabs.
    if (!std::exchange(_recording, QString()).isEmpty())
        _hotkeys.apply();
    // Url, Decimal, Integer, Color and Proxy rows all open as "text"; only validateEdit tells them
    // apart.
    const QString kind = row->edit == EditKind::Choice   ? QStringLiteral("choice")
                         : row->edit == EditKind::Secret ? QStringLiteral("secret")
                                                         : QStringLiteral("text");
    // The hint is set only for secrets, and the error starts empty until a failed commit fills it.
    _editor = {{"key", key},
               {"kind", kind},
               {"title", stext(row->title)},
               {"text", mini::editorText(*row)},
               {"choices", mini::choicesOf(*row)},
               {"hint", row->edit == EditKind::Secret ? stext("editSecretHint") : QString()},
               {"error", QString()}};
    emit changed();
    return true;
}

bool LauncherSettings::commitEdit(const QString& text) {
    // With no editor open, the key is empty; no row has an empty key, so the call returns false
    // without emitting.
    const QString key = _editor.value(QStringLiteral("key")).toString();
    const SettingRow* row = mini::settingRow(key);
    if (!row)
        return false;
    const mini::EditResult result = mini::validateEdit(*row, text);
    // A rejected value keeps the editor open with the typed text and the error, so the user can
    // correct it.
    if (!result.ok) {
        _editor.insert(QStringLiteral("error"), result.error);
        _editor.insert(QStringLiteral("text"), text);
        emit changed();
        return false;
    }
    if (row->edit == EditKind::Secret) {
        // Protected by the secret store; the settings file never sees it.
        if (!KSScrets::set(key, result.value.toString())) {
            // On a secret-store failure the typed key is cleared from the editor map rather than
            // kept.
            _editor.insert(QStringLiteral("error"), stext("errSecret"));
            _editor.insert(QStringLiteral("text"), QString());
            emit changed();
            return false;
        }
    } else {
        // The validated value is stored with its type; for example, "0.75" for temperature is
        // stored as the number 0.8.
        KSSettings::set(key, result.value);
    }
    _editor.clear();
    _written(key);
    return true;
}

// Emits only when an editor was actually open.
void LauncherSettings::cancelEdit() {
    if (_editor.isEmpty())
        return;
    _editor.clear();
    emit changed();
}

// Closes any editor. Switching from one hotkey row to another only moves _recording and calls
// suspend again.
void LauncherSettings::startRecording(const QString& key) {
    const SettingRow* row = mini::settingRow(key);
    if (!row || row->kind != RowKind::Hotkey)
        return;
    _editor.clear();
    _recording = key;
    _recordError.clear();
    // The keys pressed now must reach this window, also the ones grabbed system-wide.
    _hotkeys.suspend();
    emit changed();
}

// Does nothing unless a recording runs.
void LauncherSettings::cancelRecording() {
    if (_recording.isEmpty())
        return;
    _recording.clear();
    _recordError.clear();
    _hotkeys.apply();
    emit changed();
}

// While recording, every outcome returns true, so the press counts as taken even when ignored or
// refused. False only means no recording was running.
bool LauncherSettings::recordKey(int key, int modifiers) {
    if (_recording.isEmpty())
        return false;
    const mini::RecordedKey outcome =
        mini::recordKey(key, Qt::KeyboardModifiers::fromInt(modifiers));
    switch (outcome.kind) {
    case mini::RecordedKey::Ignored:
        return true;
    case mini::RecordedKey::Cancelled:
        cancelRecording();
        return true;
    case mini::RecordedKey::Refused:
        // A refused key keeps the recording running with the error shown, and the next press tries
        // again.
        _recordError = outcome.error;
        emit changed();
        return true;
    case mini::RecordedKey::Recorded:
        break;
    }
    // The recorded row's key is taken and the recording ended before the shortcut is written; the
    // grabs are restored after the write.
    const QString setting = std::exchange(_recording, QString());
    _recordError.clear();
    KSSettings::set(setting, outcome.shortcut);
    _hotkeys.apply();
    _written(setting);
    return true;
}

// Every successful write ends here: the notifier announces the key, then the page is told to
// re-read.
void LauncherSettings::_written(const QString& key) {
    _notifier.announce(key);
    emit changed();
}

} // namespace ks
