#include "app/l10n/launcher_settings_texts.h"

#include <QHash>

namespace ks::mini {

namespace {

struct Pair {
    const char* zh;
    const char* en;
};

const QHash<QByteArray, Pair>& table() {
    static const QHash<QByteArray, Pair> t{
#define KS_LAUNCHER_TEXT_ENTRY(key, zh, en) {QByteArrayLiteral(#key), {zh, en}},
        KS_LAUNCHER_SETTINGS_TEXTS(KS_LAUNCHER_TEXT_ENTRY)
#undef KS_LAUNCHER_TEXT_ENTRY
    };
    return t;
}

} // namespace

QVariantMap settingsTexts(bool zh) {
    QVariantMap map;
    for (auto it = table().constBegin(); it != table().constEnd(); ++it)
        map.insert(QString::fromLatin1(it.key()), QString::fromUtf8(zh ? it->zh : it->en));
    return map;
}

QString stext(const char* key, bool zh) {
    const auto it = table().constFind(QByteArray(key));
    if (it == table().constEnd())
        return QString::fromLatin1(key);
    return QString::fromUtf8(zh ? it->zh : it->en);
}

} // namespace ks::mini
