#include "app/core/ui_debug_log.h"

#include "app/core/paths.h"
#include "app/core/text_file.h"

#include <QDateTime>

namespace ks {

QString UiDebugLog::filePath() {
    return Paths::joinFile(Paths::temp(), QStringLiteral("ks_ui_debug.log"));
}

void UiDebugLog::append(const QString& text) {
    const QString line =
        QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text + u'\n';
    // Diagnostics only: a failure to write is deliberately ignored.
    (void)TextFile::append(filePath(), line.toUtf8());
}

} // namespace ks
