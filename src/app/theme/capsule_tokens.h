#pragma once

#include <QColor>

namespace ks::tokens {

// Colours and sizes shared by the main window and the capsule.
inline constexpr QRgb kAccent = 0xFF4A90D9;
inline constexpr int kDialogRadius = 16;
inline constexpr int kThemeAnimationMs = 200;
inline constexpr const char* kFontFamily = "MicrosoftYaHei";
// Installed on Linux desktops in its place; Qt falls through the list per glyph.
inline constexpr const char* kFontFallbacks = "Noto Sans CJK SC";

} // namespace ks::tokens
