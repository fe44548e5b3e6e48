#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ks {

// The framing both ends of the capsule link speak: a 32-bit little-endian length, then that
// many bytes of UTF-8 JSON. Nothing separates frames.
namespace CapsuleFrame {

inline constexpr quint32 kMaxBody = 65536;

// The 4 length bytes followed by the body; empty when the body cannot be framed (empty or
// above kMaxBody), since the reader would drop the length and then read the body as frames.
QByteArray encode(const QByteArray& body);
QByteArray lengthPrefix(quint32 length);

} // namespace CapsuleFrame

// Cuts a byte stream into frame bodies as bytes arrive, in any pieces. A length of 0 or above
// kMaxBody is dropped with only its 4 bytes consumed; the stream is not resynchronised beyond
// that, which is what the other end expects.
class CapsuleFrameReader {
public:
    void append(const QByteArray& bytes) { _buffer.append(bytes); }
    // The next complete body, or nothing until more bytes arrive.
    std::optional<QByteArray> next();
    // Bytes of an incomplete frame still waiting.
    qsizetype pending() const { return _buffer.size(); }
    int droppedLengths() const { return _dropped; }
    void clear() { _buffer.clear(); }

private:
    QByteArray _buffer;
    int _dropped = 0;
};

// The local server name of the capsule link. On Windows Qt maps the bare name to
// \\.\pipe\Kestrova_Capsule; elsewhere the socket sits in the user's runtime folder
// ($XDG_RUNTIME_DIR, private to the user) when there is one, else in a 0700 folder of the
// user's own (kestrova-<uid> in the temporary folder, or ~/.cache/kestrova).
QString capsuleLinkName();

} // namespace ks
