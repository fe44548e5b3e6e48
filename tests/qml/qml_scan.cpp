/*
 * Lists and reads the QML sources under KS_QML_SOURCE_DIR and prepares their text for pattern
 * checks. withoutComments walks the text with a small state machine that blanks comments to spaces
 * while every other character and every line break stays in place. That is what lets matchesByLine
 * split the result into lines and report numbers that match the file on disk. cjkPattern hands
 * every caller one compiled pattern.
 */
#include "qml_scan.h"

#include <QDir>
#include <QFile>

namespace ks::test {

QStringList scannedQmlFiles() {
    // The views and, one folder down, the tool screens (tools/X.qml).
    const QDir root(QStringLiteral(KS_QML_SOURCE_DIR));
    QStringList files = root.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    // Only one level of folders is searched; files deeper down are not listed. Names are sorted
    // within each level, top-level files first.
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& f : QDir(root.filePath(folder))
                                    .entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name))
            files.append(folder + QLatin1Char('/') + f);
    return files;
}

QString readQml(const QString& fileName) {
    // The name is taken relative to the source folder; a file that cannot be opened gives an empty
    // string.
    QFile file(QStringLiteral(KS_QML_SOURCE_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString withoutComments(const QString& source) {
    QString code = source;
    // quote remembers which character opened the current string, so the other quote kinds inside
    // it do not end it.
    enum class State { Code, String, LineComment, BlockComment } state = State::Code;
    QChar quote;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        switch (state) {
        case State::Code:
            if (c == u'"' || c == u'\'' || c == u'`') {
                state = State::String;
                quote = c;
            } else if (c == u'/' && next == u'/') {
                state = State::LineComment;
                // Only the first slash is blanked here; the second is blanked on the next pass in
                // the LineComment state.
                code[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = State::BlockComment;
                code[i] = u' ';
                code[++i] = u' ';
            }
            break;
        case State::String:
            // Skipping the escaped character keeps e.g. "a\"b" one string instead of ending it at
            // the backslash-quote.
            if (c == u'\\')
                ++i; // the escaped character cannot end the string
            else if (c == quote)
                state = State::Code;
            break;
        case State::LineComment:
            // The newline itself is kept, so the line count never changes.
            if (c == u'\n')
                state = State::Code;
            else
                code[i] = u' ';
            break;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                code[i] = u' ';
                code[++i] = u' ';
                state = State::Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        }
    }
    return code;
}

QStringList matchesByLine(const QString& code, const QRegularExpression& pattern) {
    QStringList found;
    // Empty lines stay in the list, so index n is line n + 1 of the source.
    const QStringList lines = code.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines.at(n).contains(pattern))
            found << QStringLiteral("line %1: %2").arg(n + 1).arg(lines.at(n).trimmed());
    }
    return found;
}

const QRegularExpression& cjkPattern() {
    // CJK radicals, punctuation, kana and ideographs; Hangul; compatibility ideographs;
    // full-width forms; the supplementary ideographs.
    static const QRegularExpression pattern(
        QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{AC00}-\\x{D7AF}\\x{F900}-\\x{FAFF}"
                       "\\x{FF00}-\\x{FFEF}\\x{20000}-\\x{3134F}]"));
    return pattern;
}

} // namespace ks::test
