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

    // The best limit names, best first; equal scores keep the order names were added in.
    QList<Hit> search(QStringView query, MatchOptions options, int limit,
                      const Boosts& boosts = {});

private:
    NameView view(int item) const;
    bool mayMatchGreedily(int item, const MatchQuery& query) const;

    QString _text;
    QByteArray _flags;
    std::vector<quint32> _offsets{0};
    std::vector<NameMasks> _masks;
    Matcher _matcher;

    // Names the last query may have matched (every name it did not rule out).
    MatchQuery _lastQuery;
    MatchOptions _lastOptions;
    std::vector<int> _candidates;
    bool _candidatesValid = false;
};

} // namespace ks
