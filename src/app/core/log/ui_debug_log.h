#pragma once

#include <QByteArray>
#include <QString>

namespace ks {

// The UI debug log: ks_ui_debug.log in the log folder (UserFiles::logFolder(), private to the
// user), "<local ISO time> <text>" per line. Never fails. Beyond kRotateBytes the file becomes
// ks_ui_debug.log.1 (replacing the older copy) and a new one is started.
class UiDebugLog {
public:
    static constexpr qint64 kRotateBytes = 5 * 1024 * 1024;
    static QString filePath();
    static void append(const QString& text);
    // The same for a line that is UTF-8 already (a backend answer as it arrived): no round
    // trip through a decoded text.
    static void appendUtf8(const QByteArray& text);
};

} // namespace ks
