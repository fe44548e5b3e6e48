#pragma once

#include "app/core/match/name_text.h"
#include "app/core/match/pinyin_table.h"

#include <vector>

namespace ks {

// One thing a query character can land on: a code point with its marks, or a Han character
// with its readings.
struct MatchUnit {
    int begin = 0;  // first QChar in the name
    int length = 1; // QChars, marks and surrogate halves included
    char32_t codePoint = 0;
    bool wordStart = false;
    PinyinTable::Readings readings; // empty unless Han and pinyin is on
};

// Splits a folded name into units; the vector is reused across names to spare allocations.
void splitUnits(const NameView& name, bool pinyin, std::vector<MatchUnit>& units);

// Whether query character q may stand for reading letter r (ü is typed v or u).
inline bool readingLetterMatches(char32_t q, char r) {
    return q == static_cast<char32_t>(r) || (r == 'v' && q == U'u');
}

} // namespace ks
