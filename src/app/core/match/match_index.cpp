#include "app/core/match/match_index.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <climits>
#include <latch>
#include <mutex>
#include <thread>

namespace ks {

void MatchIndex::reserve(int names, int characters) {
    _text.reserve(characters);
    _flags.reserve(characters);
    _readingSets.reserve(static_cast<size_t>(characters));
    _offsets.reserve(static_cast<size_t>(names) + 1);
    _masks.reserve(static_cast<size_t>(names));
    _letters.reserve(static_cast<size_t>(names));
    _wide.reserve(static_cast<size_t>(names));
}

int MatchIndex::add(QStringView name) {
    foldName(name, _text, _flags, _readingSets);
    _offsets.push_back(static_cast<quint32>(_text.size()));
    const NameView added = view(size());
    _masks.push_back(NameMasks::of(added));
    _letters.push_back({_masks.back().entry, _masks.back().all});
    _wide.push_back(WidePairs::of(added));
    _candidatesValid = false;
    return size() - 1;
}

NameView MatchIndex::view(int item) const {
    const quint32 begin = _offsets[item];
    return {reinterpret_cast<const char16_t*>(_text.utf16()) + begin,
            reinterpret_cast<const std::uint8_t*>(_flags.constData()) + begin,
            _readingSets.data() + begin, static_cast<int>(_offsets[item + 1] - begin)};
}

void MatchIndex::prefetchName(int item, bool readings) const {
    const quint32 begin = _offsets[static_cast<size_t>(item)];
    __builtin_prefetch(_text.constData() + begin);
    if (readings)
        __builtin_prefetch(_readingSets.data() + begin);
}

// What every share of one search reads; written before the shares start.
struct MatchIndex::Search {
    const MatchQuery* query = nullptr;
    const QueryMasks* masks = nullptr;
    SubsequenceTest subsequence;
    const Boosts* boosts = nullptr;
    MatchOptions options;
    int limit = 0;
    bool narrow = false;
    // The best few of all shares together, the weakest on top. Few names ever enter it, so
    // the lock is seldom taken and hardly ever waited for.
    mutable std::mutex lock;
    mutable std::vector<std::pair<int, int>> best;
    // The weakest of the best few as strengthOf gives it, once there are limit of them; the
    // least before. Read without the lock: it only ever rises.
    mutable std::atomic<long long> floor{LLONG_MIN};

