/*
 * Holds the fixed Chinese texts of the AI screens as inline functions that build a fresh string or
 * map per call: the labels QML reads through the t property, the error texts used when an answer
 * fails or comes back empty, and the templates that split and merge a long document's summaries.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// The AI and spreadsheet tools' own texts (Chinese only, as the launcher's).
namespace ks::ai::texts {

// The screens' fixed labels, by key.
inline QVariantMap screenLabels() {
    // The keys are what the screens look up; the excel keys serve the spreadsheet tool's screen.
    return {
        {QStringLiteral("style"), QStringLiteral("风格:")},
        {QStringLiteral("type"), QStringLiteral("类型:")},
        {QStringLiteral("analysis"), QStringLiteral("分析:")},
        {QStringLiteral("mode"), QStringLiteral("模式:")},
        {QStringLiteral("readSheet"), QStringLiteral("读取表格文件")},
        {QStringLiteral("pickDocument"), QStringLiteral("选择文档")},
        {QStringLiteral("reading"), QStringLiteral("读取中...")},
        {QStringLiteral("remove"), QStringLiteral("移除")},
        {QStringLiteral("copied"), QStringLiteral("已复制")},
        {QStringLiteral("copy"), QStringLiteral("复制")},
        {QStringLiteral("excelPick"), QStringLiteral("选择Excel/CSV文件")},
        {QStringLiteral("excelExportCsv"), QStringLiteral("导出CSV")},
        {QStringLiteral("excelExportXlsx"), QStringLiteral("导出XLSX")},
        {QStringLiteral("excelOpen"), QStringLiteral("用Excel打开")},
        {QStringLiteral("excelHeaderFirst"), QStringLiteral("首行作表头")},
        {QStringLiteral("excelPreview"), QStringLiteral("预览")},
        {QStringLiteral("excelFooter"),
         QStringLiteral("XLSX文件需要Python+openpyxl · CSV直接读取")},
    };
}

// The base failureText's fallback when an answer has no usable error.
inline QString serviceNotReady() {
    return QStringLiteral("服务未就绪");
}
// The translate tool's fallback in place of serviceNotReady.
inline QString unknownError() {
    return QStringLiteral("未知错误");
}
// finish sets this when an ok reply has empty text.
inline QString emptyReply() {
    return QStringLiteral("AI返回为空");
}
inline QString copied() {
    return QStringLiteral("已复制");
}
// The vision tool asks this when the question is left empty.
inline QString visionDefaultQuestion() {
    return QStringLiteral("请描述这张图片的内容");
}
inline QString visionPickImage() {
    return QStringLiteral("点击上传图片");
}
// "第 n/m 段"
inline QString chunkProgress(int n, int m) {
    // E.g. chunkProgress(2, 5) gives "第 2/5 段".
    return QStringLiteral("第 %1/%2 段").arg(n).arg(m);
}
inline QString mergingChunks() {
    return QStringLiteral("合并各段总结");
}
// The user content of one piece of a long document.
inline QString chunkContent(int n, int m, const QString& piece) {
    // Each arg fills the lowest remaining marker, and the piece goes in last, so a "%1" inside the
    // document text is left as it is.
    return QStringLiteral("以下是一份长文档的第 %1/%2 段：\n\n%3").arg(n).arg(m).arg(piece);
}
// The user content that puts the pieces' summaries together.
inline QString mergeContent(const QString& joined) {
    // Joined by concatenation rather than arg, so the summaries are taken as they are.
    return QStringLiteral("以下是一份长文档各段的总结，请把它们合并为对整篇文档的一份结果：\n\n") +
           joined;
}
inline QString mergePiece(int n, const QString& text) {
    // E.g. mergePiece(3, text) gives "【第 3 段】" and text on the next line; the text goes in after
    // the number, so markers in it are not replaced.
    return QStringLiteral("【第 %1 段】\n%2").arg(n).arg(text);
}

} // namespace ks::ai::texts
