#include "host/debug_log.h"

#include "channel/user_files.h"

#include <QDir>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ks {

namespace {

std::mutex g_mutex;
std::FILE* g_file = nullptr;

// Opens the file when needed; a failure leaves it closed so that the next line tries again.
std::FILE* openLocked() {
    if (!g_file)
        g_file = UserFiles::openPrivateAppendStream(QString::fromStdString(DebugLog::filePath()));
    return g_file;
}

} // namespace

std::uint64_t DebugLog::tickMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::string DebugLog::filePath() {
    return QDir(UserFiles::logFolder()).filePath(QStringLiteral("ks_debug.log")).toStdString();
}

void DebugLog::line(std::string_view message) {
    std::lock_guard lock(g_mutex);
    std::FILE* f = openLocked();
    if (!f)
        return;
    std::fprintf(f, "%llu | %.*s\n", static_cast<unsigned long long>(tickMs()),
                 static_cast<int>(message.size()), message.data());
    if (std::fflush(f) != 0) {
        // The folder may have gone away; start over with a fresh handle next time.
        std::fclose(f);
        g_file = nullptr;
    }
}

void DebugLog::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(needed > 0 ? static_cast<std::size_t>(needed) : 0u, '\0');
    if (needed > 0)
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    line(text);
}

void DebugLog::close() {
    std::lock_guard lock(g_mutex);
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

} // namespace ks
