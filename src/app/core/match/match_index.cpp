#include "app/core/match/match_index.h"

#include <algorithm>
#include <climits>
#include <queue>

namespace ks {

void MatchIndex::reserve(int names, int characters) {
    _text.reserve(characters);
    _flags.reserve(characters);
    _readingSets.reserve(static_cast<size_t>(characters));
    _offsets.reserve(static_cast<size_t>(names) + 1);
    _masks.reserve(static_cast<size_t>(names));
}

int MatchIndex::add(QStringView name) {
    foldName(name, _text, _flags, _readingSets);
    _offsets.push_back(static_cast<quint32>(_text.size()));
    _masks.push_back(NameMasks::of(view(size())));
    _candidatesValid = false;
    return size() - 1;
}

NameView MatchIndex::view(int item) const {
    const quint32 begin = _offsets[item];
    return {reinterpret_cast<const char16_t*>(_text.utf16()) + begin,
            reinterpret_cast<const std::uint8_t*>(_flags.constData()) + begin,
            _readingSets.data() + begin, static_cast<int>(_offsets[item + 1] - begin)};
}

bool MatchIndex::hasInOrder(int item, const std::vector<char32_t>& points) const {
    const NameView name = view(item);
    size_t next = 0;
    for (int i = 0; i < name.length && next < points.size(); ++i) {
        if (name.flags[i] & NameFlag::Continuation)
            continue;
        char32_t cp = name.text[i];
        if (QChar::isHighSurrogate(cp) && i + 1 < name.length &&
            QChar::isLowSurrogate(name.text[i + 1]))
            cp = QChar::surrogateToUcs4(name.text[i], name.text[i + 1]);
        if (cp == points[next])
            ++next;
    }
    return next == points.size();
}

QList<MatchIndex::Hit> MatchIndex::search(QStringView queryText, MatchOptions options, int limit,
                                          const Boosts& unsortedBoosts) {
    const MatchQuery query(queryText);
    if (query.isEmpty() || limit <= 0) {
        _candidatesValid = false;
        return {};
    }
    Boosts sortedCopy;
    const bool sorted = std::is_sorted(unsortedBoosts.begin(), unsortedBoosts.end());
    if (!sorted) {
        sortedCopy = unsortedBoosts;
        std::sort(sortedCopy.begin(), sortedCopy.end());
    }
    const Boosts& boosts = sorted ? unsortedBoosts : sortedCopy;
    auto boostOf = [&boosts](int item) {
        const auto it = std::lower_bound(boosts.begin(), boosts.end(), std::pair(item, INT_MIN));
        return it != boosts.end() && it->first == item ? it->second : 0;
    };

    const bool narrow = _candidatesValid && options == _lastOptions && query.extends(_lastQuery);
    const QueryMasks masks(query);
    _matcher.setOptions(options);
    _matcher.setQuery(queryText);

    // Characters that only ever match themselves must appear in order: all of them in a name
    // without readings, the ones that are not Latin letters in any name.
    std::vector<char32_t> literal;
    for (char32_t cp : query.codePoints()) {
        if (cp < U'a' || cp > U'z')
            literal.push_back(cp);
    }

    // Cheap bits first: admit, and note the most each name could score.
    _admitted.clear();
    const int total = narrow ? static_cast<int>(_candidates.size()) : size();
    _stats = {total, 0, 0, narrow};
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (int n = 0; n < total; ++n) {
        const int item = narrow ? _candidates[n] : n;
        const NameMasks& name = _masks[item];
        if (!masks.admits(name, options.fuzzy))
            continue;
        const int ceiling = masks.ceiling(name) + (boosts.empty() ? 0 : boostOf(item));
        lowest = std::min(lowest, ceiling);
        highest = std::max(highest, ceiling);
        _admitted.push_back({ceiling, item});
    }
    _stats.admitted = static_cast<int>(_admitted.size());

    // Best ceilings first (a counting sort: ceilings span a few thousand values at most), so
    // the scan can stop at the first name that could not make the list.
    _sorted.resize(_admitted.size());
    if (!_admitted.empty()) {
        _counts.assign(static_cast<size_t>(highest - lowest) + 2, 0);
        for (const Admitted& a : _admitted)
            ++_counts[static_cast<size_t>(highest - a.ceiling) + 1];
        for (size_t i = 1; i < _counts.size(); ++i)
            _counts[i] += _counts[i - 1];
        for (const Admitted& a : _admitted)
            _sorted[static_cast<size_t>(_counts[static_cast<size_t>(highest - a.ceiling)]++)] = a;
    }

    // The weakest of the best so far sits on top.
    using Scored = std::pair<int, int>; // score, item
    auto worse = [](const Scored& a, const Scored& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    };
    std::priority_queue<Scored, std::vector<Scored>, decltype(worse)> best(worse);
    // Names proven not to match; every other admitted name stays a candidate.
    _ruledOut.resize(static_cast<size_t>(size()), false);
    std::vector<int> ruledOut;
    for (size_t n = 0; n < _sorted.size(); ++n) {
        const auto [ceiling, item] = _sorted[n];
        const int boost = boosts.empty() ? 0 : boostOf(item);
        Matcher::Hints hints;
        if (static_cast<int>(best.size()) == limit) {
            const auto [lowestScore, lowestItem] = best.top();
            // Nothing from here on can get in: not ruled out, only outranked.
            if (ceiling < lowestScore)
                break;
            // A tie goes to the name added first.
            if (ceiling == lowestScore && item > lowestItem)
                continue;
            // A kind below the weakest kept one cannot get in either.
            const int leastKind = (lowestScore - boost) / kKindSpan;
            if (leastKind >= static_cast<int>(MatchKind::Prefix))
                hints.least = MatchKind::Prefix;
        }
        const NameMasks& name = _masks[item];
        const bool literalOnly = !name.han || !options.pinyin;
        hints.mayRun = masks.mayRun(name);
        Matcher::Scored scored;
        if (literalOnly ? hasInOrder(item, query.codePoints())
                        : (literal.empty() || hasInOrder(item, literal))) {
            ++_stats.scored;
            scored = _matcher.score(view(item), hints);
        }
        if (scored.belowLeast)
            continue;
        if (!scored.matched) {
            ruledOut.push_back(item);
            _ruledOut[static_cast<size_t>(item)] = true;
            continue;
        }
        best.push({scored.score + boost, item});
        if (static_cast<int>(best.size()) > limit)
            best.pop();
    }
    // Kept in the order names were added, so the next keystroke reads the masks front to back.
    std::vector<int>& kept = _kept;
    kept.clear();
    kept.reserve(_admitted.size() - ruledOut.size());
    for (const Admitted& a : _admitted) {
        if (!_ruledOut[static_cast<size_t>(a.item)])
            kept.push_back(a.item);
    }
    for (int item : ruledOut)
        _ruledOut[static_cast<size_t>(item)] = false;
    _candidates.swap(kept);
    _candidatesValid = true;
    _lastQuery = query;
    _lastOptions = options;

    QList<Hit> hits(static_cast<qsizetype>(best.size()));
    for (qsizetype i = hits.size() - 1; i >= 0; --i) {
        const auto [score, item] = best.top();
        best.pop();
        hits[i].item = item;
        hits[i].match = *_matcher.match(view(item));
        hits[i].match.score = score;
    }
    return hits;
}

} // namespace ks
