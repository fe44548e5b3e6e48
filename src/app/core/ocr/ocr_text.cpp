/*
 * Cleans recogniser output line by line: blanks between CJK characters go first, then trailing
 * white space, and runs of empty lines shrink to one, none kept at the start or end.
 */
#include "ocr_text.h"

#include <QStringList>

namespace ks {

bool OcrText::isCjk(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x20000 && c <= 0x2FA1F) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3000 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

namespace {

// Drops the blanks that stand between two CJK characters.
QString joinCjk(const QString& line) {
    const QList<uint> chars = line.toUcs4();
    QList<uint> out;
    out.reserve(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // A run of blanks is dropped only when CJK stands on both sides: "中 文" becomes "中文", while
        // "中 A" keeps its blank.
        if (chars[i] == ' ' && !out.isEmpty() && OcrText::isCjk(out.last())) {
            qsizetype j = i;
            while (j < chars.size() && chars[j] == ' ')
                ++j;
            if (j < chars.size() && OcrText::isCjk(chars[j])) {
                // Setting i to j - 1 makes the loop's increment land on the CJK character after
                // the blanks.
                i = j - 1;
                continue;
            }
        }
        out.append(chars[i]);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

} // namespace

QString OcrText::tidy(const QString& raw) {
    QString text = raw;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0x0C), QChar('\n')); // page break after the last block
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    int emptyRun = 0;
    for (const QString& line : lines) {
        QString l = joinCjk(line);
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
        if (l.isEmpty()) {
            // One empty line between blocks is enough.
            if (++emptyRun > 1 || kept.isEmpty())
                continue;
        } else {
            emptyRun = 0;
        }
        kept.append(l);
    }
    // The loop can leave one empty line at the end, so trailing empties are removed here.
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char('\n'));
}

} // namespace ks
