#pragma once

#include <cstdint>
#include <string_view>

namespace ks {

// The toneless pinyin readings of Han characters (ü spelt v), generated at build time from
// the Unicode Han database. A character's first reading is its usual one.
class PinyinTable {
public:
    // The readings of one code point, as syllable ids; empty for anything not Han.
    struct Readings {
        const std::uint16_t* ids = nullptr;
        int count = 0;
    };

    static Readings readings(char32_t codePoint);
    // The same in two steps, for callers that look a name up once and read it many times:
    // set 0 is "no readings".
    static std::uint16_t readingSet(char32_t codePoint);
    static Readings readingsOfSet(std::uint16_t set);
    static std::string_view syllable(std::uint16_t id);
    // The readings of a set spelt out one after another, each ended by a 0 byte and the last
    // by a second one: a few kilobytes that loops over many names read without chasing ids.
    static const char* spelling(std::uint16_t set);
    // Longest syllable: no query run longer than this can come from one character.
    static constexpr int kMaxSyllableLength = 6;
};

} // namespace ks
