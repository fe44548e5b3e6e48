/*
 * Builds rich text for a title by walking the name one escaped character at a time. A bold
 * coloured span opens where a run of matched positions starts and closes where it ends, so "abc"
 * with positions 0 and 1 gives one span around "ab" followed by plain "c".
 */
#include "launcher_highlight.h"

namespace ks::mini {

QString emphasised(const QString& name, const QList<int>& positions, const QString& color) {
    QString out;
    int next = 0;
    bool open = false;
    const QString start =
        QStringLiteral("<b><font color=\"") + color.toHtmlEscaped() + QStringLiteral("\">");
    const QString end = QStringLiteral("</font></b>");
    for (int i = 0; i < name.size(); ++i) {
        // The cursor only moves forward, so duplicate positions are skipped and positions below
        // the current character never match again.
        while (next < positions.size() && positions.at(next) < i)
            ++next;
        const bool hit = next < positions.size() && positions.at(next) == i;
        if (hit != open) {
            out += hit ? start : end;
            open = hit;
        }
        out += QString(name.at(i)).toHtmlEscaped();
    }
    if (open)
        out += end;
    return out;
}

// Each variant becomes an int; one that can't be converted counts as 0.
QString emphasised(const QString& name, const QVariantList& positions, const QString& color) {
    QList<int> list;
    for (const QVariant& p : positions)
        list.append(p.toInt());
    return emphasised(name, list, color);
}

} // namespace ks::mini
