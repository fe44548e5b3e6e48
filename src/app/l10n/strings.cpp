#include "app/l10n/strings.h"

#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>

namespace ks {

const S& S::of(const QObject* obj) {
    if (obj) {
        if (QQmlContext* context = qmlContext(obj)) {
            if (auto* s = qobject_cast<S*>(
                    context->contextProperty(QStringLiteral("texts")).value<QObject*>()))
                return *s;
        }
    }
    static SZh fallback;
    return fallback;
}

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
QString SZh::humidityDetail(const QString& a, const QString& b) const {
    return QStringLiteral("湿度 ") + a + QStringLiteral("%") + b;
}
QString SZh::clickToolToAddStep() const {
    return QStringLiteral("点击工具添加步骤");
}
QString SZh::addStepClickTool() const {
    return QStringLiteral("添加步骤（点击工具添加到流程末尾）");
}
QString SZh::pipelineNameHint() const {
    return QStringLiteral("输入流水线名称");
}
QString SZh::clear() const {
    return QStringLiteral("清空");
}
QString SZh::workflowEditor() const {
    return QStringLiteral("工作流编辑");
}
QString SZh::save() const {
    return QStringLiteral("保存");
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
QString SEn::errorWithMsg(const QString& a) const {
    return QStringLiteral("Error: ") + a;
}
QString SEn::durationSecs(const QString& a) const {
    return QStringLiteral("Took ") + a + QStringLiteral("s");
}
QString SEn::systemPromptExpert(const QString& a, const QString& b) const {
    return QStringLiteral("You are an expert in ") + a + QStringLiteral(", ") + b;
}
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
QString SEn::clickToolToAddStep() const {
    return QStringLiteral("Click a tool to add a step");
}
QString SEn::addStepClickTool() const {
    return QStringLiteral("Add step (click a tool to append it to the flow)");
}
QString SEn::pipelineNameHint() const {
    return QStringLiteral("Pipeline name");
}
QString SEn::clear() const {
    return QStringLiteral("Clear");
}
QString SEn::workflowEditor() const {
    return QStringLiteral("Workflow editor");
}
QString SEn::save() const {
    return QStringLiteral("Save");
}

QString SDelegate::canonicalLanguage(const QString& code) {
    // ISO 639 codes that were withdrawn in favour of new ones.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("tl"), QStringLiteral("fil")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    const QString lower = code.toLower();
    return replaced.value(lower, lower);
}

bool SDelegate::isSupported(const QString& languageCode) {
    const QString code = canonicalLanguage(languageCode);
    return code == QLatin1String("en") || code == QLatin1String("zh");
}

S* SDelegate::load(const QString& languageCode, QObject* parent) {
    const QString code = canonicalLanguage(languageCode);
    if (code == QLatin1String("zh"))
        return new SZh(parent);
    if (code == QLatin1String("en"))
        return new SEn(parent);
    return nullptr;
}

} // namespace ks
