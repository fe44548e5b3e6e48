/*
 * Holds every text of the OCR and PDF-to-Word screens in one X-macro list, KS_DOCS_TEXTS, whose
 * entries are (key, Chinese, English) triples. Texts expands that list twice: once into one static
 * function per key and once into a map from key name to text. Both expansions use the Chinese
 * argument, so the C++ calls and the QML `labels` map always return the same text for the same
 * key. Adding an entry to the list is enough to give it both a function and a map key.
 */
#pragma once

// The texts of the OCR and PDF-to-Word screens: X(key, Chinese, English). The screens read
// them as `model.labels.<key>`; ‹…› parts are filled in by the view models.

#include <QString>
#include <QVariantMap>

// clang-format off
#define KS_DOCS_TEXTS(X)                                                                       \
    X(ocrCapture, "截图识字", "Capture and recognise")                                          \
    X(ocrCapturing, "截屏识别中...", "Capturing and recognising...")                             \
    X(ocrHint, "点击截屏后3秒自动全屏截图并OCR识别文字",                                         \
      "3 seconds after the click the whole screen is captured and its text recognised")       \
    X(ocrCountdown, "3秒后截屏...", "Capturing in 3 seconds...")                                 \
    X(ocrRecognizing, "识别中...", "Recognising...")                                            \
    X(ocrCaptureFailed, "截屏失败", "Screen capture failed")                                    \
    X(ocrFailed, "OCR失败: ", "OCR failed: ")                                                   \
    X(ocrRegion, "框选识字", "Select a region")                                                 \
    X(ocrRegionHint, "拖动鼠标框选要识别的区域，Esc 取消",                                        \
      "Drag over the text to recognise; Esc cancels")                                          \
    X(ocrPickImage, "选择图片识字", "Recognise an image")                                       \
    X(ocrDropHint, "或把图片拖到这里", "or drop an image here")                                 \
    X(ocrResultTitle, "识别结果", "Recognised text")                                            \
    X(ocrNoText, "未识别到文字", "No text found")                                               \
    X(ocrCopy, "复制", "Copy")                                                                  \
    X(ocrCopied, "已复制到剪贴板", "Copied to the clipboard")                                   \
    X(ocrSendToTranslate, "发送到翻译", "Send to translation")                                  \
    X(ocrCancel, "取消", "Cancel")                                                              \
    X(ocrMissingData, "缺少OCR语言数据。请安装: sudo apt install ",                              \
      "OCR language data is missing. Install: sudo apt install ")                              \
    X(ocrTimedOut, "识别超时，已停止", "Recognition timed out and was stopped")                 \
    X(ocrNotImage, "无法读取图片: ", "Cannot read the image: ")                                 \
    X(ocrSourceScreen, "全屏截图", "Whole screen")                                              \
    X(ocrSourceRegion, "框选区域", "Selected region")                                           \
    X(pdfPick, "选择PDF文件", "Choose a PDF file")                                              \
    X(pdfConvert, "转换为Word", "Convert to Word")                                              \
    X(pdfConverting, "转换中...", "Converting...")                                              \
    X(pdfFooter, "依赖: pdf2docx(Python) 或 LibreOffice",                                       \
      "Needs: pdf2docx (Python) or LibreOffice")                                               \
    X(pdfFooterPrefix, "依赖: ", "Needs: ")                                                     \
    X(pdfFooterNone, "依赖: 未找到 pdf2docx 或 LibreOffice (libreoffice-writer-nogui)",          \
      "Needs: neither pdf2docx nor LibreOffice found (libreoffice-writer-nogui)")              \
    X(pdfNoTool, "未找到转换工具。请安装以下任一:\n1. pip install pdf2docx\n"                     \
      "2. LibreOffice: sudo apt install libreoffice-writer-nogui",                             \
      "No converter found. Install one of:\n1. pip install pdf2docx\n"                         \
      "2. LibreOffice: sudo apt install libreoffice-writer-nogui")                             \
    X(pdfFailed, "转换失败: ", "Conversion failed: ")                                           \
    X(pdfTimedOut, "转换超时，已停止转换程序", "The conversion timed out and was stopped")      \
    X(pdfDoneTitle, "PDF → Word 转换完成", "PDF → Word conversion finished")                    \
    X(pdfDoneStatus, "已转换", "Converted")                                                     \
    X(pdfFailedTitle, "转换失败", "Conversion failed")                                          \
    X(pdfOpen, "打开", "Open")                                                                  \
    X(pdfFolder, "文件夹", "Folder")                                                            \
    X(pdfCancel, "取消", "Cancel")                                                              \
    X(pdfNotPdf, "请选择PDF文件", "Choose a PDF file")
// clang-format on

namespace ks::docs {

// The Chinese texts (the application's locale is fixed to Chinese).
struct Texts {
// Expands one list entry into a static function named after the key, returning its Chinese text.
// QStringLiteral needs a literal, so each zh argument must be a string literal. Adjacent literals
// also work, as in pdfNoTool, because the compiler joins them into one before QStringLiteral
// builds the string.
#define KS_DOCS_TEXT_MEMBER(key, zh, en)                                                           \
    static QString key() {                                                                         \
        return QStringLiteral(zh);                                                                 \
    }
    // Each entry becomes a function, for example Texts::ocrCopy() returning "复制". Keys become
    // identifiers, so they must be valid C++ names, and a key listed twice stops the build with a
    // redefinition error.
    KS_DOCS_TEXTS(KS_DOCS_TEXT_MEMBER)
#undef KS_DOCS_TEXT_MEMBER

    // Every text by key, for the screens.
    static QVariantMap all() {
        // The map is built afresh on every call; the tools return it from their constant `labels`
        // property.
        QVariantMap out;
// #key stringizes the macro argument, so the map key is spelled exactly like the function name.
// QML's `labels.ocrCopy` therefore gives the same text as T::ocrCopy().
#define KS_DOCS_TEXT_ENTRY(key, zh, en) out.insert(QStringLiteral(#key), QStringLiteral(zh));
        // One insert per list entry. A duplicated key would already fail at the function expansion
        // above.
        KS_DOCS_TEXTS(KS_DOCS_TEXT_ENTRY)
#undef KS_DOCS_TEXT_ENTRY
        return out;
    }
};

} // namespace ks::docs
