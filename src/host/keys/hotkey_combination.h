#pragma once

#include "platform/hotkeys.h"

#include <optional>
#include <string>

namespace ks {

// "Ctrl+Alt+K" ↔ platform::Combination. Modifier names Ctrl (Control), Alt, Shift and Win
// (Super, Meta), in any order and case; the key is one letter, digit or punctuation character,
// Space, or F1..F12. Anything else (no key, two keys, an unknown name) gives nothing.
std::optional<platform::Combination> parseCombination(const std::string& text);
std::string combinationText(const platform::Combination& c);

} // namespace ks
