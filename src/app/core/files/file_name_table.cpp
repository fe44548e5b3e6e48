/*
 * Stores the file index as parallel arrays: lower-case names packed into one NUL-separated UTF-8
 * buffer with end offsets, and paths split into a folder id plus a tail in one UTF-16 buffer.
 * append and appendScanned feed both halves and mark the byte counts stale. query picks the
 * needle's two rarest bytes, scans the name buffer with findNeedle, maps each match back to its
 * entry by binary search over _nameEnd and builds only the hit paths. Names with broken surrogates
 * keep their exact text aside, and empty or broken needles go through queryByWalk.
 */
#include "app/core/files/file_name_table.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Defined only when SSE2 is available, which is always so on x64; otherwise findNeedle runs only
// its memchr loop.
#define KS_NAME_SEARCH_SSE2 1
#endif

namespace ks {

namespace {

// UTF-8 of text holding broken surrogate halves, each written as the byte 0xFF, which no
// valid UTF-8 contains: a needle made of valid text can never match across one.
QByteArray markedUtf8(QStringView text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is encoded together, since converting each half alone would not give the
        // character's UTF-8.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes.append(text.mid(i, 2).toUtf8());
            ++i;
        } else if (c.isSurrogate()) {
            bytes.append('\xFF');
        } else {
            bytes.append(text.mid(i, 1).toUtf8());
        }
    }
    return bytes;
}

constexpr size_t kNoMatch = size_t(-1);

// First start >= `from` where the needle occurs whole in base[0, total). Candidates are
// filtered 16 positions at a time on two of the needle's least common bytes, so common
// letters rarely reach the full comparison.
size_t findNeedle(const char* base, size_t from, size_t total, const QByteArray& needle,
                  size_t first, size_t second) {
    const size_t len = size_t(needle.size());
    // The order of the tests avoids unsigned wrap: with len > total, total - len would become
    // huge.
    if (len > total || from > total - len)
        return kNoMatch;
    const size_t last = total - len; // the last possible start
    const char* n = needle.constData();
    size_t s = from;
#ifdef KS_NAME_SEARCH_SSE2
    const __m128i a = _mm_set1_epi8(n[first]);
    const __m128i b = _mm_set1_epi8(n[second]);
    // Keeping s + 15 <= last makes all 16 lanes valid starts, so the loads at s + first end at
    // most at last + first, inside the buffer since first < len.
    while (s + 15 <= last) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + s + first));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + s + second));
        auto mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
        while (mask != 0) {
            // Bit k of the mask marks start s + k; clearing the lowest bit each round visits
            // candidates in increasing order, so the first hit is the leftmost.
            const size_t at = s + size_t(__builtin_ctz(mask));
            if (std::memcmp(base + at, n, len) == 0)
                return at;
            mask &= mask - 1;
        }
        s += 16;
    }
#endif
    while (s <= last) {
        const void* probe = std::memchr(base + s + first, n[first], last - s + 1);
        if (!probe)
            return kNoMatch;
        // The found byte sits at first bytes past the start, e.g. first = 2 and n[first] found at
        // offset 10 gives start 8.
        const size_t at = size_t(static_cast<const char*>(probe) - base) - first;
        if (std::memcmp(base + at, n, len) == 0)
            return at;
        s = at + 1;
    }
    return kNoMatch;
}

} // namespace

void FileNameTable::clear() {
    *this = FileNameTable();
}

void FileNameTable::reserve(qsizetype entries) {
    _nameEnd.reserve(static_cast<size_t>(entries));
    _pathFolder.reserve(static_cast<size_t>(entries));
    _tailEnd.reserve(static_cast<size_t>(entries));
    _names.reserve(entries * 20);
    _tails.reserve(entries * 20);
}

