#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads the QML views' sources the way the source checks need them: code with the comments
// blanked out, and where a pattern occurs in it.
namespace ks::test {

// The QML files the source checks cover: every view in src/app/qml and its folders, as paths
// relative to it ("Launcher.qml", "tools/AiToolScreen.qml").
QStringList scannedQmlFiles();
// The file's text; empty (and a failed check) when it cannot be read.
QString readQml(const QString& fileName);

// The source with every comment replaced by spaces; strings, line breaks and everything else
// stay where they were, so positions still point at the same line.
QString withoutComments(const QString& source);

// "line N: <the line>" for every match of `pattern` in `code`.
QStringList matchesByLine(const QString& code, const QRegularExpression& pattern);

// Characters of Chinese, Japanese and Korean text, and their full-width punctuation.
const QRegularExpression& cjkPattern();

} // namespace ks::test
