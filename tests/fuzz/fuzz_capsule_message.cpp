// The capsule message field reader over any message and key. The first byte is the key's
// length (0..31), the key follows, the rest is the message. A value found must be what sits
// between the quotes after the key's colon; nothing found must mean there is no such value.
#include "fuzz/fuzz_support.h"
#include "host/capsule_link/capsule_message.h"

#include <string>
#include <string_view>

using namespace ks;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::string_view key = all.substr(1, keyLength);
    const std::string_view message = all.substr(1 + keyLength);

    const std::string value = capsuleMessageField(message, key);
    KS_FUZZ_CHECK(value.find('"') == std::string::npos);

    // Where the value must come from: the first quoted key, its colon, blanks, a quote.
    const std::string quoted = '"' + std::string(key) + '"';
    const std::size_t at = message.find(quoted);
    if (at == std::string_view::npos) {
        KS_FUZZ_CHECK(value.empty());
        return 0;
    }
    const std::size_t colon = message.find(':', at + quoted.size());
    if (colon == std::string_view::npos) {
        KS_FUZZ_CHECK(value.empty());
        return 0;
    }
    std::size_t open = colon + 1;
    while (open < message.size() && isBlank(message[open]))
        ++open;
    const bool quotedValue = open < message.size() && message[open] == '"' &&
                             message.find('"', open + 1) != std::string_view::npos;
    if (!quotedValue) {
        KS_FUZZ_CHECK(value.empty());
        return 0;
    }
    KS_FUZZ_CHECK(message.substr(open + 1, value.size()) == value);
    KS_FUZZ_CHECK(message[open + 1 + value.size()] == '"');
    return 0;
}
