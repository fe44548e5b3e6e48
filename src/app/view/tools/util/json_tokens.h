#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace ks::jsontext {

enum class TokenType { String, Number, Boolean, NullToken, Punctuation, Whitespace };

struct Token {
    TokenType type;
    qsizetype start;
    qsizetype length;
};

// Splits a JSON text into pieces for colouring only: it never judges the text.
QList<Token> tokenize(QStringView text);

// One line of the result as rich text: each token in its colour, the text escaped.
QString colouredLine(QStringView line);

} // namespace ks::jsontext