qsizetype FileNameTable::memoryBytes() const {
    const auto vectorBytes = [](const auto& v) {
        return qsizetype(v.capacity() * sizeof(typename std::decay_t<decltype(v)>::value_type));
    };
    qsizetype bytes =
        sizeof(*this) + _names.capacity() + _tails.capacity() * qsizetype(sizeof(QChar));
    bytes += vectorBytes(_nameEnd) + vectorBytes(_oddName) + vectorBytes(_pathFolder) +
             vectorBytes(_tailEnd);
    bytes += _folders.capacity() * qsizetype(sizeof(QString));
    for (const QString& folder : _folders)
        bytes += folder.capacity() * qsizetype(sizeof(QChar));
    bytes += _oddNameText.capacity() * qsizetype(sizeof(QString));
    for (const QString& text : _oddNameText)
        bytes += text.capacity() * qsizetype(sizeof(QChar));
    return bytes;
}

quint32 FileNameTable::folderId(const QString& folderWithSeparator) {
    // The isEmpty test stops an empty first folder from matching the empty initial _lastFolder and
    // returning id 0 before any folder is stored. Only the last folder is remembered, so one that
    // recurs after another gets a new id.
    if (!_folders.isEmpty() && folderWithSeparator == _lastFolder)
        return _lastFolderId;
    _folders.append(folderWithSeparator);
    _lastFolder = folderWithSeparator;
    _lastFolderId = static_cast<quint32>(_folders.size() - 1);
    return _lastFolderId;
}

void FileNameTable::_appendName(const QString& lowerName) {
    _byteCountsValid = false;
    if (lowerName.isValidUtf16()) {
        _names.append(lowerName.toUtf8());
    } else {
        // size() is still the new entry's index because _nameEnd is pushed below; ids arrive in
        // increasing order, which keeps _oddName sorted for nameAt's binary search.
        _oddName.push_back(size());
        _oddNameText.append(lowerName);
        _names.append(markedUtf8(lowerName));
    }
    _nameEnd.push_back(static_cast<quint32>(_names.size()));
    _names.append('\0');
}

void FileNameTable::_appendTail(quint32 folder, QStringView tail) {
    _pathFolder.push_back(folder);
    _tails.append(tail);
    _tailEnd.push_back(static_cast<quint32>(_tails.size()));
}

void FileNameTable::appendScanned(quint32 folder, const QByteArray& name) {
    const auto* bytes = reinterpret_cast<const uchar*>(name.constData());
    const qsizetype length = name.size();
    qsizetype i = 0;
    // Any byte of 0x80 or above sends the name through QString decoding and the full toLower.
    while (i < length && bytes[i] < 0x80)
        ++i;
    if (i < length) {
        const QString text = QString::fromUtf8(name);
        _appendName(text.toLower());
        _appendTail(folder, text);
        return;
    }
    // Plain ASCII, by far the common case: lower-cased in place, the same as QString::toLower
    // would, without building a string per entry.
    _byteCountsValid = false;
    const qsizetype start = _names.size();
    _names.append(name);
    char* out = _names.data() + start;
    for (qsizetype k = 0; k < length; ++k) {
        if (out[k] >= 'A' && out[k] <= 'Z')
            out[k] = char(out[k] + ('a' - 'A'));
    }
    _nameEnd.push_back(static_cast<quint32>(_names.size()));
    _names.append('\0');
    _pathFolder.push_back(folder);
    // The bytes are all ASCII here, so reading them as Latin-1 gives the same characters as UTF-8
    // decoding.
    _tails.append(QLatin1StringView(name));
    _tailEnd.push_back(static_cast<quint32>(_tails.size()));
}

void FileNameTable::append(const QString& lowerName, const QString& path) {
    qsizetype cut = 0;
    for (qsizetype i = path.size(); i > 0; --i) {
        const QChar c = path.at(i - 1);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            cut = i;
            break;
        }
    }
    const quint32 folder = folderId(path.left(cut));
    _appendName(lowerName);
    _appendTail(folder, QStringView(path).mid(cut));
}

QString FileNameTable::nameAt(qsizetype i) const {
    const auto odd = std::lower_bound(_oddName.begin(), _oddName.end(), i);
    if (odd != _oddName.end() && *odd == i)
        return _oddNameText.at(odd - _oddName.begin());
    // Names are separated by one NUL, so entry i starts one byte past entry i-1's end.
    const quint32 begin = i == 0 ? 0 : _nameEnd[size_t(i - 1)] + 1;
    return QString::fromUtf8(_names.constData() + begin, _nameEnd[size_t(i)] - begin);
}

