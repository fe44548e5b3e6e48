#pragma once

#include "platform/autostart.h"

namespace ks::platform::linux_impl {

// A desktop entry in the XDG autostart folder ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart), which every freedesktop session starts at log-in.
class XdgAutostart : public Autostart {
public:
    AutostartResult setEnabled(bool enabled, const std::string& program) override;
    bool isEnabled() const override;

    // Where the entry lives; empty when neither XDG_CONFIG_HOME nor HOME is set.
    static std::string entryPath();
    // The entry's text for `program`.
    static std::string entryText(const std::string& program);
};

} // namespace ks::platform::linux_impl
