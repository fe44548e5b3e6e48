#pragma once

#include <QHash>
#include <QString>
#include <utility>

namespace ks {

// The automation page's texts (Chinese, English), read through WorkbenchTexts.
const QHash<QString, std::pair<QString, QString>>& automationTextTable();

} // namespace ks
