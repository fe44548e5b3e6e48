#pragma once

#include <QString>

namespace ks {

// The UI debug log: <TEMP>/ks_ui_debug.log, "<local ISO time> <text>" per line. Never fails.
class UiDebugLog {
public:
    static QString filePath();
    static void append(const QString& text);
};

} // namespace ks
