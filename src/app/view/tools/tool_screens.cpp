// The tool screens, one line each: tool key, QML file, view model. A new tool adds its line
// here and its two files (view model in this folder, QML in src/app/qml/tools/).
#include "ai/ai_doc_summary_tool.h"
#include "ai/ai_sheet_tool.h"
#include "ai/ai_translate_tool.h"
#include "ai/ai_vision_tool.h"
#include "ai/ai_write_tool.h"
#include "ai/excel_tool.h"
#include "ai_tool_placeholder.h"
#include "browser_page.h"
#include "clipboard_tool.h"
#include "craft_tool_run_view.h"
#include "docs/ocr_tool.h"
#include "docs/pdf_to_word_tool.h"
#include "generate_tool_view.h"
#include "images/image_compress_tool.h"
#include "images/image_crop_tool.h"
#include "images/watermark_tool.h"
#include "json_formatter_tool.h"
#include "scheduled_task_tool.h"
#include "sysnet/sysnet_screens.h"
#include "tool_screen_registry.h"

namespace ks::tools {

namespace {

ToolScreen generator(const char* key, bool pipeline) {
    return {QLatin1String(key), QStringLiteral("GenerateToolScreen.qml"),
            [pipeline](const ToolScreenContext& c, QObject* parent) -> QObject* {
                return new GenerateToolView(c, pipeline, parent);
            }};
}

} // namespace

const QList<ToolScreen>& builtInScreens() {
    static const QList<ToolScreen> screens{
        generator("entryGenTool", false),
        generator("entryGenPipe", true),
        screen<ImageCompressTool>("toolImgCompress", "ImageCompressScreen.qml"),
        screen<ImageCropTool>("toolImgCrop", "ImageCropScreen.qml"),
        screen<WatermarkTool>("toolWatermark", "WatermarkScreen.qml"),
        screen<OcrTool>("toolOcr", "OcrScreen.qml"),
        screen<PdfToWordTool>("toolPdf2word", "PdfToWordScreen.qml"),
        screen<AiTranslateTool>("toolAiTranslate", "AiTextToolScreen.qml"),
        screen<AiWriteTool>("toolAiWrite", "AiTextToolScreen.qml"),
        screen<AiSheetTool>("toolAiSheet", "AiTextToolScreen.qml"),
        screen<AiDocSummaryTool>("toolDocSummary", "AiTextToolScreen.qml"),
        screen<AiVisionTool>("toolAiVision", "AiVisionToolScreen.qml"),
        screen<ExcelTool>("toolExcel", "ExcelToolScreen.qml"),
        screen<JsonFormatterTool>("toolJsonFmt", "JsonFormatterScreen.qml"),
        screen<ClipboardTool>("toolClipboard", "ClipboardScreen.qml"),
        screen<ScheduledTaskTool>("toolCron", "ScheduledTaskScreen.qml"),
        SYSNET_TOOL_SCREENS,
    };
    return screens;
}

const ToolScreen& browserScreen() {
    static const ToolScreen s = screen<BrowserPage>("", "BrowserScreen.qml");
    return s;
}

const ToolScreen& runnerScreen() {
    static const ToolScreen s = screen<CraftToolRunView>("", "CraftToolRunScreen.qml");
    return s;
}

const ToolScreen& aiToolScreen() {
    static const ToolScreen s = screen<AiToolPlaceholder>("", "AiToolScreen.qml");
    return s;
}

const ToolScreen* builtInScreen(const QString& key) {
    for (const ToolScreen& s : builtInScreens())
        if (s.key == key)
            return &s;
    return nullptr;
}

bool hasBuiltInScreen(const QString& key) {
    return builtInScreen(key) != nullptr;
}

QStringList builtInScreenKeys() {
    QStringList keys;
    for (const ToolScreen& s : builtInScreens())
        keys.append(s.key);
    return keys;
}

} // namespace ks::tools
