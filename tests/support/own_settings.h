#pragma once

#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"

#include <memory>

namespace ks::platform {
class SecretProtector;
}

namespace ks::test {

// A test's own settings and secrets stores on the files the current environment names,
// installed for the KSSettings and KSScrets facades while it lives: what a test starts reads
// those files afresh, as a new process would. Make it after setting the environment.
class OwnSettings {
public:
    OwnSettings();
    // `protector`: null for the platform's own.
    explicit OwnSettings(std::unique_ptr<platform::SecretProtector> protector);
    ~OwnSettings();

    SettingsStore settings;
    SecretStore secrets;

private:
    KSSettings::Use _useSettings{settings};
    KSScrets::Use _useSecrets{secrets};
};

} // namespace ks::test
