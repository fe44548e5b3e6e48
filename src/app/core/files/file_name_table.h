#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace ks {

// The in-memory file index: an ordered list of {lower-case name, full path} kept compact for
// the query that runs on every keystroke. All names live in one UTF-8 buffer, each followed by
// a NUL, so a query is one forward substring search over contiguous memory that stops at the
// requested number of hits; paths are stored as a shared folder plus the entry's own tail and
// only the hits are turned into strings.
class FileNameTable {
public:
    qsizetype size() const { return static_cast<qsizetype>(_nameEnd.size()); }
    bool isEmpty() const { return _nameEnd.empty(); }
    void clear();
    void reserve(qsizetype entries);
    // Bytes the table holds in memory: its buffers as allocated, the folder texts included.
    qsizetype memoryBytes() const;

    // Adds an entry found by a scan: `folder` is the id from folderId(), `name` the entry's
    // own name in UTF-8, which becomes both the path's tail and the lower-case name.
    quint32 folderId(const QString& folderWithSeparator);
    void appendScanned(quint32 folder, const QByteArray& name);
    // Adds an entry as stored in the index file; the path is kept exactly as given.
    void append(const QString& lowerName, const QString& path);

    QString nameAt(qsizetype i) const;
    QString pathAt(qsizetype i) const;

    // The paths of the first `limit` entries, in order, whose name contains `needle`
    // (compared exactly: callers lower-case it as the names are).
    QStringList query(const QString& needle, int limit) const;
    // The same answer by the plain walk over every entry; odd queries go this way and tests
    // hold the fast search to it.
    QStringList queryByWalk(const QString& needle, int limit) const;

private:
    void _appendName(const QString& lowerName);
    void _appendTail(quint32 folder, QStringView tail);
    // Positions of the needle's two least common bytes in the names (the same one twice for
    // a one-byte needle).
    void _rarestBytes(const QByteArray& needle, size_t* first, size_t* second) const;

    QByteArray _names;               // UTF-8 lower-case names, each followed by '\0'
    std::vector<quint32> _nameEnd;   // offset of the NUL after entry i
    std::vector<qsizetype> _oddName; // sorted ids of names with broken surrogates
    QStringList _oddNameText;        // their exact text, parallel to _oddName

    QStringList _folders; // distinct path prefixes, separator included
    QString _lastFolder;  // folder lookup cache: scans add folder by folder
    quint32 _lastFolderId = 0;
    std::vector<quint32> _pathFolder;
    QString _tails; // path tails, back to back
    std::vector<quint32> _tailEnd;

    // How often each byte occurs in the names, counted on the first query after a change.
    // Queries run on one thread (the index's owner), so a lazily filled cache is safe.
    mutable std::array<quint32, 256> _byteCounts{};
    mutable bool _byteCountsValid = false;
};

} // namespace ks
