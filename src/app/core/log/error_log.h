#pragma once

#include <QString>

namespace ks {

// Records of uncaught errors in <LOCALAPPDATA>/Kestrova/kestrova_err.log.
class ErrorLog {
public:
    static QString errLogFile();
    // "<ISO time> <tag>\n<text>\n" plus "<stack>\n" when a stack is given. A failed write goes
    // to the developer log and never further.
    static void appendRecord(const QString& tag, const QString& text,
                             const QString& stack = QString());
};

} // namespace ks
