/*
 * Builds the bilingual text catalogue. Each plain text from the X-macro lists becomes an S
 * accessor that picks its Chinese or English literal by the object's language code. Texts with
 * parameters are assembled per language in SZh and SEn. A lazily built index maps each key name to
 * its literals and table, so text() can find a key given as a string and keys() can list a table
 * in catalogue order. S::of finds the catalogue set on a QML context as "texts" and otherwise
 * falls back to a shared Chinese instance. SDelegate normalises a language code and creates the
 * matching variant.
 */
#include "app/l10n/strings.h"

#include <QHash>
#include <QMap>
#include <QQmlContext>
#include <QQmlEngine>

namespace ks {

namespace {

// One catalogue entry. Its table lets text() refuse a key asked for under another table. zh and en
// point at the string literals of the lists, which live for the whole program.
struct PlainText {
    TextTable table;
    const char* zh;
    const char* en;
};

// Every plain text by key, and each table's keys in catalogue order.
struct Index {
    // Keyed by the stringified macro key, e.g. "save". insert replaces an existing entry, but a
    // repeated key already fails to compile as a duplicate accessor.
    QHash<QString, PlainText> texts;
    // A QMap, so keys(table) on a table with no texts yields an empty list. Each list grows in the
    // order add is called.
    QMap<TextTable, QStringList> keys;

