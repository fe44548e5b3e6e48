// The secrets store reading a secrets.dat of any content, with the fake protector. A value
// that reads back is exactly what its stored bytes protect; a save keeps every other stored
// entry; a file that is not a JSON object is set aside, byte for byte, before it is replaced.
#include "app/core/settings/secrets.h"
#include "fuzz/fuzz_support.h"
#include "platform/fake/secret_protector_fake.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

using namespace ks;

namespace {

const QString kFile = QStringLiteral("secrets.dat");
const QString kAiKey = QStringLiteral("ai_api_key");

QJsonObject readObject(const QByteArray& bytes, bool* ok) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return *ok ? doc.object() : QJsonObject();
}

// The members the store keeps: only string values are its own.
QJsonObject stringMembers(const QJsonObject& object) {
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            out.insert(it.key(), it.value());
    return out;
}

// A store on the input's file with a fake protector, as a new process would load it,
// installed for the facade.
struct Store {
    SecretStore store{KSScrets::filePath(), std::make_unique<platform::FakeSecretProtector>()};
    KSScrets::Use use{store};
};

QJsonObject savedObject() {
    bool ok = false;
    const QJsonObject saved = readObject(fuzz::SettingsFolder::read(KSScrets::filePath()), &ok);
    KS_FUZZ_CHECK(ok);
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceQtMessages();
    const fuzz::SettingsFolder& folder = fuzz::SettingsFolder::instance();
    const QByteArray input = fuzz::bytesOf(data, size);
    folder.reset(kFile, input);
    KS_FUZZ_CHECK(KSScrets::filePath() == folder.filePath(kFile));
    auto store = std::make_unique<Store>();

    bool readable = false;
    const QJsonObject kept = stringMembers(readObject(input, &readable));
    platform::FakeSecretProtector reference;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const QString plain = KSScrets::get(it.key());
        if (plain.isEmpty())
            continue;
        const QByteArray utf8 = plain.toUtf8();
        const platform::SecretResult again =
            reference.protect(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        const auto stored = QByteArray::fromBase64Encoding(it.value().toString().toLatin1());
        KS_FUZZ_CHECK(stored && stored.decoded.toStdString() == again.bytes);
    }
    (void)KSScrets::get(QStringLiteral("baidu_asr_api_key"));

    KSScrets::set(QStringLiteral("fuzz-秘密"));
    QJsonObject expected = kept;
    expected.remove(kAiKey);
    QJsonObject saved = savedObject();
    KS_FUZZ_CHECK(saved.contains(kAiKey));
    saved.remove(kAiKey);
    KS_FUZZ_CHECK(saved == expected);
    const QString setAside = KSScrets::filePath() + QStringLiteral(".unreadable");
    if (readable)
        KS_FUZZ_CHECK(!QFile::exists(setAside));
    else
        KS_FUZZ_CHECK(fuzz::SettingsFolder::read(setAside) == input);

    store.reset();
    store = std::make_unique<Store>();
    KS_FUZZ_CHECK(KSScrets::get(kAiKey) == QStringLiteral("fuzz-秘密"));
    KSScrets::set(QString());
    KS_FUZZ_CHECK(savedObject() == expected);
    return 0;
}
