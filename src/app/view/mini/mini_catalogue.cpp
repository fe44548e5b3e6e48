#include "mini_catalogue.h"

#include <QHash>

namespace ks::mini {

const QList<ToolRecord>& builtInCatalogue() {
    static const QList<ToolRecord> records{
        {"catImage", 0, "toolImgCompressDesc", "toolImgCompress", "compress"},
        {"catImage", 0, "toolImgCropDesc", "toolImgCrop", "crop"},
        {"catImage", 0, "toolWatermarkDesc", "toolWatermark", "branding_watermark"},
        {"catImage", 0, "toolOcrDesc", "toolOcr", "document_scanner"},
        {"catDoc", 1, "toolPdf2wordDesc", "toolPdf2word", "picture_as_pdf"},
        {"catDoc", 1, "toolDocSummaryDesc", "toolDocSummary", "summarize"},
        {"catDoc", 1, "toolExcelDesc", "toolExcel", "table_chart"},
        {"catDoc", 1, "toolJsonFmtDesc", "toolJsonFmt", "data_object"},
        {"catNetwork", 2, "toolSpeedTestDesc", "toolSpeedTest", "speed"},
        {"catNetwork", 2, "toolDownloadDesc", "toolDownload", "download"},
        {"catNetwork", 2, "toolWebshotDesc", "toolWebshot", "camera_alt"},
        {"catNetwork", 2, "toolIpQueryDesc", "toolIpQuery", "language"},
        {"catSystem", 3, "toolPerfDesc", "toolPerf", "monitor_heart"},
        {"catSystem", 3, "toolProcessDesc", "toolProcess", "task_alt"},
        {"catSystem", 3, "toolClipboardDesc", "toolClipboard", "content_paste"},
        {"catSystem", 3, "toolCronDesc", "toolCron", "schedule"},
        {"catAI", 4, "toolAiWriteDesc", "toolAiWrite", "edit_note"},
        {"catAI", 4, "toolAiVisionDesc", "toolAiVision", "image_search"},
        {"catAI", 4, "toolAiTranslateDesc", "toolAiTranslate", "translate"},
        {"catAI", 4, "toolAiSheetDesc", "toolAiSheet", "analytics"},
    };
    return records;
}

const QList<QuickEntry>& quickEntries() {
    static const QList<QuickEntry> entries{
        {"alltools", 0, QStringLiteral("全部工具"), QStringLiteral("浏览所有工具")},
        {"gen", 4, QStringLiteral("生成工具"), QStringLiteral("AI 生成工具")},
        {"genpipe", 5, QStringLiteral("生成流水线"), QStringLiteral("AI 生成流水线")},
        {"workflow", 6, QStringLiteral("工作流"), QStringLiteral("可视化工作流编排")},
        {"func:automation", 3, QStringLiteral("自动化"), QStringLiteral("定时任务与自动化")},
        {"func:pipeline", 2, QStringLiteral("流水线"), QStringLiteral("批量处理流水线")},
        {"func:skills", 1, QStringLiteral("技能"), QStringLiteral("管理技能")},
        {"chat", 3, l10n("entryChat"), l10n("entryChatDesc")},
    };
    return entries;
}

QStringList defaultRecentTools() {
    return {QStringLiteral("toolAiTranslate"), QStringLiteral("toolJsonFmt"),
            QStringLiteral("toolSpeedTest")};
}

QString l10n(const QString& key) {
    static const QHash<QString, QString> table{
        {"toolImgCompress", QStringLiteral("图片压缩")},
        {"toolImgCompressDesc", QStringLiteral("压缩图片体积")},
        {"toolImgCrop", QStringLiteral("图片裁剪")},
        {"toolImgCropDesc", QStringLiteral("裁剪图片尺寸")},
        {"toolWatermark", QStringLiteral("加水印")},
        {"toolWatermarkDesc", QStringLiteral("批量添加水印")},
        {"toolOcr", QStringLiteral("OCR 识字")},
        {"toolOcrDesc", QStringLiteral("截图/图片文字识别")},
        {"toolPdf2word", QStringLiteral("PDF转Word")},
        {"toolPdf2wordDesc", QStringLiteral("PDF 文档转 Word")},
        {"toolDocSummary", QStringLiteral("文档总结")},
        {"toolDocSummaryDesc", QStringLiteral("AI总结长文档")},
        {"toolExcel", QStringLiteral("Excel")},
        {"toolExcelDesc", QStringLiteral("Excel 数据处理")},
        {"toolJsonFmt", QStringLiteral("JSON 格式化")},
        {"toolJsonFmtDesc", QStringLiteral("格式化 JSON 数据")},
        {"toolSpeedTest", QStringLiteral("测速")},
        {"toolSpeedTestDesc", QStringLiteral("网络速度测试")},
        {"toolDownload", QStringLiteral("下载")},
        {"toolDownloadDesc", QStringLiteral("下载网络文件")},
        {"toolWebshot", QStringLiteral("网页截图")},
        {"toolWebshotDesc", QStringLiteral("截取网页内容")},
        {"toolIpQuery", QStringLiteral("IP查询")},
        {"toolIpQueryDesc", QStringLiteral("IP归属地查询")},
        {"toolPerf", QStringLiteral("性能")},
        {"toolPerfDesc", QStringLiteral("系统性能监控")},
        {"toolProcess", QStringLiteral("进程")},
        {"toolProcessDesc", QStringLiteral("进程管理")},
        {"toolClipboard", QStringLiteral("剪贴板")},
        {"toolClipboardDesc", QStringLiteral("剪贴板历史")},
        {"toolCron", QStringLiteral("定时任务")},
        {"toolCronDesc", QStringLiteral("定时执行任务")},
        {"toolAiWrite", QStringLiteral("AI 写作")},
        {"toolAiWriteDesc", QStringLiteral("AI 辅助写作")},
        {"toolAiVision", QStringLiteral("AI 视觉")},
        {"toolAiVisionDesc", QStringLiteral("AI 图像理解")},
        {"toolAiTranslate", QStringLiteral("AI 翻译")},
        {"toolAiTranslateDesc", QStringLiteral("AI 智能翻译")},
        {"toolAiSheet", QStringLiteral("AI 表格")},
        {"toolAiSheetDesc", QStringLiteral("AI 处理 Excel/表格")},
        {"catAll", QStringLiteral("全部")},
        {"catImage", QStringLiteral("图片")},
        {"catDoc", QStringLiteral("文档")},
        {"catNetwork", QStringLiteral("网络")},
        {"catSystem", QStringLiteral("系统")},
        {"catAI", QStringLiteral("AI")},
        {"entryAllTools", QStringLiteral("全部工具")},
        {"entryGenTool", QStringLiteral("生成工具")},
        {"entryGenPipe", QStringLiteral("生成流水线")},
        {"entryWorkflow", QStringLiteral("工作流")},
        {"entryAutomation", QStringLiteral("自动化")},
        {"entryPipeline", QStringLiteral("流水线")},
        {"entrySkills", QStringLiteral("技能")},
        {"entryAllToolsDesc", QStringLiteral("浏览所有工具")},
        {"entryGenToolDesc", QStringLiteral("AI 生成工具")},
        {"entryGenPipeDesc", QStringLiteral("AI 生成流水线")},
        {"entryWorkflowDesc", QStringLiteral("可视化工作流编排")},
        {"entryAutomationDesc", QStringLiteral("定时任务与自动化")},
        {"entryPipelineDesc", QStringLiteral("批量处理流水线")},
        {"entrySkillsDesc", QStringLiteral("管理技能")},
        {"pipeImgBatch", QStringLiteral("图片批量处理")},
        {"pipeDailyReport", QStringLiteral("日报生成")},
        {"pipeDeskBackup", QStringLiteral("桌面备份")},
        {"msgBridgeNotReady", QStringLiteral("桥接服务未就绪")},
        {"msgConnFailed", QStringLiteral("连接失败")},
        {"msgListening", QStringLiteral("正在聆听...")},
        {"msgVoiceRecog", QStringLiteral("语音识别")},
        {"msgNoVoice", QStringLiteral("未检测到语音")},
        {"msgRecogFailed", QStringLiteral("识别失败")},
        {"msgVoiceFailed", QStringLiteral("语音失败")},
        {"msgModify", QStringLiteral("修改")},
        {"msgFollowSystem", QStringLiteral("跟随系统")},
        {"msgCenter", QStringLiteral("居中")},
    };
    return table.value(key, key);
}

QString toolName(const ToolRecord& record) {
    return l10n(record.nameKey);
}
QString toolDesc(const ToolRecord& record) {
    return l10n(record.descKey);
}

QString capsuleText(const QString& key, const QVariantList& args) {
    static const QHash<QString, QString> table{
        {"cityBeijing", QStringLiteral("北京")},
        {"weatherClear", QStringLiteral("晴")},
        {"weatherPartlyCloudy", QStringLiteral("多云")},
        {"weatherCloudy", QStringLiteral("多云")},
        {"weatherOvercast", QStringLiteral("阴")},
        {"weatherFog", QStringLiteral("雾")},
        {"weatherRime", QStringLiteral("雾凇")},
        {"weatherDrizzle", QStringLiteral("毛毛雨")},
        {"weatherLightRain", QStringLiteral("小雨")},
        {"weatherModerateRain", QStringLiteral("中雨")},
        {"weatherHeavyRain", QStringLiteral("大雨")},
        {"weatherLightSnow", QStringLiteral("小雪")},
        {"weatherModerateSnow", QStringLiteral("中雪")},
        {"weatherHeavySnow", QStringLiteral("大雪")},
        {"weatherShowers", QStringLiteral("阵雨")},
        {"weatherHeavyShowers", QStringLiteral("大阵雨")},
        {"weatherThunderstorm", QStringLiteral("雷阵雨")},
        {"weatherThunderstormHail", QStringLiteral("雷阵雨伴冰雹")},
    };
    if (key == QLatin1String("humidityDetail")) {
        const QString n = args.isEmpty() ? QStringLiteral("0") : args.at(0).toString();
        const QString suffix = args.size() < 2 ? QString() : args.at(1).toString();
        return QStringLiteral("湿度 ") + n + QLatin1Char('%') + suffix;
    }
    return table.value(key, key);
}

} // namespace ks::mini
