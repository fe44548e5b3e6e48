#pragma once

#include <string>
#include <string_view>

namespace ks {

// Reads one text field of a capsule message the way the host always has, without parsing the
// JSON: the first occurrence of the key in double quotes, the next colon, spaces and tabs
// skipped, then a double-quoted value taken up to the next double quote (escapes are not
// interpreted). Anything else (key or colon missing, a value that is not a string) is "".
std::string capsuleMessageField(std::string_view message, std::string_view key);

} // namespace ks
