// The backend connection's line reader against a byte stream cut into pieces of any sizes, with
// a line limit the input picks (up to 128 bytes, or the connection's own). The first byte picks
// the limit, the second how many of the following bytes are piece sizes (1..256 each, used in
// turn); the rest is the stream. Whatever
// the cut, the reader must hand out the lines one pass over the whole stream finds, stop at the
// first line over the limit, and keep an unfinished last line for the end of the stream. Every
// line then goes through the JSON reading the connection does.
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/rpc_line_reader.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>
#include <QList>
#include <QString>

using namespace ks;

namespace {

struct Lines {
    QList<QByteArray> lines;
    bool tooLong = false;
    QByteArray rest;
};

// The lines read straight off the whole stream.
Lines readWhole(const QByteArray& stream, qsizetype max) {
    Lines out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lf = stream.indexOf('\n', at);
        const qsizetype end = lf < 0 ? stream.size() : lf;
        if (end - at > max) {
            out.tooLong = true;
            return out;
        }
        if (lf < 0)
            break;
        out.lines.append(stream.mid(at, lf - at));
        at = lf + 1;
    }
    out.rest = stream.mid(at);
    return out;
}

void checkParse(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = RpcLineReader::parse(line, &error);
    // A line that decodes to the same text reads the same, malformed UTF-8 or not. (Which
    // error a line that cannot be read reports may differ: a broken sequence and its
    // replacement character stop the reader at different places.)
    QJsonParseError again{};
    const QJsonDocument decoded = RpcLineReader::parse(QString::fromUtf8(line).toUtf8(), &again);
    KS_FUZZ_CHECK((again.error == QJsonParseError::NoError) ==
                  (error.error == QJsonParseError::NoError));
    KS_FUZZ_CHECK(decoded == doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceQtMessages();
    if (size < 2)
        return 0;
    const qsizetype max = data[0] >= 0x80 ? RpcConnection::kMaxLineBytes : qsizetype(data[0]) + 1;
    const std::size_t sizeCount = std::min<std::size_t>(data[1] % 8, size - 2);
    const std::uint8_t* sizes = data + 2;
    const QByteArray stream = fuzz::bytesOf(data + 2 + sizeCount, size - 2 - sizeCount);

    RpcLineReader reader(max);
    QList<QByteArray> lines;
    bool tooLong = false;
    qsizetype offset = 0;
    for (std::size_t piece = 0; offset < stream.size() && !tooLong; ++piece) {
        const qsizetype length =
            sizeCount == 0 ? stream.size() : qsizetype(sizes[piece % sizeCount]) + 1;
        const QByteArray bytes = stream.mid(offset, length);
        offset += bytes.size();
        const qsizetype before = reader.pending();
        reader.append(bytes);
        KS_FUZZ_CHECK(reader.pending() == before + bytes.size());
        QByteArray line;
        for (;;) {
            const qsizetype waiting = reader.pending();
            const RpcLineReader::Result result = reader.next(&line);
            if (result == RpcLineReader::Result::needMore) {
                // Only an unfinished line waits, and never one over the limit.
                KS_FUZZ_CHECK(reader.pending() == waiting);
                KS_FUZZ_CHECK(reader.pending() <= max);
                break;
            }
            if (result == RpcLineReader::Result::tooLong) {
                tooLong = true;
                KS_FUZZ_CHECK(reader.pending() == 0);
                KS_FUZZ_CHECK(reader.next(&line) == RpcLineReader::Result::tooLong);
                break;
            }
            KS_FUZZ_CHECK(!line.contains('\n'));
            KS_FUZZ_CHECK(line.size() <= max);
            KS_FUZZ_CHECK(reader.pending() == waiting - line.size() - 1);
            lines.append(line);
        }
    }

    const Lines whole = readWhole(stream, max);
    KS_FUZZ_CHECK(lines == whole.lines);
    KS_FUZZ_CHECK(tooLong == whole.tooLong);
    const QByteArray rest = reader.takeRest();
    KS_FUZZ_CHECK(rest == whole.rest);
    KS_FUZZ_CHECK(reader.pending() == 0);
    for (const QByteArray& l : lines)
        checkParse(l);
    if (!rest.isEmpty())
        checkParse(rest);

    // After clear() the reader starts afresh, even after an overlong line: a line of the
    // longest length allowed (up to a few bytes) comes out whole.
    reader.clear();
    const QByteArray again(std::min<qsizetype>(max, 8), '1');
    reader.append(again + '\n');
    QByteArray line;
    KS_FUZZ_CHECK(reader.next(&line) == RpcLineReader::Result::line && line == again);
    KS_FUZZ_CHECK(reader.pending() == 0);
    return 0;
}
