/*
 * Builds the launcher's clipboard results. Each entry's one-line preview goes through the
 * non-fuzzy matcher, and an entry it rejects is still kept without highlight positions when its
 * full text contains the query. Results keep history order and stop at the limit.
 */
#include "clip_search.h"

#include "app/core/match/matcher.h"
#include "clipboard_history.h"

namespace ks {

QString clipPreview(const QString& text, int max) {
    QString line;
    // An all-blank text leaves line empty, so the preview is "".
    for (const QStringView piece : QStringView(text).split(u'\n')) {
        line = piece.toString().simplified();
        if (!line.isEmpty())
            break;
    }
    // For example, a 100-character line with max 80 becomes 79 characters plus an ellipsis, 80 in
    // all.
    if (line.size() > max)
        line = line.left(max - 1) + QChar(0x2026);
    return line;
}

QVariantList clipMatches(const ClipboardHistory& history, const QString& query,
                         MatchOptions options, int limit) {
    QVariantList found;
    const QString q = query.trimmed();
    if (q.isEmpty() || limit <= 0)
        return found;
    options.fuzzy = false;
    Matcher matcher(options);
    matcher.setQuery(q);
    const QList<ClipEntry>& entries = history.entries();
    for (int i = 0; i < entries.size() && found.size() < limit; ++i) {
        const ClipEntry& e = entries.at(i);
        const QString preview = clipPreview(e.text);
        QVariantList positions;
        if (const std::optional<Match> m = matcher.match(preview)) {
            for (const int p : m->positions)
                positions.append(p);
        } else if (!e.text.contains(q, Qt::CaseInsensitive)) {
            continue;
        }
        found.append(QVariantMap{{QStringLiteral("index"), i},
                                 {QStringLiteral("text"), e.text},
                                 {QStringLiteral("preview"), preview},
                                 {QStringLiteral("positions"), positions},
                                 {QStringLiteral("ms"), e.ms},
                                 {QStringLiteral("icon"), clipKindOf(e.text).icon()}});
    }
    return found;
}

} // namespace ks
