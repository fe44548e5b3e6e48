/*
 * Turns the launcher settings text list into one lookup table, built once, and reads it per
 * language.
 */
#include "app/l10n/launcher_settings_texts.h"

#include "app/l10n/text_pairs.h"

namespace ks::mini {

namespace {

const l10n::TextPairs& table() {
    // Each key's name, stringified, maps to its Chinese and English pair.
    static const l10n::TextPairs t{
#define KS_LAUNCHER_TEXT_ENTRY(key, zh, en) {QByteArrayLiteral(#key), {zh, en}},
        KS_LAUNCHER_SETTINGS_TEXTS(KS_LAUNCHER_TEXT_ENTRY)
#undef KS_LAUNCHER_TEXT_ENTRY
    };
    return t;
}

} // namespace

QVariantMap settingsTexts(bool zh) {
    return l10n::textMap(table(), zh);
}

QString stext(const char* key, bool zh) {
    return l10n::textOf(table(), key, zh);
}

} // namespace ks::mini