QString FileNameTable::pathAt(qsizetype i) const {
    // Tails are stored with no separator, so entry i's tail starts exactly where the previous one
    // ends.
    const quint32 begin = i == 0 ? 0 : _tailEnd[size_t(i - 1)];
    const QString& folder = _folders.at(_pathFolder[size_t(i)]);
    QString path;
    path.reserve(folder.size() + (_tailEnd[size_t(i)] - begin));
    path.append(folder);
    path.append(QStringView(_tails).mid(begin, _tailEnd[size_t(i)] - begin));
    return path;
}

QStringList FileNameTable::queryByWalk(const QString& needle, int limit) const {
    QStringList hits;
    // Stops as soon as limit paths are found; an empty needle matches every name, giving the first
    // limit entries.
    for (qsizetype i = 0; i < size() && hits.size() < limit; ++i) {
        if (nameAt(i).contains(needle))
            hits.append(pathAt(i));
    }
    return hits;
}

void FileNameTable::_rarestBytes(const QByteArray& needle, size_t* first, size_t* second) const {
    if (!_byteCountsValid) {
        _byteCounts.fill(0);
        // The counts include the NUL separators and are rebuilt in full on the first query after
        // any append.
        for (const char c : _names)
            ++_byteCounts[static_cast<uchar>(c)];
        _byteCountsValid = true;
    }
    const auto count = [&](size_t i) {
        return _byteCounts[static_cast<uchar>(needle[qsizetype(i)])];
    };
    *first = 0;
    // Ties keep the earlier position, e.g. in "zip" with 'z' rarest, first is 0 and second is
    // whichever of 'i' and 'p' is rarer.
    for (size_t i = 1; i < size_t(needle.size()); ++i) {
        if (count(i) < count(*first))
            *first = i;
    }
    *second = *first;
    for (size_t i = 0; i < size_t(needle.size()); ++i) {
        // The *second == *first test takes the first other position as the starting choice, so a
        // one-byte needle leaves second equal to first.
        if (i != *first && (*second == *first || count(i) < count(*second)))
            *second = i;
    }
}

QStringList FileNameTable::query(const QString& needle, int limit) const {
    // A limit of zero or below, or an empty table, gives no paths.
    if (limit <= 0 || isEmpty())
        return {};
    // UTF-8 is self-synchronising, so for valid text a byte match is a character match; only
    // a needle with broken surrogates needs the walk.
    if (!needle.isValidUtf16())
        return queryByWalk(needle, limit);

    // An empty needle has no byte to filter on; the walk returns the first limit entries.
    if (needle.isEmpty())
        return queryByWalk(needle, limit);
    const QByteArray bytes = needle.toUtf8();
    const char* base = _names.constData();
    const size_t total = static_cast<size_t>(_names.size());
    const size_t len = static_cast<size_t>(bytes.size());
    size_t first = 0;
    size_t second = 0;
    _rarestBytes(bytes, &first, &second);
    QStringList hits;
    size_t from = 0; // no match may start before this
    auto entry = _nameEnd.begin();
    for (;;) {
        const size_t at = findNeedle(base, from, total, bytes, first, second);
        if (at == kNoMatch)
            break;
        // The entry whose name (or closing NUL) holds the match's first byte.
        entry = std::lower_bound(entry, _nameEnd.end(), quint32(at));
        // Stops the search if no entry ends at or after the match; each lookup starts from the
        // previous entry because matches only move forward.
        if (entry == _nameEnd.end())
            break;
        // A match running past the name's end spans two entries: no hit, and no later start
        // inside this name can fit either.
        if (at + len <= *entry) {
            hits.append(pathAt(entry - _nameEnd.begin()));
            if (hits.size() >= limit)
                break;
        }
        // Resumes after this name's NUL: one hit per entry is enough. E.g. with "ab" and "cd" at
        // offsets 0 to 1 and 3 to 4 and NULs at 2 and 5, a match at 1 maps to entry 0 (end 2) and
        // the search resumes at 3.
        from = size_t(*entry) + 1;
        ++entry;
    }
    return hits;
}

} // namespace ks
