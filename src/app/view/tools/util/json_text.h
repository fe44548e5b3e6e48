#pragma once

#include <QByteArray>
#include <QString>

namespace ks::jsontext {

// Where and why a text is not JSON. Lines and columns count from 1; a column counts
// characters, not bytes.
struct ParseFailure {
    int line = 0;
    int column = 0;
    QString reasonZh;
    QString reasonEn;
};

// A formatted or compressed JSON text, or why the input is not JSON.
struct Outcome {
    bool ok = false;
    QByteArray text; // UTF-8
    ParseFailure failure;
};

// Rewrites one JSON value from its parsed form: members keep their order, a member name
// that occurs twice keeps its first place and its last value, integers keep their digits and
// other numbers take their shortest form that reads back the same. `compact`: no spaces or
// line breaks; otherwise two spaces per level.
Outcome reformat(const QByteArray& utf8, bool compact);

// "第 L 行，第 C 列：reason" / "line L, column C: reason".
QString describe(const ParseFailure& failure, bool zh);

} // namespace ks::jsontext
