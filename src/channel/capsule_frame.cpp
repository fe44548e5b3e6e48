/*
 * Frames capsule-link messages as a 4-byte little-endian length followed by the body, and reads
 * such frames back from a buffer.
 */
#include "channel/capsule_frame.h"

#include "platform/private_files.h"

#include <QDir>
#include <QtEndian>

namespace ks {

// A length of 5 gives the bytes 05 00 00 00.
QByteArray CapsuleFrame::lengthPrefix(quint32 length) {
    QByteArray prefix(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, prefix.data());
    return prefix;
}

QByteArray CapsuleFrame::encode(const QByteArray& body) {
    // An empty or oversize body yields an empty array instead of a frame.
    if (body.isEmpty() || quint64(body.size()) > kMaxBody)
        return {};
    return lengthPrefix(quint32(body.size())) + body;
}

std::optional<QByteArray> CapsuleFrameReader::next() {
    while (_buffer.size() >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(_buffer.constData());
        // A zero or oversize length discards just those four bytes, counts one drop, and rescans.
        if (length == 0 || length > CapsuleFrame::kMaxBody) {
            _buffer.remove(0, 4);
            ++_dropped;
            continue;
        }
        // An incomplete frame stays buffered until more bytes arrive.
        if (quint64(_buffer.size()) < 4 + quint64(length))
            return std::nullopt;
        QByteArray body = _buffer.mid(4, length);
        _buffer.remove(0, 4 + length);
        return body;
    }
    return std::nullopt;
}

QString capsuleLinkName() {
    return QDir::fromNativeSeparators(
        QString::fromStdString(platform::privateServerName("Kestrova_Capsule")));
}

} // namespace ks
