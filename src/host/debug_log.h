#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

// The host's debug log: ks_debug.log in the log folder (UserFiles::logFolder()), private to
// the user, one "<tick> | <message>" line per entry, flushed at once so a crash loses nothing.
// Safe to call from any thread.
class DebugLog {
public:
    static void line(std::string_view message);
    static void format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Milliseconds of the monotonic clock (time since system start), the tick of every line.
    static std::uint64_t tickMs();
    // The file the log writes to; the folder is read at the first write after a failure, so a
    // test may point TEMP or TMPDIR elsewhere before logging.
    static std::string filePath();
    // Closes the file; the next line opens it again. For tests and shutdown.
    static void close();
};

} // namespace ks
