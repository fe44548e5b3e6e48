#pragma once

// The capsule link's framing: a 32-bit little-endian length, then that many bytes of UTF-8
// JSON. Lengths 1..65536 are accepted; a frame with any other length loses only its 4 length
// bytes and the stream goes on from there (it is not resynchronised beyond that).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::platform::windows_impl {

constexpr std::uint32_t kMaxCapsuleFrame = 65536;

// The bytes to write for one message; nothing when its length is outside 1..65536.
std::optional<std::string> encodeCapsuleFrame(std::string_view body);

// Collects bytes as the pipe delivers them (a frame may arrive in any number of pieces) and
// hands out complete frame bodies in order.
class CapsuleFrameReader {
public:
    void feed(std::string_view bytes);
    std::optional<std::string> next();
    // Frames thrown away for a length outside 1..65536.
    std::size_t dropped() const { return _dropped; }
    // Bytes received but not yet part of a complete frame.
    std::size_t pending() const { return _buffer.size() - _start; }

private:
    std::string _buffer;
    std::size_t _start = 0; // consumed prefix, trimmed lazily to keep feeding cheap
    std::size_t _dropped = 0;
};

} // namespace ks::platform::windows_impl
