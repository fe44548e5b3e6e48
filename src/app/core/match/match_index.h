#pragma once

#include "app/core/match/matcher.h"
#include "app/core/match/name_masks.h"
#include "app/core/match/subsequence_test.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QThreadPool;

namespace ks {

// Many names folded once, searched per keystroke for the best few. Bit masks reject most
// names unread; names that cannot beat the current best few are not scored; and a query
// that extends the previous one only revisits the names that one could have matched.
// Searches keep state between keystrokes: one caller at a time. A long list is searched in
// shares on a few threads of the index's own, so a keystroke waits for a fraction of it.
class MatchIndex {
public:
    MatchIndex();
    ~MatchIndex();
    MatchIndex(const MatchIndex&) = delete;
    MatchIndex& operator=(const MatchIndex&) = delete;

    struct Hit {
        int item = 0; // the order the name was added in
        Match match;  // score includes the item's boost
    };
    // Extra points per item (launch history); cheapest when sorted by item.
    using Boosts = std::vector<std::pair<int, int>>;

    void reserve(int names, int characters);
    int add(QStringView name);
    int size() const { return static_cast<int>(_masks.size()); }

    // What the last search did, for benchmarks.
    struct Stats {
        int visited = 0;  // names whose bits were read
        int admitted = 0; // names the bits did not rule out
        int scored = 0;   // names run through the matcher
        bool narrowed = false;
    };
    Stats lastStats() const { return _stats; }

    // Splits a search into up to shares parts, each of at least minShare names, run at once.
    // One share keeps every search on the caller's thread.
    void setParallelism(int shares, int minShare);

    // The best limit names, best first; equal scores keep the order names were added in.
    QList<Hit> search(QStringView query, MatchOptions options, int limit,
                      const Boosts& boosts = {});

private:
    NameView view(int item) const;
    // Asks for what the subsequence test reads of a name before it is read.
    void prefetchName(int item, bool readings) const;

    QString _text;
    QByteArray _flags;
    std::vector<std::uint16_t> _readingSets;
    std::vector<quint32> _offsets{0};
    // Read for every name when a query is new: what any character starts with, and every
    // letter on offer (the same as in the masks).
    struct Letters {
        std::uint32_t entry;
        std::uint32_t all;
    };
    std::vector<Letters> _letters;
    // Read for the names the letters admit, so small.
    std::vector<NameMasks> _masks;
    // Read only for the names the masks admit.
    std::vector<WidePairs> _wide;
    Matcher _matcher;

    // One part of a search: its names admitted by the masks with the most they could score
    // (boost included), the same sorted best first, and which of them remain candidates;
    // reused between keystrokes.
    struct Admitted {
        int ceiling;
        int item;
        std::uint32_t slot : 31;    // in admitted
        std::uint32_t readings : 1; // some character has pinyin readings
    };
    using Scored = std::pair<int, int>; // score, item
    struct Share {
        Matcher matcher;
        std::vector<int> passed; // the names whose letters fit a new query
        std::vector<Admitted> admitted;
        std::vector<Admitted> sorted;
        std::vector<int> counts;    // names per ceiling
        std::vector<int> starts;    // where each ceiling of a band starts in sorted
        std::vector<Scored> best;   // a heap, the weakest on top
        std::vector<char> ruledOut; // by slot: proven not to match
        std::vector<int> kept;      // admitted and not ruled out, in the order names were added
        int scored = 0;
    };
    struct Search;
    void searchShare(Share& share, const Search& search, int begin, int end);

    std::vector<std::unique_ptr<Share>> _shares;
    int _maxShares = 1;
    int _minShare = 1;
    std::unique_ptr<QThreadPool> _pool;

    // Names the last query may have matched (every name it did not rule out).
    MatchQuery _lastQuery;
    MatchOptions _lastOptions;
    std::vector<int> _candidates;
    std::vector<int> _kept; // the next _candidates, reused
    bool _candidatesValid = false;
    Stats _stats;
};

} // namespace ks
