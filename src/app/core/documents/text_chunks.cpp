#include "app/core/documents/text_chunks.h"

namespace ks::documents {

namespace {

// Where to cut inside text[from, from+maxChars]: after the last paragraph break, line end or
// sentence end in the later half of the window, else at the window's end.
qsizetype cutPoint(const QString& text, qsizetype from, qsizetype maxChars) {
    const qsizetype end = from + maxChars;
    const qsizetype floor = from + maxChars / 2;
    const QStringView window = QStringView(text).mid(from, maxChars);
    for (const QString& mark : {QStringLiteral("\n\n"), QStringLiteral("\n")}) {
        const qsizetype at = window.lastIndexOf(mark);
        if (at >= 0 && from + at >= floor)
            return from + at + mark.size();
    }
    for (qsizetype i = end - 1; i >= floor; --i) {
        const QChar c = text.at(i);
        if (c == u'。' || c == u'！' || c == u'？' || c == u'；' || c == u'.' || c == u'!' ||
            c == u'?' || c == u';')
            return i + 1;
    }
    // Do not split a surrogate pair.
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        return end - 1;
    return end;
}

} // namespace

QStringList splitIntoChunks(const QString& text, qsizetype maxChars) {
    QStringList out;
    maxChars = std::max<qsizetype>(maxChars, 2);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype cut =
            text.size() - from <= maxChars ? text.size() : cutPoint(text, from, maxChars);
        const QString piece = text.mid(from, cut - from).trimmed();
        if (!piece.isEmpty())
            out.append(piece);
        from = cut;
    }
    return out;
}

} // namespace ks::documents
