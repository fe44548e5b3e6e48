#pragma once

#include <QString>
#include <memory>

namespace ks {

namespace platform {
class SecretProtector;
}

// The process-wide store of the user's service credentials in <folder>/Kestrova/secrets.dat:
// a compact JSON object of name → Base64 of the bytes the platform's SecretProtector made of
// the value. Plain values live only in the caller's hands; the file and the logs never see them.
class KSScrets {
public:
    // The plain value, or "" when the name is absent, empty or cannot be unprotected.
    static QString get(const QString& name);
    // Stores value as the AI API key ("ai_api_key"); "" removes it. Rewrites the file each time;
    // a value that cannot be protected leaves the previous entry in place.
    static void set(const QString& value);

    static QString filePath();

    // Forgets the loaded cache (and a protector set for testing) so the next access starts anew.
    static void resetForTesting();
    // Replaces the platform's protector until the next reset (tests only).
    static void setProtectorForTesting(std::unique_ptr<platform::SecretProtector> protector);

private:
    static void _ensureLoaded();
    static void _save();
    static platform::SecretProtector& _protector();
    static QString _protect(const QString& value);
    static QString _unprotect(const QString& stored);
};

} // namespace ks
