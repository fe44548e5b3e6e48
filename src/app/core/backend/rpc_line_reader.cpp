#include "app/core/backend/rpc_line_reader.h"

#include <QJsonDocument>
#include <QString>
#include <algorithm>
#include <utility>

namespace ks {

RpcLineReader::RpcLineReader(qsizetype maxLineBytes) : _max(maxLineBytes) {}

void RpcLineReader::append(const QByteArray& chunk) {
    if (_tooLong)
        return;
    // Between lines the reader holds nothing: the chunk is kept as it came, not copied.
    if (_bytes.isEmpty())
        _bytes = chunk;
    else
        _bytes.append(chunk);
}

RpcLineReader::Result RpcLineReader::next(QByteArray* line) {
    if (_tooLong)
        return Result::tooLong;
    // A line growing over many chunks is searched only in its new bytes.
    const qsizetype lf = _bytes.indexOf('\n', std::max(_start, _searchFrom));
    const qsizetype end = lf < 0 ? _bytes.size() : lf;
    if (end - _start > _max) {
        _tooLong = true;
        _bytes.clear();
        _start = _searchFrom = 0;
        return Result::tooLong;
    }
    if (lf < 0) {
        // What was handed out goes, so only one unfinished line is kept.
        _bytes.remove(0, _start);
        _start = 0;
        _searchFrom = _bytes.size();
        return Result::needMore;
    }
    if (_start == 0 && lf == _bytes.size() - 1) {
        // The usual answer: a chunk that is one whole line becomes the line itself.
        *line = std::move(_bytes);
        line->chop(1);
        _bytes = QByteArray();
        _searchFrom = 0;
        return Result::line;
    }
    *line = _bytes.mid(_start, lf - _start);
    _start = lf + 1;
    return Result::line;
}

QByteArray RpcLineReader::takeRest() {
    QByteArray rest = _tooLong ? QByteArray() : _bytes.mid(_start);
    clear();
    return rest;
}

void RpcLineReader::clear() {
    _bytes.clear();
    _start = _searchFrom = 0;
    _tooLong = false;
}

QJsonDocument RpcLineReader::parse(const QByteArray& line, QJsonParseError* error) {
    QJsonDocument doc = QJsonDocument::fromJson(line, error);
    if (error->error != QJsonParseError::IllegalUTF8String)
        return doc;
    // Only such lines pay for the round trip through a decoded text.
    return QJsonDocument::fromJson(QString::fromUtf8(line).toUtf8(), error);
}

} // namespace ks
