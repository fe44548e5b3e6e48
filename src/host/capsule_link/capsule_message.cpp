/*
 * Pulls one string field out of a capsule message by plain text search; capsuleMessageField
 * returns an empty string for every shape it does not recognise.
 */
#include "host/capsule_link/capsule_message.h"

namespace ks {

std::string capsuleMessageField(std::string_view message, std::string_view key) {
    const std::string quoted = '"' + std::string(key) + '"';
    const std::size_t at = message.find(quoted);
    if (at == std::string_view::npos)
        return {};
    std::size_t i = message.find(':', at + quoted.size());
    if (i == std::string_view::npos)
        return {};
    ++i;
    while (i < message.size() && (message[i] == ' ' || message[i] == '\t'))
        ++i;
    if (i >= message.size() || message[i] != '"')
        return {};
    const std::size_t end = message.find('"', i + 1);
    if (end == std::string_view::npos)
        return {};
    return std::string(message.substr(i + 1, end - i - 1));
}

} // namespace ks
