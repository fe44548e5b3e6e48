#include "app/core/match/match_index.h"

#include <algorithm>
#include <queue>

namespace ks {

void MatchIndex::reserve(int names, int characters) {
    _text.reserve(characters);
    _flags.reserve(characters);
    _offsets.reserve(static_cast<size_t>(names) + 1);
    _masks.reserve(static_cast<size_t>(names));
}

int MatchIndex::add(QStringView name) {
    foldName(name, _text, _flags);
    _offsets.push_back(static_cast<quint32>(_text.size()));
    _masks.push_back(NameMasks::of(view(size())));
    _candidatesValid = false;
    return size() - 1;
}

NameView MatchIndex::view(int item) const {
    const quint32 begin = _offsets[item];
    return {reinterpret_cast<const char16_t*>(_text.utf16()) + begin,
            reinterpret_cast<const std::uint8_t*>(_flags.constData()) + begin,
            static_cast<int>(_offsets[item + 1] - begin)};
}

bool MatchIndex::mayMatchGreedily(int item, const MatchQuery& query) const {
    // Without readings every character matches only itself: the query must be a subsequence.
    const NameView name = view(item);
    const std::vector<char32_t>& points = query.codePoints();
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
    Boosts sortedCopy;
    const bool sorted = std::is_sorted(unsortedBoosts.begin(), unsortedBoosts.end());
    if (!sorted) {
        sortedCopy = unsortedBoosts;
        std::sort(sortedCopy.begin(), sortedCopy.end());
    }
    const Boosts& boosts = sorted ? unsortedBoosts : sortedCopy;
    const MatchQuery query(queryText);
    if (query.isEmpty() || limit <= 0) {
        _candidatesValid = false;
        return {};
    }
    const bool narrow = _candidatesValid && options == _lastOptions && query.extends(_lastQuery);
    const QueryMasks masks(query);
    _matcher.setOptions(options);
    _matcher.setQuery(queryText);

    // The weakest of the best so far sits on top.
    using Scored = std::pair<int, int>; // score, item
    auto worse = [](const Scored& a, const Scored& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    };
    std::priority_queue<Scored, std::vector<Scored>, decltype(worse)> best(worse);
    std::vector<int> kept;
    const int total = narrow ? static_cast<int>(_candidates.size()) : size();
    kept.reserve(narrow ? _candidates.size() : 1024);
    auto boost = boosts.begin();
    for (int n = 0; n < total; ++n) {
        const int item = narrow ? _candidates[n] : n;
        const NameMasks& name = _masks[item];
        if (!masks.admits(name))
            continue;
        while (boost != boosts.end() && boost->first < item)
            ++boost;
        const int extra = boost != boosts.end() && boost->first == item ? boost->second : 0;
        // The best kind this name could reach, from where the query's first letter may land.
        const MatchKind ceiling = (name.first & masks.first)    ? MatchKind::Exact
                                  : (name.starts & masks.first) ? MatchKind::WordStart
                                                                : MatchKind::Substring;
        const int bound = scoreCeiling(ceiling, query.size()) + extra;
        if (static_cast<int>(best.size()) == limit && bound <= best.top().first) {
            kept.push_back(item); // not ruled out, only outranked
            continue;
        }
        if ((!name.han || !options.pinyin) && !mayMatchGreedily(item, query))
            continue;
        const std::optional<int> score = _matcher.score(view(item));
        if (!score)
            continue;
        kept.push_back(item);
        best.push({*score + extra, item});
        if (static_cast<int>(best.size()) > limit)
            best.pop();
    }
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
