#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace ks {

// The module's warning sink: the process's developer log, never a file, never failing.
class KSLog {
public:
    static void w(const QString& message);
};

} // namespace ks
