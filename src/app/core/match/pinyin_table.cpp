#include "app/core/match/pinyin_table.h"

#include <algorithm>
#include <iterator>

namespace ks {

namespace {
#include "pinyin_data.inc"
} // namespace

PinyinTable::Readings PinyinTable::readings(char32_t codePoint) {
    // Runs are sorted by their first code point; find the last run starting at or before it.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), codePoint,
                                        [](char32_t cp, const Run& run) { return cp < run.first; });
    if (after == std::begin(kRuns))
        return {};
    const Run& run = *std::prev(after);
    if (codePoint - run.first >= run.count)
        return {};
    const std::uint16_t set = kCodes[run.offset + (codePoint - run.first)];
    const std::uint32_t begin = kSetStarts[set];
    return {kSetItems + begin, static_cast<int>(kSetStarts[set + 1] - begin)};
}

std::string_view PinyinTable::syllable(std::uint16_t id) {
    if (id >= std::size(kSyllableOffsets))
        return {};
    return std::string_view(kSyllableText + kSyllableOffsets[id]);
}

} // namespace ks
