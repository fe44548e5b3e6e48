#pragma once

// The platform seam: small Qt-free interfaces (UTF-8 std::string, plain structs, std::function
// callbacks) with one implementation per platform under linux/ and windows/, and scriptable
// fakes under fake/. Nothing outside this folder includes X11, xcb, D-Bus or Win32 headers.

#include <cstdint>
#include <string>

namespace ks::platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

} // namespace ks::platform
