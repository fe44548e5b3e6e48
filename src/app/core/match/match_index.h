#pragma once

#include "app/core/match/matcher.h"
#include "app/core/match/name_masks.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace ks {

// Many names folded once, searched per keystroke for the best few. Bit masks reject most
// names unread; names that cannot beat the current best few are not scored; and a query
// that extends the previous one only revisits the names that one could have matched.
// Searches keep state between keystrokes: one thread at a time.
class MatchIndex {
public:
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

    // The best limit names, best first; equal scores keep the order names were added in.
    QList<Hit> search(QStringView query, MatchOptions options, int limit,
                      const Boosts& boosts = {});

private:
    NameView view(int item) const;
    // Whether literal appears in the name in order, each character as a whole unit.
    bool hasInOrder(int item, const std::vector<char32_t>& literal) const;

    QString _text;
    QByteArray _flags;
    std::vector<std::uint16_t> _readingSets;
    std::vector<quint32> _offsets{0};
    // Read for every name on every keystroke, so small.
    std::vector<NameMasks> _masks;
    Matcher _matcher;
    // Names admitted by the masks with the most they could score (boost included), then the
    // same sorted best first; reused between keystrokes.
    struct Admitted {
        int ceiling;
        int item;
    };
    std::vector<Admitted> _admitted;
    std::vector<Admitted> _sorted;
    std::vector<int> _counts;

    // Names the last query may have matched (every name it did not rule out).
    MatchQuery _lastQuery;
    MatchOptions _lastOptions;
    std::vector<int> _candidates;
    std::vector<int> _kept;      // the next _candidates, reused
    std::vector<bool> _ruledOut; // by item, all false between searches
    bool _candidatesValid = false;
    Stats _stats;
};

} // namespace ks
