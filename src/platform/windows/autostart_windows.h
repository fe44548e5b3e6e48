#pragma once

#include "platform/autostart.h"

#include <string>

namespace ks::platform::windows_impl {

// A value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run: the quoted program path,
// which the shell starts at the user's log-in. Only the current user's hive is touched.
class AutostartWindows final : public Autostart {
public:
    static constexpr const char* kDefaultValueName = "Kestrova";

    explicit AutostartWindows(std::string valueName = kDefaultValueName);
    AutostartResult setEnabled(bool enabled, const std::string& program) override;
    bool isEnabled() const override;

    // What the value holds for `program`; empty when the path cannot be registered (empty,
    // relative, or containing a double quote, which would break the quoting).
    static std::string commandFor(const std::string& program);
    // The value's text, "" when there is none.
    std::string registeredCommand() const;

private:
    std::string _valueName;
};

} // namespace ks::platform::windows_impl
