#include "app/viewmodel/vm_labels.h"

#include <QHash>

namespace ks {

namespace {

VmLabels::Translator& installed() {
    static VmLabels::Translator translator;
    return translator;
}

QString fill(QString pattern, const QStringList& args) {
    for (const QString& arg : args)
        pattern = pattern.arg(arg);
    return pattern;
}

} // namespace

void VmLabels::setTranslator(Translator translator) {
    installed() = std::move(translator);
}

QString VmLabels::chinese(const QString& key, const QStringList& args) {
    static const QHash<QString, QString> zh = {
        {QStringLiteral("vmDone"), QStringLiteral("处理完成")},
        {QStringLiteral("vmRequestFailed"), QStringLiteral("请求失败")},
        {QStringLiteral("vmConnectionFailed"), QStringLiteral("连接失败")},
        {QStringLiteral("vmConnectionFailedWithError"), QStringLiteral("连接失败：%1")},
        {QStringLiteral("vmToolOpened"), QStringLiteral("已为您打开工具：")},
    };
    return fill(zh.value(key, key), args);
}

QString VmLabels::english(const QString& key, const QStringList& args) {
    static const QHash<QString, QString> en = {
        {QStringLiteral("vmDone"), QStringLiteral("Done")},
        {QStringLiteral("vmRequestFailed"), QStringLiteral("Request failed")},
        {QStringLiteral("vmConnectionFailed"), QStringLiteral("Connection failed")},
        {QStringLiteral("vmConnectionFailedWithError"), QStringLiteral("Connection failed: %1")},
        {QStringLiteral("vmToolOpened"), QStringLiteral("Opened tool for you: ")},
    };
    return fill(en.value(key, key), args);
}

QString VmLabels::text(const QString& key, const QStringList& args) {
    if (const auto& translator = installed()) {
        const QString translated = translator(key, args);
        if (!translated.isEmpty())
            return translated;
    }
    return chinese(key, args);
}

} // namespace ks
