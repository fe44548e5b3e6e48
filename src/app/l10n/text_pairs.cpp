/*
 * Turns a screen's key → Chinese/English table into one language. textMap returns the whole table
 * as a QVariantMap for QML, and textOf returns a single text.
 */
#include "app/l10n/text_pairs.h"

namespace ks::l10n {

QVariantMap textMap(const TextPairs& table, bool zh) {
    QVariantMap map;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        map.insert(QString::fromLatin1(it.key()), QString::fromUtf8(zh ? it->zh : it->en));
    return map;
}

QString textOf(const TextPairs& table, const char* key, bool zh) {
    const auto it = table.constFind(QByteArray(key));
    // A missing key returns the key itself.
    if (it == table.constEnd())
        return QString::fromLatin1(key);
    return QString::fromUtf8(zh ? it->zh : it->en);
}

} // namespace ks::l10n
