#include "app/core/settings/secrets.h"
#include "app/core/settings/settings.h"

// The credentials among the settings come from the secret store. They sit apart from the rest of
// the settings so that a program reading plain settings only (the capsule bar) links none of
// the secret store's encryption and keyring libraries.
namespace ks {

QString KSSettings::aiApiKey() {
    return KSScrets::get(QStringLiteral("ai_api_key"));
}

QString KSSettings::baiduAsrApiKey() {
    return KSScrets::get(QStringLiteral("baidu_asr_api_key"));
}

QString KSSettings::baiduAsrSecretKey() {
    return KSScrets::get(QStringLiteral("baidu_asr_secret_key"));
}

} // namespace ks
