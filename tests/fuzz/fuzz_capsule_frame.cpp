// The capsule frame reader against a byte stream cut into pieces of any sizes. The first byte
// says how many of the following bytes are piece sizes (1..256 each, used in turn); the rest is
// the stream. Whatever the cut, the reader must give the bodies, the dropped lengths and the
// waiting bytes that one pass over the whole stream gives.
#include "channel/capsule_frame.h"
#include "fuzz/fuzz_support.h"

#include <QList>
#include <QtEndian>

using namespace ks;

namespace {

struct Frames {
    QList<QByteArray> bodies;
    int dropped = 0;
    qsizetype waiting = 0;
};

// The framing read straight off the whole stream.
Frames readWhole(const QByteArray& stream) {
    Frames out;
    qsizetype at = 0;
    while (stream.size() - at >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(stream.constData() + at);
        if (length == 0 || length > CapsuleFrame::kMaxBody) {
            at += 4;
            ++out.dropped;
            continue;
        }
        if (stream.size() - at - 4 < qsizetype(length))
            break;
        out.bodies.append(stream.mid(at + 4, length));
        at += 4 + qsizetype(length);
    }
    out.waiting = stream.size() - at;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t sizeCount = std::min<std::size_t>(data[0] % 8, size - 1);
    const std::uint8_t* sizes = data + 1;
    const QByteArray stream = fuzz::bytesOf(data + 1 + sizeCount, size - 1 - sizeCount);

    CapsuleFrameReader reader;
    QList<QByteArray> bodies;
    qsizetype appended = 0;
    qsizetype offset = 0;
    for (std::size_t piece = 0; offset < stream.size(); ++piece) {
        const qsizetype length =
            sizeCount == 0 ? stream.size() : qsizetype(sizes[piece % sizeCount]) + 1;
        const QByteArray bytes = stream.mid(offset, length);
        offset += bytes.size();
        const qsizetype before = reader.pending();
        reader.append(bytes);
        appended += bytes.size();
        KS_FUZZ_CHECK(reader.pending() == before + bytes.size());
        KS_FUZZ_CHECK(reader.pending() <= appended);
        qsizetype last = reader.pending();
        while (std::optional<QByteArray> body = reader.next()) {
            KS_FUZZ_CHECK(!body->isEmpty());
            KS_FUZZ_CHECK(quint64(body->size()) <= CapsuleFrame::kMaxBody);
            // The body and its length left the buffer; nothing else may have come in.
            KS_FUZZ_CHECK(reader.pending() <= last - 4 - body->size());
            KS_FUZZ_CHECK(CapsuleFrame::encode(*body) ==
                          CapsuleFrame::lengthPrefix(quint32(body->size())) + *body);
            last = reader.pending();
            bodies.append(*body);
        }
        KS_FUZZ_CHECK(reader.pending() <= last);
    }

    const Frames whole = readWhole(stream);
    KS_FUZZ_CHECK(bodies == whole.bodies);
    KS_FUZZ_CHECK(reader.droppedLengths() == whole.dropped);
    KS_FUZZ_CHECK(reader.pending() == whole.waiting);
    KS_FUZZ_CHECK(reader.pending() < 4 + qsizetype(CapsuleFrame::kMaxBody));
    reader.clear();
    KS_FUZZ_CHECK(reader.pending() == 0 && !reader.next());
    return 0;
}