    void add(TextTable table, const char* key, const char* zh, const char* en) {
        texts.insert(QLatin1String(key), {table, zh, en});
        keys[table].append(QLatin1String(key));
    }
};

// Built on the first call only. Initialisation of a function-local static is thread-safe since
// C++11, and the index is const afterwards.
const Index& index() {
    static const Index built = [] {
        Index i;
#define KS_ADD_LAUNCHER(key, zh, en) i.add(TextTable::Launcher, #key, zh, en);
#define KS_ADD_CAPSULE(key, zh, en) i.add(TextTable::Capsule, #key, zh, en);
#define KS_ADD_WEATHER(key, zh, en) i.add(TextTable::Weather, #key, zh, en);
#define KS_ADD_SCREEN(key, zh, en) i.add(TextTable::Screens, #key, zh, en);
#define KS_ADD_CHAT(key, zh, en) i.add(TextTable::Chat, #key, zh, en);
#define KS_ADD_TRAY(key, zh, en) i.add(TextTable::Tray, #key, zh, en);
        // The expansion order sets each table's key order. The tool texts are added with
        // KS_ADD_SCREEN, so they join the Screens table after the screen texts.
        KS_LAUNCHER_TEXTS(KS_ADD_LAUNCHER)
        KS_CAPSULE_TEXTS(KS_ADD_CAPSULE)
        KS_WEATHER_TEXTS(KS_ADD_WEATHER)
        KS_SCREEN_TEXTS(KS_ADD_SCREEN)
        KS_TOOL_TEXTS(KS_ADD_SCREEN)
        KS_CHAT_TEXTS(KS_ADD_CHAT)
        KS_TRAY_TEXTS(KS_ADD_TRAY)
#undef KS_ADD_LAUNCHER
#undef KS_ADD_CAPSULE
#undef KS_ADD_WEATHER
#undef KS_ADD_SCREEN
#undef KS_ADD_CHAT
#undef KS_ADD_TRAY
        return i;
    }();
    return built;
}

} // namespace

// Walks from obj to its QML context and takes the "texts" property only if it is an S. A null obj,
// an object without a context, or any other value falls back to the shared Chinese catalogue.
const S& S::of(const QObject* obj) {
    if (obj) {
        if (QQmlContext* context = qmlContext(obj)) {
            if (auto* s = qobject_cast<S*>(
                    context->contextProperty(QStringLiteral("texts")).value<QObject*>()))
                return *s;
        }
    }
    return chinese();
}

// One instance per variant, created on first use without a parent and kept until exit.
const S& S::chinese() {
    static const SZh variant;
    return variant;
}

const S& S::english() {
    static const SEn variant;
    return variant;
}

// Both conditions return the key itself. text(TextTable::Weather, "save") gives "save", since save
// belongs to Screens, while text(TextTable::Screens, "save") gives "保存" or "Save".
QString S::text(TextTable table, const QString& key) const {
    const auto found = index().texts.constFind(key);
    if (found == index().texts.cend() || found->table != table)
        return key;
    return _pick(found->zh, found->en);
}

QStringList S::keys(TextTable table) {
    return index().keys.value(table);
}

// isZh() asks the virtual languageCode(), so the choice is made on every call. The chosen literal
// is decoded as UTF-8.
QString S::_pick(const char* zh, const char* en) const {
    return QString::fromUtf8(isZh() ? zh : en);
}

// Every plain-text accessor is defined once here on S, not per variant. SZh and SEn differ only
// through languageCode().
#define KS_DEFINE_TEXT(key, zh, en)                                                                \
    QString S::key() const {                                                                       \
        return _pick(zh, en);                                                                      \
    }
KS_PLAIN_TEXTS(KS_DEFINE_TEXT)
#undef KS_DEFINE_TEXT

QString SZh::timesPerDay(const QString& a) const {
    return a + QStringLiteral(" 次/天");
}
QString SZh::executeQuery(const QString& a) const {
    return QStringLiteral("执行：") + a;
}
QString SZh::createPipelineQuery(const QString& a) const {
    return QStringLiteral("创建流水线：") + a;
}
QString SZh::generateNamePattern(const QString& a, const QString& b) const {
    return QStringLiteral("生成「") + a + QStringLiteral("」") + b;
}
QString SZh::vmConnectionFailedWithError(const QString& a) const {
    return QStringLiteral("连接失败：") + a;
}
QString SZh::errorWithMsg(const QString& a) const {
    return QStringLiteral("错误: ") + a;
}
QString SZh::durationSecs(const QString& a) const {
    return QStringLiteral("耗时 ") + a + QStringLiteral("s");
}
QString SZh::systemPromptExpert(const QString& a, const QString& b) const {
    return QStringLiteral("你是") + a + QStringLiteral("领域专家，") + b;
}
QString SZh::placeholderToolNeed(const QString& a) const {
    return QStringLiteral("需要 ") + a + QStringLiteral(" 支持");
}
QString SZh::genFailedWithErr(const QString& a) const {
    return QStringLiteral("生成失败：") + a;
}
QString SZh::toolGeneratedOk2(const QString& a) const {
    return QStringLiteral("工具「") + a + QStringLiteral("」已生成");
}
QString SZh::toolGeneratedWithPath(const QString& a, const QString& b) const {
    return QStringLiteral("工具「") + a + QStringLiteral("」已生成\nHTML: ") + b +
           QStringLiteral("\n自动验证与冒烟测试已通过");
}
QString SZh::pipelineExecFailed(const QString& a) const {
    return QStringLiteral("流水线执行失败：") + a;
}
QString SZh::pipelineDagReady(const QString& a, const QString& b) const {
    return QStringLiteral("流水线 DAG 已生成并保存（DAG ") + a + QStringLiteral("）：\n\n步骤：") +
           b;
}
QString SZh::pipelineExecutedOk(const QString& a) const {
    return QStringLiteral("流水线执行成功：\n") + a;
}
// b is appended right after the percent sign, so it must carry its own separator: ("60", "") gives
// "湿度 60%".
QString SZh::humidityDetail(const QString& a, const QString& b) const {
    return QStringLiteral("湿度 ") + a + QStringLiteral("%") + b;
}

QString SEn::timesPerDay(const QString& a) const {
    return a + QStringLiteral(" times/day");
}
QString SEn::executeQuery(const QString& a) const {
    return QStringLiteral("Execute: ") + a;
}
QString SEn::createPipelineQuery(const QString& a) const {
    return QStringLiteral("Create pipeline: ") + a;
}
QString SEn::generateNamePattern(const QString& a, const QString& b) const {
    return QStringLiteral("Generate \"") + a + QStringLiteral("\"") + b;
}
QString SEn::vmConnectionFailedWithError(const QString& a) const {
    return QStringLiteral("Connection failed: ") + a;
}
QString SEn::errorWithMsg(const QString& a) const {
    return QStringLiteral("Error: ") + a;
}
QString SEn::durationSecs(const QString& a) const {
    return QStringLiteral("Took ") + a + QStringLiteral("s");
}
QString SEn::systemPromptExpert(const QString& a, const QString& b) const {
    return QStringLiteral("You are an expert in ") + a + QStringLiteral(", ") + b;
}
// Unlike the Chinese form, which wraps a as "需要 a 支持", this only prefixes it.
QString SEn::placeholderToolNeed(const QString& a) const {
    return QStringLiteral("Requires ") + a;
}
QString SEn::genFailedWithErr(const QString& a) const {
    return QStringLiteral("Generation failed: ") + a;
}
QString SEn::toolGeneratedOk2(const QString& a) const {
    return QStringLiteral("Tool \"") + a + QStringLiteral("\" generated");
}
QString SEn::toolGeneratedWithPath(const QString& a, const QString& b) const {
    return QStringLiteral("Tool \"") + a + QStringLiteral("\" generated\nHTML: ") + b +
           QStringLiteral("\nAutomatic validation and smoke test passed");
}
QString SEn::pipelineExecFailed(const QString& a) const {
    return QStringLiteral("Pipeline failed: ") + a;
}
QString SEn::pipelineDagReady(const QString& a, const QString& b) const {
    return QStringLiteral("Pipeline DAG generated and saved (DAG ") + a +
           QStringLiteral("):\n\nSteps: ") + b;
}
QString SEn::pipelineExecutedOk(const QString& a) const {
    return QStringLiteral("Pipeline succeeded:\n") + a;
}
QString SEn::humidityDetail(const QString& a, const QString& b) const {
    return QStringLiteral("Humidity ") + a + QStringLiteral("%") + b;
}

QString SDelegate::canonicalLanguage(const QString& code) {
    // ISO 639 codes that were withdrawn in favour of new ones.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("tl"), QStringLiteral("fil")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    // Lowercased first, so "IW" and "iw" both give "he". A code not in the table comes back
    // lowercased. Only whole codes match: "zh_CN" becomes "zh_cn" and is not mapped.
    const QString lower = code.toLower();
    return replaced.value(lower, lower);
}

bool SDelegate::isSupported(const QString& languageCode) {
    const QString code = canonicalLanguage(languageCode);
    // Compares after canonicalising, so "ZH" counts as supported.
    return code == QLatin1String("en") || code == QLatin1String("zh");
}

// Creates a new variant under parent on each call. It uses the same canonical comparison as
// isSupported, so the two agree on which codes yield a catalogue.
S* SDelegate::load(const QString& languageCode, QObject* parent) {
    const QString code = canonicalLanguage(languageCode);
    if (code == QLatin1String("zh"))
        return new SZh(parent);
    if (code == QLatin1String("en"))
        return new SEn(parent);
    return nullptr;
}

} // namespace ks
