#pragma once

#include "app/core/match/match_query.h"
#include "app/core/match/name_text.h"

#include <cstdint>

namespace ks {

// Which characters a name offers, as bits: letters and digits one bit each, everything else
// hashed into the rest. A query asking for a bit the name lacks cannot match it, which
// rejects most of a long list in a nanosecond per name.
struct NameMasks {
    std::uint64_t first = 0;  // what the first character can be (its pinyin initials too)
    std::uint64_t starts = 0; // what a word can start with
    std::uint64_t entry = 0;  // what any character can start with
    std::uint64_t all = 0;    // every letter on offer, inside readings too
    bool han = false;         // some character matches by pinyin

    static NameMasks of(const NameView& name);
};

std::uint64_t maskBit(char32_t codePoint);

// The bits a query needs: its first character from entry, the rest from all.
struct QueryMasks {
    std::uint64_t first = 0;
    std::uint64_t rest = 0;

    explicit QueryMasks(const MatchQuery& query);
    bool admits(const NameMasks& name) const {
        return (name.entry & first) && (name.all & rest) == rest;
    }
};

} // namespace ks
