#pragma once

#include "platform/shell.h"

#include <QString>
#include <QStringList>

namespace ks::platform::linux_impl {

// The program and arguments a desktop entry's Exec line starts (field codes removed), or an
// empty list when the file is no launchable application entry.
QStringList desktopEntryCommand(const QString& desktopFile);

// xdg-open, the freedesktop file manager interface on the session bus, desktop entries.
class LinuxShell final : public Shell {
public:
    void openPath(const std::string& path, Done done = {}) override;
    void revealPath(const std::string& path, Done done = {}) override;
    void launchApp(const std::string& path, Done done = {}) override;
    void openUrl(const std::string& url, Done done = {}) override;

    // How long the file manager may take to answer before the folder is opened instead.
    static constexpr int kRevealTimeoutMs = 3000;
};

} // namespace ks::platform::linux_impl
