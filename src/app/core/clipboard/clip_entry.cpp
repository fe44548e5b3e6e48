/*
 * Classifies copied text with cheap prefix and brace tests to pick its icon, and url wins over
 * code when both hold.
 */
#include "clip_entry.h"

namespace ks {

QString ClipKind::icon() const {
    if (url)
        return QStringLiteral("url");
    if (code)
        return QStringLiteral("code");
    return QStringLiteral("text");
}

ClipKind clipKindOf(const QString& text) {
    ClipKind kind;
    kind.url =
        text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
    // Any text holding both braces counts as code, for example "a {b} c".
    kind.code = (text.contains(QLatin1Char('{')) && text.contains(QLatin1Char('}'))) ||
                text.startsWith(QLatin1String("import "));
    return kind;
}

} // namespace ks
