#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class QJsonDocument;
struct QJsonParseError;

namespace ks {

// Cuts the backend's byte stream into its lines, chunk by chunk as the socket hands them over.
// A line is everything before an LF (a CR before it stays and is white space to the JSON
// reader). A line longer than the limit, terminated or not, stops the reader: the connection
// that carries it is no longer trusted, and its bytes are not kept growing.
class RpcLineReader {
public:
    enum class Result { line, needMore, tooLong };

    explicit RpcLineReader(qsizetype maxLineBytes);

    void append(const QByteArray& chunk);
    // The next complete line without its LF into `line`; `needMore` when the bytes left end
    // without an LF; `tooLong` from the first overlong line on, until clear().
    Result next(QByteArray* line);
    // The bytes of an unterminated last line, emptying the reader (the stream has ended).
    QByteArray takeRest();
    void clear();

    // Bytes received and not yet handed out as lines.
    qsizetype pending() const { return _bytes.size() - _start; }
    qsizetype maxLineBytes() const { return _max; }

    // One line's JSON value; JSON allows surrounding white space. Malformed UTF-8 is read with
    // replacement characters rather than losing the line.
    static QJsonDocument parse(const QByteArray& line, QJsonParseError* error);

private:
    qsizetype _max;
    QByteArray _bytes;
    qsizetype _start = 0;      // where the first line not handed out begins
    qsizetype _searchFrom = 0; // bytes before this hold no LF after _start
    bool _tooLong = false;
};

} // namespace ks
