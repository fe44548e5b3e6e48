/*
 * SecretStore keeps a name to protected-value JSON object in _cache, loaded from its file on first
 * get or set; get decodes Base64 and unprotects, set protects, encodes, updates the cache and
 * rewrites the whole file. The platform protector is made lazily on first use unless one was
 * injected. KSScrets is a static facade that routes every call to the store installed by a live
 * Use, or else to a process-wide store of the user's file.
 */
#include "app/core/settings/secrets.h"

#include "app/core/log/ks_log.h"
#include "app/core/paths.h"
#include "app/core/text_file.h"
#include "platform/secret_protector.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace ks {

namespace {

const QString kAiApiKey = QStringLiteral("ai_api_key");

// Function-local static pointer that Use sets and restores; null means no store is installed.
SecretStore*& installed() {
    static SecretStore* store = nullptr;
    return store;
}

} // namespace

SecretStore::SecretStore(QString filePath) : _filePath(std::move(filePath)) {}

SecretStore::SecretStore(QString filePath, std::unique_ptr<platform::SecretProtector> protector)
    : _filePath(std::move(filePath)), _protectorImpl(std::move(protector)) {}

SecretStore::~SecretStore() = default;

platform::SecretProtector& SecretStore::_protector() {
    // Created only when something is protected or unprotected, so loading and removing entries
    // never build one.
    if (!_protectorImpl)
        _protectorImpl = platform::createSecretProtector();
    return *_protectorImpl;
}

void SecretStore::_ensureLoaded() {
    if (_loaded)
        return;
    // Set before reading, so a failed load is not retried and the cache stays empty for the
    // process.
    _loaded = true;
    QFile file(_filePath);
    if (!file.exists())
        return;
    // Every early return below leaves the file marked unreadable; only a parsed object clears it.
    _unreadableFile = true;
    if (!file.open(QIODevice::ReadOnly)) {
        KSLog::w(QStringLiteral("KSScrets._load: ") + file.errorString());
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        KSLog::w(QStringLiteral("KSScrets._load: ") + error.errorString());
        return;
    }
    if (!doc.isObject()) {
        KSLog::w(QStringLiteral("KSScrets._load: the secrets file is not a JSON object"));
        return;
    }
    _unreadableFile = false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Non-string members are left out of the cache, so the next save writes the file without
        // them.
        if (it.value().isString())
            _cache.insert(it.key(), it.value());
    }
}

void SecretStore::_save() {
    QString error;
    if (_unreadableFile) {
        // Moves an unreadable secrets file out of the way, unless it cannot be kept.
        QFile file(_filePath);
        if (file.exists()) {
            // A fixed ".unreadable" suffix, so each new set-aside replaces the last one.
            const QString aside = _filePath + QStringLiteral(".unreadable");
            QFile::remove(aside); // the newest unreadable file is the one worth keeping
            // On a failed copy nothing is written: the change stays in the cache only and the flag
            // remains set, so the next set tries again.
            if (!file.copy(aside)) {
                error =
                    QStringLiteral(
                        "the unreadable secrets file could not be kept (%1); it was left as it is")
                        .arg(file.errorString());
                KSLog::w(QStringLiteral("KSScrets._save: ") + error);
                return;
            }
        }
        _unreadableFile = false;
    }
    error =
        TextFile::writeAtomically(_filePath, QJsonDocument(_cache).toJson(QJsonDocument::Compact));
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("KSScrets._save: ") + error);
}

QString SecretStore::_protect(const QString& value) {
    const QByteArray plain = value.toUtf8();
    const platform::SecretResult result =
        _protector().protect(std::string_view(plain.constData(), plain.size()));
    if (!result.ok) {
        KSLog::w(QStringLiteral("DPAPI encrypt error: ") + QString::fromStdString(result.error));
        return {};
    }
    // The protected bytes are stored as Base64 text; an empty return tells set() that protecting
    // failed.
    return QString::fromLatin1(
        QByteArray::fromRawData(result.bytes.data(), qsizetype(result.bytes.size())).toBase64());
}

QString SecretStore::_unprotect(const QString& stored) {
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns anything outside Latin-1 into '?', which the strict decoder rejects.
    if (!decoded || decoded.decoded.isEmpty()) {
        KSLog::w(QStringLiteral("DPAPI decrypt error: the stored value is not valid Base64"));
        return {};
    }
    const platform::SecretResult result = _protector().unprotect(
        std::string_view(decoded.decoded.constData(), decoded.decoded.size()));
    if (!result.ok) {
        KSLog::w(QStringLiteral("DPAPI decrypt error: ") + QString::fromStdString(result.error));
        return {};
    }
    // Stateless decoding of the whole buffer; hasError then reports any invalid UTF-8 in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString plain =
        utf8.decode(QByteArrayView(result.bytes.data(), qsizetype(result.bytes.size())));
    if (utf8.hasError()) {
        KSLog::w(QStringLiteral("DPAPI decrypt error: the unprotected value is not valid UTF-8"));
        return {};
    }
    return plain;
}

QString SecretStore::get(const QString& name) {
    _ensureLoaded();
    const QString stored = _cache.value(name).toString();
    // An absent or empty entry returns empty without calling the protector.
    return stored.isEmpty() ? QString() : _unprotect(stored);
}

void SecretStore::set(const QString& value) {
    set(kAiApiKey, value);
}

bool SecretStore::set(const QString& name, const QString& value) {
    _ensureLoaded();
    bool stored = true;
    // An empty value removes the entry; the file is still rewritten.
    if (value.isEmpty()) {
        _cache.remove(name);
    } else {
        const QString protectedForm = _protect(value);
        stored = !protectedForm.isEmpty();
        // On failure the previous entry stays in the cache, but _save still runs and rewrites the
        // file unchanged.
        if (stored)
            _cache.insert(name, protectedForm);
    }
    _save();
    return stored;
}

KSScrets::Use::Use(SecretStore& store) : _store(&store), _previous(installed()) {
    // The store stays installed while this Use lives; the caller keeps ownership of it.
    installed() = &store;
}

KSScrets::Use::~Use() {
    // Restores only when its own store is still the installed one, leaving a newer installation in
    // place.
    if (installed() == _store)
        installed() = _previous;
}

SecretStore& KSScrets::store() {
    if (SecretStore* store = installed())
        return *store;
    // A part of the program run without an owner reads the user's file.
    static SecretStore* own = new SecretStore(filePath());
    return *own;
}

QString KSScrets::filePath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("secrets.dat"));
}

QString KSScrets::get(const QString& name) {
    return store().get(name);
}

void KSScrets::set(const QString& value) {
    store().set(value);
}

bool KSScrets::set(const QString& name, const QString& value) {
    return store().set(name, value);
}

} // namespace ks
