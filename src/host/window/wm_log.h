#pragma once

#include "platform/platform.h"

#include <string>

namespace ks {

// ks_wm.log in the log folder (private to the user): one line per size change of the
// top-level window. The file is opened for each line, so other processes (the capsule) may
// append too; a line that cannot be written is skipped.
class WmLog {
public:
    static void size(int width, int height, const platform::Rect& rect);
    static std::string filePath();
};

} // namespace ks
