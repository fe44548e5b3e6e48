/*
 * Builds the screens' key-to-text table once, on first use, from the KS_UTIL_TEXTS list, and
 * answers lookups through the l10n helpers.
 */
#include "util_texts.h"

#include "app/l10n/text_pairs.h"

namespace ks::util {

namespace {

const l10n::TextPairs& table() {
    static const l10n::TextPairs t{
#define KS_UTIL_TEXT_ENTRY(key, zh, en) {QByteArrayLiteral(#key), {zh, en}},
        KS_UTIL_TEXTS(KS_UTIL_TEXT_ENTRY)
#undef KS_UTIL_TEXT_ENTRY
    };
    return t;
}

} // namespace

QVariantMap texts(bool zh) {
    return l10n::textMap(table(), zh);
}

QString text(const char* key, bool zh) {
    return l10n::textOf(table(), key, zh);
}

} // namespace ks::util
