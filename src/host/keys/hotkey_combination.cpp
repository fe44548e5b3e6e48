/*
 * Converts hotkey text such as "Ctrl+Alt+K" into a platform::Combination and back.
 * parseCombination splits the text at '+' and reads each trimmed part as a modifier name or, once,
 * as a key resolved by keyOf; any other part rejects the whole text. combinationText writes the
 * modifiers in a fixed order and then the key's name, so parsed text comes back normalised:
 * "alt+ctrl+k" becomes "Ctrl+Alt+K".
 */
#include "host/keys/hotkey_combination.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace ks {

namespace {

// F1 through F12 are taken as consecutive codes from here, so Fn is kF1 + n - 1, and
// combinationText reverses that.
constexpr std::uint32_t kF1 = 0xffbe;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

// Strips only spaces from both ends; an all-space part becomes empty, and neither a modifier name
// nor keyOf accepts that.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::optional<std::uint32_t> keyOf(const std::string& token) {
    const std::string t = lower(token);
    if (t == "space")
        return 0x20;
    // Two or three characters, "f" then digits: "f12" gives kF1 + 11, while "f0" or "f13" gives
    // nothing rather than falling through to the single-character case.
    if (t.size() >= 2 && t.size() <= 3 && t[0] == 'f' &&
        std::all_of(t.begin() + 1, t.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
        const int n = std::stoi(t.substr(1));
        if (n >= 1 && n <= 12)
            return kF1 + static_cast<std::uint32_t>(n - 1);
        return std::nullopt;
    }
    // A single visible character is its own code, lower-cased, so "K" and "k" both give 'k'.
    if (t.size() == 1 && std::isprint(static_cast<unsigned char>(t[0])) && t[0] != ' ')
        return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0]));
    return std::nullopt;
}

} // namespace

std::optional<platform::Combination> parseCombination(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A '+' right after a separator is the plus key itself ("Ctrl++").
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        // Only a '+' that is also the last character is kept as the key, so "Ctrl++" splits into
        // "Ctrl" and "+", while "Ctrl++A" yields an empty middle part and fails.
        if (end == start && end != std::string::npos && end + 1 == text.size())
            end = std::string::npos;
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    platform::Combination c;
    bool haveKey = false;
    // Modifiers may repeat and come in any order; a second key-like part fails the !haveKey test
    // and rejects the text.
    for (const std::string& part : parts) {
        const std::string p = lower(part);
        if (p == "ctrl" || p == "control")
            c.ctrl = true;
        else if (p == "alt")
            c.alt = true;
        else if (p == "shift")
            c.shift = true;
        else if (p == "win" || p == "super" || p == "meta")
            c.super = true;
        else if (!haveKey && keyOf(part)) {
            c.key = *keyOf(part);
            haveKey = true;
        } else
            return std::nullopt;
    }
    if (!haveKey)
        return std::nullopt;
    return c;
}

std::string combinationText(const platform::Combination& c) {
    std::string out;
    auto add = [&out](const std::string& part) {
        if (!out.empty())
            out += '+';
        out += part;
    };
    if (c.ctrl)
        add("Ctrl");
    if (c.alt)
        add("Alt");
    if (c.shift)
        add("Shift");
    if (c.super)
        add("Win");
    // Any other key is written as its character upper-cased, the inverse of keyOf's lower-casing.
    if (c.key == 0x20)
        add("Space");
    else if (c.key >= kF1 && c.key < kF1 + 12)
        add("F" + std::to_string(c.key - kF1 + 1));
    else
        add(std::string(1, static_cast<char>(std::toupper(static_cast<int>(c.key)))));
    return out;
}

} // namespace ks
