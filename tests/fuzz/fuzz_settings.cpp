// The settings loader reading a settings.json of any content. A file that is a JSON object
// gives exactly its members, and the next save keeps every one of them; any other file gives
// the defaults and is set aside, byte for byte, before the first save replaces it.
#include "app/core/settings/settings.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <cmath>
#include <memory>

using namespace ks;

namespace {

const QString kFile = QStringLiteral("settings.json");
const QString kProbe = QStringLiteral("fuzz_probe");

QJsonObject readObject(const QByteArray& bytes, bool* ok) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return *ok ? doc.object() : QJsonObject();
}

// The typed getters against the member the file holds.
void checkMember(const QString& key, const QJsonValue& value) {
    KS_FUZZ_CHECK(KSSettings::contains(key));
    KS_FUZZ_CHECK(KSSettings::getBool(key, !value.toBool()) ==
                  (value.isBool() ? value.toBool() : !value.toBool()));
    if (value.isString())
        KS_FUZZ_CHECK(KSSettings::getString(key, QStringLiteral("-")) == value.toString());
    else
        KS_FUZZ_CHECK(KSSettings::getString(key, QStringLiteral("-")) == QStringLiteral("-"));
    if (value.isDouble()) {
        const double d = value.toDouble();
        KS_FUZZ_CHECK(KSSettings::getDouble(key, -1.5) == d);
        const bool whole = std::floor(d) == d && d >= INT_MIN && d <= INT_MAX;
        if (whole)
            KS_FUZZ_CHECK(KSSettings::getInt(key, 0) == int(d));
        else
            KS_FUZZ_CHECK(KSSettings::getInt(key, -7) == -7);
    } else {
        KS_FUZZ_CHECK(KSSettings::getDouble(key, -1.5) == -1.5);
        KS_FUZZ_CHECK(KSSettings::getInt(key, -7) == -7);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceQtMessages();
    const fuzz::SettingsFolder& folder = fuzz::SettingsFolder::instance();
    const QByteArray input = fuzz::bytesOf(data, size);
    folder.reset(kFile, input);
    KS_FUZZ_CHECK(KSSettings::filePath() == folder.filePath(kFile));
    // A store of this input's own, as a new process would load it.
    auto store = std::make_unique<SettingsStore>(KSSettings::filePath());
    auto use = std::make_unique<KSSettings::Use>(*store);

    bool readable = false;
    const QJsonObject original = readObject(input, &readable);
    for (auto it = original.begin(); it != original.end(); ++it)
        checkMember(it.key(), it.value());
    if (!readable)
        KS_FUZZ_CHECK(!KSSettings::contains(QStringLiteral("tray_icon")));
        // Every typed accessor of the table, over whatever the file holds.
#define KS_FUZZ_READ(type, getter, setter, key, fallback) (void)KSSettings::getter();
    KS_SETTINGS_TABLE(KS_FUZZ_READ)
#undef KS_FUZZ_READ
    (void)KSSettings::proxyRule();

    KSSettings::set(kProbe, 1);
    const QString kept = folder.filePath(kFile + QStringLiteral(".unreadable"));
    bool savedReadable = false;
    const QJsonObject saved =
        readObject(fuzz::SettingsFolder::read(KSSettings::filePath()), &savedReadable);
    KS_FUZZ_CHECK(savedReadable);
    QJsonObject expected = original;
    expected.insert(kProbe, 1);
    KS_FUZZ_CHECK(saved == expected);
    if (readable)
        KS_FUZZ_CHECK(!QFile::exists(kept));
    else
        KS_FUZZ_CHECK(fuzz::SettingsFolder::read(kept) == input);

    // What was saved loads again.
    use.reset();
    store.reset();
    const SettingsStore again(KSSettings::filePath());
    KS_FUZZ_CHECK(again.getInt(kProbe, 0) == 1);
    return 0;
}
