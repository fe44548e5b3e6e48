#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ks::mini {

// One tool of the launcher's catalogue.
struct ToolRecord {
    QString catKey;
    int color = 0;
    QString descKey;
    QString nameKey;    // the tool key; unique within the catalogue
    QString icon;       // material icon name
    QString title = {}; // the backend's display name; empty: the text table's name of the key
    bool operator==(const ToolRecord&) const = default;
};

// One quick entry offered in the result list.
struct QuickEntry {
    QString act;
    int color = 0;
    QString name;
    QString desc;
};

// The twenty built-in tools, in catalogue order.
const QList<ToolRecord>& builtInCatalogue();
// The quick entries, in list order.
const QList<QuickEntry>& quickEntries();
// The launcher's recent tools when it starts.
QStringList defaultRecentTools();

// The launcher's fixed text table (the catalogue's launcher texts, in Chinese): the text for
// `key`, or the key itself.
QString l10n(const QString& key);
// A record's display name and description.
QString toolName(const ToolRecord& record);
QString toolDesc(const ToolRecord& record);

// The text lookup the capsule's data provider uses while a launcher exists: the catalogue's
// city and weather texts and its humidity line, in Chinese; any other key as it is.
QString capsuleText(const QString& key, const QVariantList& args = {});

} // namespace ks::mini
