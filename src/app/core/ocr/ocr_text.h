#pragma once

#include <QString>

namespace ks {

// Tidies what the recogniser returns for people to read and copy: Tesseract separates
// Chinese characters by blanks as if they were words, ends lines with stray blanks and
// separates blocks with runs of empty lines. Line breaks themselves are kept.
class OcrText {
public:
    static QString tidy(const QString& raw);
    // Characters written without blanks between them (Han, kana, Hangul, full-width forms).
    static bool isCjk(char32_t c);
};

} // namespace ks
