/*
 * Looks up pinyin readings in compiled-in tables. A code point maps through sorted runs to a
 * reading set, a set to a slice of syllable ids, and an id to its syllable text. Sets and ids
 * outside the tables give an empty result.
 */
#include "app/core/match/pinyin_table.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace ks {

namespace {
#include "pinyin_data.inc"
} // namespace

PinyinTable::Readings PinyinTable::readings(char32_t codePoint) {
    return readingsOfSet(readingSet(codePoint));
}

PinyinTable::Readings PinyinTable::readingsOfSet(std::uint16_t set) {
    // Set 0 means no readings. A set also needs kSetStarts[set + 1], because its slice ends where
    // the next set begins.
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
    // The length leaves out one byte between each syllable and the next.
    return std::string_view(kSyllableText + kSyllableOffsets[id],
                            kSyllableOffsets[id + 1] - kSyllableOffsets[id] - 1);
}

const char* PinyinTable::spelling(std::uint16_t set) {
    // Built once on first use. Within each set, every syllable is followed by '\0', and the set
    // ends with one more '\0', so a reader walks strings until it meets an empty one.
    struct Spellings {
        std::string text;
        std::vector<std::uint32_t> starts;
        Spellings() {
            const size_t sets = std::size(kSetStarts) - 1;
            for (size_t s = 0; s < sets; ++s) {
                starts.push_back(static_cast<std::uint32_t>(text.size()));
                const Readings readings = readingsOfSet(static_cast<std::uint16_t>(s));
                for (int r = 0; r < readings.count; ++r) {
                    text += syllable(readings.ids[r]);
                    text += '\0';
                }
                text += '\0';
            }
            starts.push_back(static_cast<std::uint32_t>(text.size()));
            text += '\0'; // what a set out of range spells: nothing
        }
    };
    static const Spellings spellings;
    // Any set past the last one gets the trailing empty list.
    if (set >= spellings.starts.size() - 1)
        return spellings.text.data() + spellings.starts.back();
    return spellings.text.data() + spellings.starts[set];
}

} // namespace ks
