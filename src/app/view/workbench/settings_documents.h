#pragma once

#include <QString>

namespace ks {

// The fixed texts of the settings page's two text dialogs (Chinese in both languages).
class SettingsDocuments {
public:
    static QString agreement();
    static QString policy();
};

} // namespace ks
