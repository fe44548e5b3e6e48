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

struct Store {
    bool loaded = false;
    // The file exists but could not be read as an object; it is set aside before the first
    // save so that entries we could not read are not overwritten for good.
    bool unreadableFile = false;
    QJsonObject cache; // name → Base64 of the protected bytes
    std::unique_ptr<platform::SecretProtector> protector;
};

Store& store() {
    static Store s;
    return s;
}

QString setAsidePath() {
    return KSScrets::filePath() + QStringLiteral(".unreadable");
}

// Moves an unreadable secrets file out of the way; false when it cannot be kept.
bool setAsideUnreadableFile(QString& error) {
    QFile file(KSScrets::filePath());
    if (!file.exists())
        return true;
    QFile::remove(setAsidePath()); // the newest unreadable file is the one worth keeping
    if (file.copy(setAsidePath()))
        return true;
    error =
        QStringLiteral("the unreadable secrets file could not be kept (%1); it was left as it is")
            .arg(file.errorString());
    return false;
}

} // namespace

QString KSScrets::filePath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("secrets.dat"));
}

platform::SecretProtector& KSScrets::_protector() {
    Store& s = store();
    if (!s.protector)
        s.protector = platform::createSecretProtector();
    return *s.protector;
}

void KSScrets::_ensureLoaded() {
    Store& s = store();
    if (s.loaded)
        return;
    s.loaded = true;
    QFile file(filePath());
    if (!file.exists())
        return;
    s.unreadableFile = true;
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
    s.unreadableFile = false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            s.cache.insert(it.key(), it.value());
    }
}

void KSScrets::_save() {
    Store& s = store();
    QString error;
    if (s.unreadableFile) {
        if (!setAsideUnreadableFile(error)) {
            KSLog::w(QStringLiteral("KSScrets._save: ") + error);
            return;
        }
        s.unreadableFile = false;
    }
    error = TextFile::writeAtomically(filePath(),
                                      QJsonDocument(s.cache).toJson(QJsonDocument::Compact));
    if (!error.isEmpty())
        KSLog::w(QStringLiteral("KSScrets._save: ") + error);
}

QString KSScrets::_protect(const QString& value) {
    const QByteArray plain = value.toUtf8();
    const platform::SecretResult result =
        _protector().protect(std::string_view(plain.constData(), plain.size()));
    if (!result.ok) {
        KSLog::w(QStringLiteral("DPAPI encrypt error: ") + QString::fromStdString(result.error));
        return {};
    }
    return QString::fromLatin1(
        QByteArray::fromRawData(result.bytes.data(), qsizetype(result.bytes.size())).toBase64());
}

QString KSScrets::_unprotect(const QString& stored) {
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString plain =
        utf8.decode(QByteArrayView(result.bytes.data(), qsizetype(result.bytes.size())));
    if (utf8.hasError()) {
        KSLog::w(QStringLiteral("DPAPI decrypt error: the unprotected value is not valid UTF-8"));
        return {};
    }
    return plain;
}

QString KSScrets::get(const QString& name) {
    _ensureLoaded();
    const QString stored = store().cache.value(name).toString();
    return stored.isEmpty() ? QString() : _unprotect(stored);
}

void KSScrets::set(const QString& value) {
    _ensureLoaded();
    Store& s = store();
    if (value.isEmpty()) {
        s.cache.remove(kAiApiKey);
    } else {
        const QString protectedForm = _protect(value);
        if (!protectedForm.isEmpty())
            s.cache.insert(kAiApiKey, protectedForm);
    }
    _save();
}

void KSScrets::resetForTesting() {
    store() = Store{};
}

void KSScrets::setProtectorForTesting(std::unique_ptr<platform::SecretProtector> protector) {
    store().protector = std::move(protector);
}

} // namespace ks
