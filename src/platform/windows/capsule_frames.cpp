/*
 * Encodes and decodes length-prefixed frames. The encoder writes the length least significant byte
 * first. The reader keeps one growing buffer with a consumed offset, which next() advances and
 * feed() compacts.
 */
#include "platform/windows/capsule_frames.h"

namespace ks::platform::windows_impl {

std::optional<std::string> encodeCapsuleFrame(std::string_view body) {
    if (body.empty() || body.size() > kMaxCapsuleFrame)
        return std::nullopt;
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string frame;
    frame.reserve(4 + body.size());
    // A length of 300 (0x12C) becomes the bytes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<char>((length >> shift) & 0xFF));
    frame.append(body);
    return frame;
}

void CapsuleFrameReader::feed(std::string_view bytes) {
    // Compacts only when the consumed part is at least half the buffer, for example 60 of 100
    // bytes, so most feeds are plain appends.
    if (_start > 0 && _start >= _buffer.size() / 2) {
        _buffer.erase(0, _start);
        _start = 0;
    }
    _buffer.append(bytes);
}

std::optional<std::string> CapsuleFrameReader::next() {
    while (pending() >= 4) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(_buffer[_start + i]))
                      << (8 * i);
        // Only the 4 length bytes are skipped, and the next 4 bytes are read as a new length.
        if (length == 0 || length > kMaxCapsuleFrame) {
            _start += 4;
            ++_dropped;
            continue;
        }
        // The body is not complete yet. The offset stays at the length, so a later call rereads it
        // once more bytes have arrived.
        if (pending() - 4 < length)
            return std::nullopt;
        std::string body = _buffer.substr(_start + 4, length);
        _start += 4 + length;
        return body;
    }
    return std::nullopt;
}

} // namespace ks::platform::windows_impl
