/*
 * Tests the capsule frame format, in which encodeCapsuleFrame puts a body's length in front of it
 * as four little-endian bytes, and CapsuleFrameReader rebuilds whole frames from bytes fed to it.
 * The reader keeps bytes it has not yet used across feed calls, and next() hands out one complete
 * frame at a time. Length fields outside 1..kMaxCapsuleFrame are skipped four bytes at a time and
 * counted in dropped().
 */
#include "platform/windows/capsule_frames.h"

#include <doctest.h>
#include <vector>

using namespace ks::platform::windows_impl;

namespace {

// Lowest byte first: le32(300) is "\x2c\x01\x00\x00", because 300 is 0x012C.
std::string le32(std::uint32_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
            static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
}

std::vector<std::string> drain(CapsuleFrameReader& reader) {
    std::vector<std::string> out;
    // next() returns an empty optional when no whole frame is buffered, which ends the loop.
    while (auto frame = reader.next())
        out.push_back(*frame);
    return out;
}

} // namespace

TEST_CASE("a frame is its little-endian length followed by the body") {
    CHECK(encodeCapsuleFrame("{}") == le32(2) + "{}");
    const std::string big(300, 'x');
    CHECK(encodeCapsuleFrame(big)->substr(0, 4) == std::string("\x2c\x01\x00\x00", 4));
    CHECK(encodeCapsuleFrame(std::string(kMaxCapsuleFrame, 'a'))->size() == 4 + kMaxCapsuleFrame);
    // An empty body, or one longer than kMaxCapsuleFrame, gives no frame.
    CHECK_FALSE(encodeCapsuleFrame(""));
    CHECK_FALSE(encodeCapsuleFrame(std::string(kMaxCapsuleFrame + 1, 'a')));
}

TEST_CASE("frames arriving in pieces of every size come out whole and in order") {
    const std::string stream = *encodeCapsuleFrame(R"({"cmd":"ready"})") +
                               *encodeCapsuleFrame(R"({"cmd":"button_click","id":"next"})") +
                               *encodeCapsuleFrame("x");
    // Piece sizes run from 1 byte up to the whole stream, so length fields and bodies get split at
    // every possible offset.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        CAPTURE(piece);
        CapsuleFrameReader reader;
        std::vector<std::string> got;
        // The last piece may be shorter than the others; substr clips it to the end of the stream.
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::string_view(stream).substr(at, piece));
            for (auto& frame : drain(reader))
                got.push_back(frame);
        }
        REQUIRE(got.size() == 3);
        CHECK(got[0] == R"({"cmd":"ready"})");
        CHECK(got[1] == R"({"cmd":"button_click","id":"next"})");
        CHECK(got[2] == "x");
        // After the last frame, no bytes are left waiting.
        CHECK(reader.pending() == 0);
    }
}

TEST_CASE("lengths outside 1..65536 lose only their four length bytes") {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> frames;
        std::size_t dropped;
    };
    const std::string ok = *encodeCapsuleFrame("ok");
    // In the bad-length cases the reader drops four bytes and reads a new length right there. For
    // example, le32(0) + le32(0x80000000) drops twice, 8 bytes in all, and then "ok" is read as
    // normal.
    const std::vector<Case> cases = {
        {"zero length", le32(0) + ok, {"ok"}, 1},
        {"one above the limit", le32(kMaxCapsuleFrame + 1) + ok, {"ok"}, 1},
        {"huge length", le32(0xFFFFFFFFu) + ok, {"ok"}, 1},
        {"two bad lengths in a row", le32(0) + le32(0x80000000u) + ok, {"ok"}, 2},
        {"exactly the limit",
         *encodeCapsuleFrame(std::string(kMaxCapsuleFrame, 'z')) + ok,
         {std::string(kMaxCapsuleFrame, 'z'), "ok"},
         0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CapsuleFrameReader reader;
        reader.feed(c.stream);
        CHECK(drain(reader) == c.frames);
        CHECK(reader.dropped() == c.dropped);
    }
}

TEST_CASE("an incomplete frame waits for the rest") {
    CapsuleFrameReader reader;
    reader.feed(le32(5) + "abc");
    CHECK_FALSE(reader.next());
    // The pending count is 4 length bytes plus "abc", 7 in all; the two bytes fed next complete
    // the 5-byte body.
    CHECK(reader.pending() == 7);
    reader.feed("de");
    CHECK(reader.next() == std::optional<std::string>("abcde"));
    CHECK_FALSE(reader.next());
}
