#include "mini_records.h"

#include <QRegularExpression>

namespace ks::mini {

QList<ActionRecord> buildActionRecords(const QString& text, const QList<ToolRecord>& catalogue) {
    QList<ActionRecord> records;
    static const QRegularExpression gen(
        QStringLiteral("^(?:生成|创建|做一个|写个)(.+?)(工具|流水线)?$"));
    static const QRegularExpression vision(
        QStringLiteral("看(图|下|一?下图片|一?下画面|识别)|这是什么"));
    static const QRegularExpression web(
        QStringLiteral("^(https?://|www\\.|[\\w-]+\\.(com|cn|net|org|io|dev|me)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList verbs{"压缩", "改名", "重命名", "转换",  "移动",
                                   "删除", "合并", "裁剪",   "加水印"};

    const QRegularExpressionMatch genMatch = gen.match(text);
    if (genMatch.hasMatch()) {
        const QString kind =
            genMatch.captured(2).isEmpty() ? QStringLiteral("工具") : genMatch.captured(2);
        records.append(
            {4, QStringLiteral("用AI生成"), QStringLiteral("生成"), QStringLiteral("entryGenTool"),
             QStringLiteral("生成「") + kind + QStringLiteral("」") + genMatch.captured(1)});
    } else {
        int verbCount = 0;
        for (const QString& verb : verbs)
            if (text.contains(verb))
                ++verbCount;
        if (verbCount > 1 || text.contains(QStringLiteral("再")) ||
            text.contains(QStringLiteral("然后")))
            records.append({5, QStringLiteral("串成自动化流程"), QStringLiteral("流水线"),
                            QStringLiteral("entryGenPipe"), QStringLiteral("创建流水线：") + text});
    }
    if (vision.match(text).hasMatch())
        records.append({4, QStringLiteral("AI理解图片"), QStringLiteral("视图理解"),
                        QStringLiteral("toolAiVision"), QStringLiteral("识别屏幕/图片内容")});
    for (const char* verb : {"打开", "启动", "关闭", "结束", "截图"}) {
        if (text.startsWith(QString::fromUtf8(verb))) {
            records.append({3, QStringLiteral("一句话操作电脑"), QStringLiteral("电脑操作"),
                            QStringLiteral("toolCron"), QStringLiteral("执行：") + text});
            break;
        }
    }
    if (web.match(text).hasMatch())
        records.append({5, QStringLiteral("在默认浏览器打开"), QStringLiteral("浏览器"),
                        QStringLiteral("__browser__"), text});
    for (const ToolRecord& tool : catalogue) {
        const QString name = toolName(tool);
        const QString desc = toolDesc(tool);
        if (name.contains(text) || desc.contains(text) || l10n(tool.catKey).contains(text))
            records.append({tool.color, desc, QStringLiteral("工具"), tool.nameKey, name});
    }
    const QString lower = text.toLower();
    for (const QuickEntry& entry : quickEntries()) {
        const QString name = entry.name.toLower();
        if (name.contains(lower) || entry.desc.toLower().contains(lower) || lower.contains(name))
            records.append({0, entry.desc, QStringLiteral("快捷入口"),
                            QStringLiteral("entry:") + entry.act, entry.name});
    }
    return records;
}

QString iconForExtension(const QString& ext) {
    static const QList<QPair<QStringList, QString>> table{
        {{""}, "folder"},
        {{"pdf"}, "pdf"},
        {{"png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"}, "image"},
        {{"mp4", "mov", "avi", "mkv", "wmv"}, "video"},
        {{"mp3", "wav", "flac", "aac", "ogg"}, "audio"},
        {{"zip", "rar", "7z", "tar", "gz"}, "zip"},
        {{"exe", "msi", "bat", "cmd"}, "terminal"},
        {{"doc", "docx", "txt", "md", "rtf"}, "document"},
        {{"xls", "xlsx", "csv"}, "table"},
        {{"ppt", "pptx"}, "slides"},
        {{"json", "xml", "yaml", "yml", "toml"}, "data"},
        {{"js", "ts", "py", "java", "cpp", "c", "go", "rs"}, "code"},
        {{"html", "css", "scss"}, "html"},
    };
    for (const auto& [exts, icon] : table)
        if (exts.contains(ext))
            return icon;
    return QStringLiteral("file");
}

QString colorForExtension(const QString& ext) {
    static const QList<QPair<QStringList, QString>> table{
        {{"xlsx", "docx", "pptx", "doc", "md"}, "#5B8DEF"},
        {{"pdf"}, "#F56C6C"},
        {{"png", "jpg", "jpeg", "fig", "gif"}, "#9B7BF5"},
        {{"mp4", "mov", "avi"}, "#E6A23C"},
        {{"exe", "bat", "msi"}, "#67C23A"},
        {{"zip", "rar", "7z"}, "#3AC2B8"},
    };
    for (const auto& [exts, color] : table)
        if (exts.contains(ext))
            return color;
    return QStringLiteral("#7F8FA6");
}

FileCard fileCard(const QString& path, const QString& query) {
    FileCard card;
    card.path = path;
    const QChar sep = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    QStringList pieces = path.split(sep);
    card.name = pieces.takeLast();
    card.folder = pieces.join(QLatin1Char('/'));
    const qsizetype dot = card.name.lastIndexOf(QLatin1Char('.'));
    card.ext = dot < 0 ? QString() : card.name.mid(dot + 1).toLower();
    card.isFolder = card.name.isEmpty() || path.endsWith(sep);
    card.icon = card.isFolder ? QStringLiteral("folder") : iconForExtension(card.ext);
    card.color = card.isFolder ? QStringLiteral("#4A90D9") : colorForExtension(card.ext);
    const QString needle = query.trimmed();
    const qsizetype at = needle.isEmpty() ? -1 : card.name.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0) {
        card.before = card.name;
    } else {
        card.before = card.name.left(at);
        card.match = card.name.mid(at, needle.size());
        card.after = card.name.mid(at + needle.size());
    }
    return card;
}

SuggestionCard suggestionCard(const QString& suggestion, const QList<ToolRecord>& catalogue) {
    if (suggestion.startsWith(QLatin1String("entryGenTool")))
        return {QStringLiteral("生成工具"), QStringLiteral("AI建议：生成工具"),
                QStringLiteral("entryGenTool")};
    if (suggestion.startsWith(QLatin1String("entryGenPipe")))
        return {QStringLiteral("生成流水线"), QStringLiteral("AI建议：生成流水线"),
                QStringLiteral("entryGenPipe")};
    for (const ToolRecord& tool : catalogue)
        if (suggestion.contains(tool.nameKey) || toolName(tool).contains(suggestion))
            return {toolName(tool), toolDesc(tool), tool.nameKey};
    return {suggestion, QStringLiteral("AI建议"), QString()};
}

QString toolForDroppedFile(const QString& path) {
    const QString name = path.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".webp"})
        if (name.endsWith(QLatin1String(ext)))
            return QStringLiteral("toolImgCompress");
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("toolPdf2word");
    for (const char* ext : {".xlsx", ".xls", ".csv"})
        if (name.endsWith(QLatin1String(ext)))
            return QStringLiteral("toolExcel");
    if (name.endsWith(QLatin1String(".json")))
        return QStringLiteral("toolJsonFmt");
    return {};
}

} // namespace ks::mini
