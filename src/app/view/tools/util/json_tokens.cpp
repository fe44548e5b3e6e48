/*
 * Splits JSON text into typed tokens and turns one line into HTML with each token in its colour.
 * tokenize scans left to right and never rejects input. Each token begins where the previous one
 * ended, so together they cover the whole text. An unclosed string runs to the end, and an unknown
 * character becomes a one-character punctuation token. colouredLine tokenizes its line on its own,
 * escapes every piece and keeps runs of spaces visible.
 */
#include "json_tokens.h"

#include <algorithm>

namespace ks::jsontext {

namespace {

// Only the four JSON whitespace characters count here; any other space character becomes a
// one-character punctuation token.
bool isSpace(QChar c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

bool isNumberChar(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
           c == u'-';
}

// Whitespace gets no colour; colouredLine handles whitespace before asking, so it never uses that
// null.
const char* colourOf(TokenType type) {
    switch (type) {
    case TokenType::String:
        return "#6A9955";
    case TokenType::Number:
        return "#B5CEA8";
    case TokenType::Boolean:
    case TokenType::NullToken:
        return "#569CD6";
    case TokenType::Punctuation:
        return "#616161";
    case TokenType::Whitespace:
        break;
    }
    return nullptr;
}

} // namespace

QList<Token> tokenize(QStringView text) {
    QList<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = text[i];
        TokenType type = TokenType::Punctuation;
        if (isSpace(c)) {
            while (i < n && isSpace(text[i]))
                ++i;
            type = TokenType::Whitespace;
        } else if (c == u'"') {
            ++i;
            while (i < n && text[i] != u'"')
                i += text[i] == u'\\' ? 2 : 1;
            // Takes in the closing quote and clamps i to n, so `"a\"b"` is one token of length 6
            // and an unclosed string ends at the end of the text.
            i = std::min(i + 1, n);
            type = TokenType::String;
        } else if (c.isDigit() || c == u'-') {
            // Any run of these characters counts as one number, shape unchecked: "1e+5-" is one
            // token.
            while (i < n && isNumberChar(text[i]))
                ++i;
            type = TokenType::Number;
        } else if (text.mid(i).startsWith(u"true") || text.mid(i).startsWith(u"false")) {
            i += text[i] == u't' ? 4 : 5;
            type = TokenType::Boolean;
        } else if (text.mid(i).startsWith(u"null")) {
            i += 4;
            type = TokenType::NullToken;
        } else {
            ++i; // ":{}[]," and anything else, one character at a time
        }
        tokens.append({type, start, i - start});
    }
    return tokens;
}

// Works on one line at a time, so a string split across lines is read from a fresh start on each
// line.
QString colouredLine(QStringView line) {
    QString html;
    html.reserve(line.size() * 3);
    for (const Token& t : tokenize(line)) {
        QString piece = line.mid(t.start, t.length).toString().toHtmlEscaped();
        if (t.type == TokenType::Whitespace) {
            // Spaces become &nbsp; so indentation survives rich-text layout; tabs pass through
            // unchanged.
            html += piece.replace(u' ', QStringLiteral("&nbsp;"));
            continue;
        }
        html += QStringLiteral("<span style=\"color:%1\">").arg(QLatin1String(colourOf(t.type)));
        html += piece;
        html += QStringLiteral("</span>");
    }
    return html;
}

} // namespace ks::jsontext
