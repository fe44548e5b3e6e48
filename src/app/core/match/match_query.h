#pragma once

#include <QStringView>
#include <cstdint>
#include <vector>

namespace ks {

// A query folded the way names are: case, marks and outer spaces do not count.
class MatchQuery {
public:
    // Longer queries match nothing: no name a launcher shows is found by a paragraph.
    static constexpr int kMaxLength = 256;

    MatchQuery() = default;
    explicit MatchQuery(QStringView text);

    const std::vector<char32_t>& codePoints() const { return _codePoints; }
    int size() const { return static_cast<int>(_codePoints.size()); }
    bool isEmpty() const { return _codePoints.empty(); }
    bool isTooLong() const { return _tooLong; }
    // Whether this query only adds characters at the end of other.
    bool extends(const MatchQuery& other) const;

private:
    std::vector<char32_t> _codePoints;
    bool _tooLong = false;
};

} // namespace ks
