/*
 * Appends timestamped error records to a file in the error log folder, creating the folder on
 * every append. Its own failures are reported only as developer-log warnings.
 */
#include "app/core/log/error_log.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/text_file.h"

#include <QDateTime>
#include <QDir>

namespace ks {

QString ErrorLog::errLogFile() {
    const QString folder = Paths::errorLogFolder();
    if (!QDir().mkpath(folder))
        KSLog::w(QStringLiteral("cannot create error log folder %1").arg(folder));
    return Paths::joinFile(folder, QStringLiteral("kestrova_err.log"));
}

void ErrorLog::appendRecord(const QString& tag, const QString& text, const QString& stack) {
    QString record = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + tag + u'\n' +
                     text + u'\n';
    // A null stack adds no line, while an empty but non-null stack adds an empty line.
    if (!stack.isNull())
        record += stack + u'\n';
    const QString error = TextFile::append(errLogFile(), record.toUtf8());
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("error log write failed: %1").arg(error));
}

} // namespace ks