    int boostOf(int item) const {
        if (boosts->empty())
            return 0;
        const auto it = std::lower_bound(boosts->begin(), boosts->end(), std::pair(item, INT_MIN));
        return it != boosts->end() && it->first == item ? it->second : 0;
    }
};

namespace {
// How many names ahead the scattered reads are asked for.
constexpr int kAhead = 16;
// The weaker of two scored names: a lower score, or the same score added later.
bool weaker(const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return a.first < b.first || (a.first == b.first && a.second > b.second);
}
// For the heap, whose top is its greatest: the weakest on top.
bool heapOrder(const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return weaker(b, a);
}
// Score and item in one number that orders the way weaker does, so one atomic can hold both.
long long strengthOf(int score, int item) {
    return static_cast<long long>(score) * (1LL << 32) + (INT_MAX - item);
}
int scoreOfStrength(long long strength) {
    return static_cast<int>(strength >> 32);
}
} // namespace

MatchIndex::MatchIndex() {
    // Six shares cut the slowest keystrokes by a quarter against four on a busy machine of
    // fifteen cores, for about a seventh more CPU time; more add little but contention.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    setParallelism(std::clamp(cores, 1, 6), 4096);
}

MatchIndex::~MatchIndex() = default;

void MatchIndex::setParallelism(int shares, int minShare) {
    _maxShares = std::max(1, shares);
    _minShare = std::max(1, minShare);
    if (_maxShares > 1 && !_pool) {
        _pool = std::make_unique<QThreadPool>();
        _pool->setObjectName(QStringLiteral("MatchIndex"));
    }
    if (_pool)
        _pool->setMaxThreadCount(std::max(1, _maxShares - 1));
}

void MatchIndex::searchShare(Share& share, const Search& search, int begin, int end) {
    const QueryMasks& masks = *search.masks;
    const MatchOptions options = search.options;
    const int limit = search.limit;

    // Cheap bits first: admit, and note the most each name could score.
    share.admitted.clear();
    share.scored = 0;
    int lowest = INT_MAX;
    int highest = INT_MIN;
    // The names to look at: the kept ones, or for a new query those whose letters could
    // take it. The letters of all names sit in one small array, so the first pass over them
    // is a quick read even of a long list; it writes every name and counts only the fit.
    const int* list = nullptr;
    int count = 0;
    if (search.narrow) {
        list = _candidates.data() + begin;
        count = end - begin;
    } else {
        share.passed.resize(static_cast<size_t>(end - begin));
        int* passed = share.passed.data();
        for (int n = begin; n < end; ++n) {
            const Letters letters = _letters[static_cast<size_t>(n)];
            passed[count] = n;
            count += (letters.entry & masks.first) && (letters.all & masks.rest) == masks.rest;
        }
        list = passed;
    }
    // One loop with boosts and one without, so the one that runs for every name asks nothing
    // more.
    auto admit = [&]<bool boosted>() {
        for (int n = 0; n < count; ++n) {
            const int item = list[n];
            if (n + kAhead < count) {
                // These names lie scattered over the list: ask for their bits well before
                // they are read, or every one waits for memory.
                const int ahead = list[n + kAhead];
                __builtin_prefetch(&_masks[static_cast<size_t>(ahead)]);
                __builtin_prefetch(&_wide[static_cast<size_t>(ahead)]);
            }
            const NameMasks& name = _masks[static_cast<size_t>(item)];
            if (!masks.admits(name, options.fuzzy))
                continue;
            const WidePairs& wide = _wide[static_cast<size_t>(item)];
            if (masks.others && !masks.admits(wide))
                continue;
            int ceiling = masks.ceiling(name, &wide);
            if (ceiling == QueryMasks::kNoLanding)
                continue;
            if (boosted)
                ceiling += search.boostOf(item);
            lowest = std::min(lowest, ceiling);
            highest = std::max(highest, ceiling);
            share.admitted.push_back(
                {ceiling, item, static_cast<std::uint32_t>(share.admitted.size()), name.han});
        }
    };
    if (search.boosts->empty())
        admit.operator()<false>();
    else
        admit.operator()<true>();

    share.ruledOut.assign(share.admitted.size(), 0);
    // Looks at names best ceiling first; false once nothing further can make the list.
    auto scan = [&](const std::vector<Admitted>& sorted) {
        const size_t count = sorted.size();
        for (size_t k = 0; k < count; ++k) {
            if (k + kAhead < count)
                __builtin_prefetch(&_offsets[static_cast<size_t>(sorted[k + kAhead].item)]);
            if (k + kAhead / 2 < count)
                prefetchName(sorted[k + kAhead / 2].item, sorted[k + kAhead / 2].readings);
            const Admitted& a = sorted[k];
            const int ceiling = a.ceiling;
            const int item = a.item;
            const long long floor = search.floor.load(std::memory_order_relaxed);
            if (floor != LLONG_MIN) {
                // Nothing from here on can get in: not ruled out, only outranked.
                if (ceiling < scoreOfStrength(floor))
                    return false;
                // A tie goes to the name added first.
                if (strengthOf(ceiling, item) < floor)
                    continue;
            }
            const NameView name = view(item);
            std::optional<int> score;
            if (search.subsequence.mayMatch(name, options.pinyin && a.readings)) {
                ++share.scored;
                score = share.matcher.score(name);
            }
            if (!score) {
                share.ruledOut[a.slot] = 1;
                continue;
            }
            const int total = *score + search.boostOf(item);
            if (strengthOf(total, item) < search.floor.load(std::memory_order_relaxed))
                continue;
            const std::lock_guard<std::mutex> guard(search.lock);
            std::vector<Scored>& best = search.best;
            best.push_back({total, item});
            std::push_heap(best.begin(), best.end(), heapOrder);
            if (static_cast<int>(best.size()) > limit) {
                std::pop_heap(best.begin(), best.end(), heapOrder);
                best.pop_back();
            }
            if (static_cast<int>(best.size()) == limit)
                search.floor.store(strengthOf(best.front().first, best.front().second),
                                   std::memory_order_relaxed);
        }
        return true;
    };

    // Best ceilings first, so the scan can stop at the first name that could not make the
    // list. A counting sort (ceilings span a few thousand values at most), done band by band
    // from the top: the scan mostly stops inside the first, and the rest is never sorted.
    if (!share.admitted.empty()) {
        const size_t span = static_cast<size_t>(highest - lowest) + 1;
        share.counts.assign(span, 0); // by distance below the highest ceiling
        for (const Admitted& a : share.admitted)
            ++share.counts[static_cast<size_t>(highest - a.ceiling)];
        size_t wanted = std::max<size_t>(static_cast<size_t>(limit) * 8, 1024);
        for (size_t top = 0; top < span; wanted *= 4) {
            size_t bottom = top;
            size_t inBand = 0;
            while (bottom < span && inBand < wanted)
                inBand += static_cast<size_t>(share.counts[bottom++]);
            // Where each ceiling of the band starts in it; equal ceilings keep their order.
            share.starts.assign(bottom - top, 0);
            for (size_t c = top, at = 0; c < bottom; ++c) {
                share.starts[c - top] = static_cast<int>(at);
                at += static_cast<size_t>(share.counts[c]);
            }
            share.sorted.resize(inBand);
            for (const Admitted& a : share.admitted) {
                const size_t c = static_cast<size_t>(highest - a.ceiling);
                if (c >= top && c < bottom)
                    share.sorted[static_cast<size_t>(share.starts[c - top]++)] = a;
            }
            if (!scan(share.sorted))
                break;
            top = bottom;
        }
    }

    // Kept in the order names were added, so the next keystroke reads the masks front to back.
    share.kept.clear();
    for (const Admitted& a : share.admitted) {
        if (!share.ruledOut[a.slot])
            share.kept.push_back(a.item);
    }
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

    const bool narrow = _candidatesValid && options == _lastOptions && query.extends(_lastQuery);
    const QueryMasks masks(query);
    _matcher.setOptions(options);
    _matcher.setQuery(queryText);

    Search search;
    search.query = &query;
    search.masks = &masks;
    search.subsequence.setQuery(query.codePoints());
    search.boosts = sorted ? &unsortedBoosts : &sortedCopy;
    search.options = options;
    search.limit = limit;
    search.narrow = narrow;

    const int total = narrow ? static_cast<int>(_candidates.size()) : size();
    const int shareCount = std::clamp(total / _minShare, 1, _maxShares);
    while (static_cast<int>(_shares.size()) < shareCount)
        _shares.push_back(std::make_unique<Share>());
    for (int s = 0; s < shareCount; ++s) {
        _shares[s]->matcher.setOptions(options);
        _shares[s]->matcher.setQuery(queryText);
    }
    auto bounds = [&](int s) {
        return static_cast<int>(static_cast<long long>(total) * s / shareCount);
    };
    if (shareCount == 1) {
        searchShare(*_shares[0], search, 0, total);
    } else {
        // The caller's thread takes the first share and waits for the others.
        std::latch done(shareCount - 1);
        for (int s = 1; s < shareCount; ++s) {
            _pool->start([&, s] {
                searchShare(*_shares[s], search, bounds(s), bounds(s + 1));
                done.count_down();
            });
        }
        searchShare(*_shares[0], search, 0, bounds(1));
        done.wait();
    }

    // Shares hold consecutive runs of names, so their kept names join up in order.
    _stats = {total, 0, 0, narrow};
    std::vector<Scored>& merged = search.best;
    _kept.clear();
    for (int s = 0; s < shareCount; ++s) {
        const Share& share = *_shares[s];
        _stats.admitted += static_cast<int>(share.admitted.size());
        _stats.scored += share.scored;
        _kept.insert(_kept.end(), share.kept.begin(), share.kept.end());
    }
    _candidates.swap(_kept);
    _candidatesValid = true;
    _lastQuery = query;
    _lastOptions = options;

    std::sort(merged.begin(), merged.end(),
              [](const Scored& a, const Scored& b) { return weaker(b, a); });
    if (static_cast<int>(merged.size()) > limit)
        merged.resize(static_cast<size_t>(limit));
    QList<Hit> hits(static_cast<qsizetype>(merged.size()));
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const auto [score, item] = merged[static_cast<size_t>(i)];
        hits[i].item = item;
        hits[i].match = *_matcher.match(view(item));
        hits[i].match.score = score;
    }
    return hits;
}

} // namespace ks
