/*
 * Stateless tests on the launcher's typed text, each one independent of the others; the caller
 * chooses which to run and in what order. The regular expressions are function-local statics,
 * compiled once on first use.
 */
#include "mini_intent_patterns.h"

#include <QRegularExpression>
#include <QStringList>

namespace ks::mini {

GenerateIntent generateIntent(const QString& text) {
    // The lazy (.+?) together with the optional group anchored at the end sends a trailing kind
    // word into group 2 instead of into what. Without that word, group 2 is empty. A text that is
    // only the verb fails, because .+ needs at least one character.
    static const QRegularExpression gen(
        QStringLiteral("^(?:生成|创建|做一个|写个)(.+?)(工具|流水线)?$"));
    const QRegularExpressionMatch m = gen.match(text);
    if (!m.hasMatch())
        return {};
    return {true, m.captured(1), m.captured(2)};
}

bool pipelineIntent(const QString& text) {
    static const QStringList verbs{"压缩", "改名", "重命名", "转换",  "移动",
                                   "删除", "合并", "裁剪",   "加水印"};
    // Each verb counts at most once, so a text that repeats one verb still counts 1 and needs a
    // second verb or a "then" word.
    int verbCount = 0;
    for (const QString& verb : verbs)
        if (text.contains(verb))
            ++verbCount;
    return verbCount > 1 || text.contains(QStringLiteral("再")) ||
           text.contains(QStringLiteral("然后"));
}

bool visionIntent(const QString& text) {
    static const QRegularExpression vision(
        QStringLiteral("看(图|下|一?下图片|一?下画面|识别)|这是什么"));
    return vision.match(text).hasMatch();
}

bool computerIntent(const QString& text) {
    // Prefix only: a verb that appears later in the text does not count.
    for (const char* verb : {"打开", "启动", "关闭", "结束", "截图"})
        if (text.startsWith(QString::fromUtf8(verb)))
            return true;
    return false;
}

bool webAddress(const QString& text) {
    // Case-insensitive. The \b after a bare domain's ending needs a non-word character or the end
    // of the text, so "example.com/x" matches while "example.comx" does not match that branch.
    static const QRegularExpression web(
        QStringLiteral("^(https?://|www\\.|[\\w-]+\\.(com|cn|net|org|io|dev|me)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return web.match(text).hasMatch();
}

bool skipsAiIntent(const QString& text) {
    // Prefix test covering generateIntent's verbs, a look prefix and most of computerIntent's
    // verbs.
    static const QRegularExpression skip(
        QStringLiteral("^(?:生成|创建|做一个|写个|看|打开|启动|关闭|截图)"));
    return skip.match(text).hasMatch();
}

QString intentRouterTool() {
    return QStringLiteral("意图路由");
}

QString intentNoMatch() {
    return QStringLiteral("未匹配到意图");
}

QString modelNotConfiguredPrefix() {
    return QStringLiteral("未配置模型服务");
}

} // namespace ks::mini
