#pragma once

#include <QHash>
#include <QString>
#include <utility>

namespace ks {

// The settings page's texts and those of its dialogs, Chinese and English, read through
// WorkbenchTexts like the rest of the workbench's.
const QHash<QString, std::pair<QString, QString>>& settingsTextTable();

} // namespace ks
