#pragma once

#include "app/core/match/name_text.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ks {

// Whether a query can land on a name at all: every query character on a unit, in order, a
// unit taking its own character or the start of one of its readings. Every match, run or
// scattered, is such a landing, so a name without one is ruled out at a few nanoseconds a
// character instead of being scored. The query positions reached so far are one word of
// bits, and a reading extends them all at once.
class SubsequenceTest {
public:
    // Longer queries are not tested: every name may match them.
    static constexpr int kMaxQuery = 63;

    void setQuery(const std::vector<char32_t>& query);
    // False only when the name cannot match; readings: its Han characters' readings count
    // (pinyin is on and it has some), else only its text is read.
    bool mayMatch(const NameView& name, bool readings) const;

private:
    std::uint64_t positionsOf(char32_t codePoint) const {
        if (codePoint < 128)
            return _ascii[codePoint];
        for (const auto& [cp, bits] : _others) {
            if (cp == codePoint)
                return bits;
        }
        return 0;
    }

    // Bit j: query character j is this letter.
    std::uint64_t _ascii[128] = {};
    // The same for a reading's letters: its v also stands for a typed u (ü).
    std::uint64_t _reading[128] = {};
    std::vector<std::pair<char32_t, std::uint64_t>> _others;
    int _size = 0;
    // A query character beyond the first 65,536 lands only on a surrogate pair read whole.
    bool _pairs = false;
};

} // namespace ks
