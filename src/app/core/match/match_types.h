#pragma once

#include <QList>

namespace ks {

struct MatchOptions {
    // Off: only exact, prefix and substring matches.
    bool fuzzy = true;
    // Off: Han characters match only themselves, never their readings.
    bool pinyin = true;

    bool operator==(const MatchOptions&) const = default;
};

// Better kinds rank first whatever their scores inside the kind.
enum class MatchKind {
    Fuzzy = 1,     // the query's characters in order, with gaps
    Substring = 2, // contiguous, starting inside a word
    WordStart = 3, // contiguous from a word start, or every run of it starts a word (acronym)
    Prefix = 4,    // contiguous from the first character
    Exact = 5,     // the whole name
};

struct Match {
    MatchKind kind = MatchKind::Fuzzy;
    // Comparable across names and kinds: higher is better.
    int score = 0;
    // QChar indices in the original name to emphasise, ascending; a Han character matched by
    // its reading and a surrogate pair are emphasised whole.
    QList<int> positions;
};

// Scores of one kind stay below the next kind's, so a kind always outranks the one below it.
constexpr int kKindSpan = 10000;

} // namespace ks
