#pragma once

#include "app/core/match/match_types.h"
#include "mini_catalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace ks::mini {

// One "tools / actions" row of the result list.
struct ActionRecord {
    int color = 0;
    QString desc;
    QString group;
    QString key; // a tool key, or "entry:" + a quick entry's act
    QString name;
    // The characters of name the text matched (QChar indices, ascending); empty when the
    // record was found by its description, its category or an intent.
    QList<int> positions;
    bool operator==(const ActionRecord&) const = default;
};

// The action records for the typed text, in list order: recognised intents, then matching
// catalogue tools, then matching quick entries. Tools and quick entries are each ranked by
// how well their name matches (any case, word starts, pinyin when options allow; never
// fuzzy) plus boosts, the launch history's points by key ("entry:" + act for quick entries);
// a match in the description or category only comes after every name match, and equal ones
// keep the catalogue's order.
QList<ActionRecord> buildActionRecords(const QString& text, const QList<ToolRecord>& catalogue,
                                       MatchOptions options = {},
                                       const QHash<QString, int>& boosts = {});

// What a file result's card shows.
struct FileCard {
    QString path;
    QString name;
    QString folder;
    QString ext; // lower-cased, empty without "."
    bool isFolder = false;
    QString icon;  // icon role: folder, pdf, image, video, audio, zip, terminal, document,
                   // table, slides, data, code, html, file
    QString color; // "#RRGGBB"
    // The name cut around the first case-insensitive occurrence of the query.
    QString before;
    QString match;
    QString after;
};
FileCard fileCard(const QString& path, const QString& query);
QString iconForExtension(const QString& ext);
QString colorForExtension(const QString& ext);

// The AI suggestion card: title, subtitle and the tool key it opens (empty: does nothing).
struct SuggestionCard {
    QString title;
    QString subtitle;
    QString key;
};
SuggestionCard suggestionCard(const QString& suggestion, const QList<ToolRecord>& catalogue);

// The tool a dropped file opens, by its lower-cased name; empty when none.
QString toolForDroppedFile(const QString& path);

// The catalogue tool the text names: the first whose display name the text is, or begins
// (any case, or by pinyin); empty when none. Enter opens it rather than asking the assistant.
QString toolNamedBy(const QString& text, const QList<ToolRecord>& catalogue);

} // namespace ks::mini
