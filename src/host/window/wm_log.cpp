/*
 * Appends one WM_SIZE line to ks_wm.log in the log folder per call, stamped with the tick in
 * milliseconds, and opens the file afresh each time.
 */
#include "host/window/wm_log.h"

#include "channel/user_files.h"
#include "host/debug_log.h"

#include <QDir>
#include <cstdio>

namespace ks {

std::string WmLog::filePath() {
    return QDir(UserFiles::logFolder()).filePath(QStringLiteral("ks_wm.log")).toStdString();
}

void WmLog::size(int width, int height, const platform::Rect& r) {
    // When no stream opens, the line is dropped without a report.
    std::FILE* f = UserFiles::openPrivateAppendStream(QString::fromStdString(filePath()));
    if (!f)
        return;
    std::fprintf(f, "%llu WM_SIZE %dx%d rect=%d,%d,%d,%d\n",
                 static_cast<unsigned long long>(DebugLog::tickMs()), width, height, r.left, r.top,
                 r.right, r.bottom);
    // Closing after each line leaves no handle open between calls.
    std::fclose(f);
}

} // namespace ks
