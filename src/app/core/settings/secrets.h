#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

namespace ks {

namespace platform {
class SecretProtector;
}

// One secrets file: a compact JSON object of name → Base64 of the bytes the platform's
// SecretProtector made of the value. Plain values live only in the caller's hands; the file and
// the logs never see them. Loaded on first use; every set rewrites the file whole.
class SecretStore {
public:
    // With the platform's protector, made on first use.
    explicit SecretStore(QString filePath);
    // `protector`: null for the platform's own.
    SecretStore(QString filePath, std::unique_ptr<platform::SecretProtector> protector);
    ~SecretStore();
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // The plain value, or "" when the name is absent, empty or cannot be unprotected.
    QString get(const QString& name);
    // Stores value as the AI API key ("ai_api_key"); "" removes it. Rewrites the file each time;
    // a value that cannot be protected leaves the previous entry in place.
    void set(const QString& value);
    // Stores value under `name`; "" removes it. False when the value could not be protected
    // (the previous entry stays).
    bool set(const QString& name, const QString& value);

    const QString& filePath() const { return _filePath; }

private:
    void _ensureLoaded();
    void _save();
    platform::SecretProtector& _protector();
    QString _protect(const QString& value);
    QString _unprotect(const QString& stored);

    QString _filePath;
    std::unique_ptr<platform::SecretProtector> _protectorImpl;
    bool _loaded = false;
    // The file exists but could not be read as an object; it is set aside before the first
    // save so that entries we could not read are not overwritten for good.
    bool _unreadableFile = false;
    QJsonObject _cache; // name → Base64 of the protected bytes
};

// The process's credentials in <folder>/Kestrova/secrets.dat, reached from anywhere: a static
// facade over the store the process's owner installs (Use); without one, over a store of the
// user's file made on first use.
class KSScrets {
public:
    // Makes `store` the one the facade reads and writes while this lives; going, it gives
    // back the store that was there before.
    class Use {
    public:
        explicit Use(SecretStore& store);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        SecretStore* _store;
        SecretStore* _previous;
    };

    static QString get(const QString& name);
    static void set(const QString& value);
    static bool set(const QString& name, const QString& value);

    // Where the user's secrets file is, by the current environment.
    static QString filePath();
    static SecretStore& store();
};

} // namespace ks
