#include "app/core/match/pinyin_table.h"

#include <algorithm>
#include <iterator>

namespace ks {

namespace {
#include "pinyin_data.inc"
} // namespace

PinyinTable::Readings PinyinTable::readings(char32_t codePoint) {
    return readingsOfSet(readingSet(codePoint));
}

PinyinTable::Readings PinyinTable::readingsOfSet(std::uint16_t set) {
    if (set == 0 || set + 1u >= std::size(kSetStarts))
        return {};
    const std::uint32_t begin = kSetStarts[set];
    return {kSetItems + begin, static_cast<int>(kSetStarts[set + 1] - begin)};
}

std::uint16_t PinyinTable::readingSet(char32_t codePoint) {
    // Runs are sorted by their first code point; find the last run starting at or before it.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), codePoint,
                                        [](char32_t cp, const Run& run) { return cp < run.first; });
    if (after == std::begin(kRuns))
        return 0;
    const Run& run = *std::prev(after);
    if (codePoint - run.first >= run.count)
        return 0;
    return kCodes[run.offset + (codePoint - run.first)];
}

std::string_view PinyinTable::syllable(std::uint16_t id) {
    if (id + 1u >= std::size(kSyllableOffsets))
        return {};
    return std::string_view(kSyllableText + kSyllableOffsets[id],
                            kSyllableOffsets[id + 1] - kSyllableOffsets[id] - 1);
}

} // namespace ks
