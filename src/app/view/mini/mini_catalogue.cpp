/*
 * Holds the launcher's fixed tables and turns their text keys into display text. The tables are
 * twenty built-in tool records, the quick entries and the starting recent tools. Both list tables
 * are function-local statics, built on first call and returned by reference, so every caller
 * shares one copy for the program's life. Tool records keep keys rather than texts: toolName and
 * toolDesc resolve them through l10n each time they are shown, and toolName prefers a title from
 * the backend.
 */
#include "mini_catalogue.h"

#include "app/l10n/strings.h"

namespace ks::mini {

const QList<ToolRecord>& builtInCatalogue() {
    // Fields follow ToolRecord's order: category key, colour index, description key, name key (the
    // tool key) and icon. The title stays empty, so toolName falls back to the text table. The
    // four records of each category share one colour index, from 0 to 4 in category order.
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
    // Unlike the tool records, names and descriptions here are resolved through l10n once, when
    // the list is first built. act is the part that buildActionRecords prefixes with "entry:" to
    // form a result key.
    static const QList<QuickEntry> entries{
        {"alltools", 0, l10n("entryAllTools"), l10n("entryAllToolsDesc")},
        {"gen", 4, l10n("entryGenTool"), l10n("entryGenToolDesc")},
        {"genpipe", 5, l10n("entryGenPipe"), l10n("entryGenPipeDesc")},
        {"workflow", 6, l10n("entryWorkflow"), l10n("entryWorkflowDesc")},
        {"func:automation", 3, l10n("entryAutomation"), l10n("entryAutomationDesc")},
        {"func:pipeline", 2, l10n("entryPipeline"), l10n("entryPipelineDesc")},
        {"func:skills", 1, l10n("entrySkills"), l10n("entrySkillsDesc")},
        // The table has no texts for the chat entry: its keys show as they are.
        {"chat", 3, l10n("entryChat"), l10n("entryChatDesc")},
    };
    return entries;
}

// A new list on each call, holding nameKey values of built-in records.
QStringList defaultRecentTools() {
    return {QStringLiteral("toolAiTranslate"), QStringLiteral("toolJsonFmt"),
            QStringLiteral("toolSpeedTest")};
}

QString l10n(const QString& key) {
    // Chinese whatever the language: the launcher has no English table.
    return S::chinese().text(TextTable::Launcher, key);
}

QString toolName(const ToolRecord& record) {
    // A backend title wins. For example, a record with an empty title and nameKey "toolOcr" shows
    // l10n("toolOcr"), which is the key itself when the table has no such text.
    return record.title.isEmpty() ? l10n(record.nameKey) : record.title;
}
QString toolDesc(const ToolRecord& record) {
    return l10n(record.descKey);
}

// Only humidityDetail reads args. A missing first argument becomes "0", a missing second one an
// empty suffix, and any further arguments are ignored; so args {65} gives humidityDetail("65",
// ""). Every other key ignores args and is looked up in the Weather table.
QString capsuleText(const QString& key, const QVariantList& args) {
    const S& texts = S::chinese();
    if (key == QLatin1String("humidityDetail")) {
        const QString n = args.isEmpty() ? QStringLiteral("0") : args.at(0).toString();
        const QString suffix = args.size() < 2 ? QString() : args.at(1).toString();
        return texts.humidityDetail(n, suffix);
    }
    return texts.text(TextTable::Weather, key);
}

} // namespace ks::mini
