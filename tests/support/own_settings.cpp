/*
 * Builds both stores on the facades' file paths; the members declared after them install them as
 * the facades' stores.
 */
#include "support/own_settings.h"

#include "platform/secret_protector.h"

namespace ks::test {

OwnSettings::OwnSettings() : settings(KSSettings::filePath()), secrets(KSScrets::filePath()) {}

OwnSettings::~OwnSettings() = default;

// As above, with the secrets store using the given protector.
OwnSettings::OwnSettings(std::unique_ptr<platform::SecretProtector> protector)
    : settings(KSSettings::filePath()), secrets(KSScrets::filePath(), std::move(protector)) {}

} // namespace ks::test
