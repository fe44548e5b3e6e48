#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace ks::mini {

enum class RowKind { Group, Switch, Chevron, Hotkey, Info };
// How a chevron row edits its value; None: display only.
enum class EditKind { None, Text, Url, Decimal, Integer, Choice, Secret, Color, Proxy };

// One row of the launcher's settings page. Titles and second lines are keys of the page's text
// table; a chevron row without a second line shows its value there.
struct SettingRow {
    const char* section;
    RowKind kind;
    const char* icon;
    const char* title;
    const char* subtitle;
    // The settings key (or, for EditKind::Secret, the secret's name); null for none. Its
    // default is the settings table's.
    const char* key;
    EditKind edit = EditKind::None;
    double min = 0;
    double max = 0;
    // Choice rows: the text key of the values offered, '|' between them.
    const char* choices = nullptr;
    // The product has no feature behind the row yet: shown disabled with "即将推出".
    bool soon = false;
};

const QStringList& settingSections();
// The section's rows in page order; every section's rows when `section` is empty.
QList<SettingRow> settingRows(const QString& section = {});
// The row that writes `key`, or null.
const SettingRow* settingRow(const QString& key);

// What an editor's text becomes: the value to store, or the message saying why not.
struct EditResult {
    bool ok = false;
    QJsonValue value;
    QString error;
};
EditResult validateEdit(const SettingRow& row, const QString& text);

// The value a chevron row shows on its second line (secrets masked, never in the clear).
QString shownValue(const SettingRow& row);
// The editor's starting text (empty for secrets: the stored key is never handed out).
QString editorText(const SettingRow& row);
bool switchValue(const SettingRow& row);
// The row's key as stored, or the settings table's default.
QJsonValue storedValue(const SettingRow& row);
QStringList choicesOf(const SettingRow& row);

} // namespace ks::mini
