#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

namespace ks::l10n {

// A screen's own text table: key → Chinese and English form.
struct TextPair {
    const char* zh;
    const char* en;
};
using TextPairs = QHash<QByteArray, TextPair>;

// Every text in one language, for QML (`model.t.key`).
QVariantMap textMap(const TextPairs& table, bool zh);
// One text; the key itself when the table has none.
QString textOf(const TextPairs& table, const char* key, bool zh);

} // namespace ks::l10n
