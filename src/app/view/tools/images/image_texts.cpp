/*
 * Builds the map of fixed texts that the screens read, plus the texts that take inserted counts,
 * percentages, reasons or file names; each picks its Chinese or English form by the language flag
 * set when the ImageTexts was made.
 */
#include "image_texts.h"

namespace ks {

QVariantMap ImageTexts::all() const {
    QVariantMap m;
// Expands once per entry of KS_IMAGE_TEXTS and inserts the key's name as the map key with that
// key's getter value in the current language. A text added to the list therefore appears both here
// and as a getter, with no other edit.
#define KS_IMAGE_TEXT_ENTRY(key, zh, en) m.insert(QStringLiteral(#key), key());
    KS_IMAGE_TEXTS(KS_IMAGE_TEXT_ENTRY)
#undef KS_IMAGE_TEXT_ENTRY
    return m;
}

QString ImageTexts::compressStart(int n) const {
    return _zh ? QStringLiteral("开始压缩 (%1张)").arg(n)
               : QStringLiteral("Compress (%1 images)").arg(n);
}

QString ImageTexts::compressRunning(int i, int n) const {
    return _zh ? QStringLiteral("压缩中 (%1/%2)...").arg(i).arg(n)
               : QStringLiteral("Compressing (%1/%2)...").arg(i).arg(n);
}

// The minus sign is added here, so callers pass the saving as a positive number: 35 gives "Saved
// -35%" in English.
QString ImageTexts::savedPercent(int percent) const {
    return (_zh ? QStringLiteral("节省 ") : QStringLiteral("Saved ")) +
           QStringLiteral("-%1%").arg(percent);
}

QString ImageTexts::increasedPercent(int percent) const {
    return (_zh ? QStringLiteral("体积增大 ") : QStringLiteral("Increased ")) +
           QStringLiteral("+%1%").arg(percent);
}

QString ImageTexts::watermarkButton(int n) const {
    return _zh ? QStringLiteral("已添加 %1 张水印").arg(n)
               : QStringLiteral("Added watermark to %1 images").arg(n);
}

QString ImageTexts::watermarkRunning(int i, int n) const {
    return _zh ? QStringLiteral("正在添加 %1/%2").arg(i).arg(n)
               : QStringLiteral("Adding %1/%2").arg(i).arg(n);
}

QString ImageTexts::cropFailed(const QString& why) const {
    return (_zh ? QStringLiteral("裁剪失败: ") : QStringLiteral("Crop failed: ")) + why;
}

QString ImageTexts::failureLine(images::Failure failure, const QString& name) const {
    using images::Failure;
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Missing:
        return _zh ? QStringLiteral("无法打开文件：%1").arg(name)
                   : QStringLiteral("Cannot open %1").arg(name);
    case Failure::NotImage:
        return _zh ? QStringLiteral("不是图片文件：%1").arg(name)
                   : QStringLiteral("Not an image: %1").arg(name);
    case Failure::Damaged:
        return _zh ? QStringLiteral("图片已损坏或不完整：%1").arg(name)
                   : QStringLiteral("Damaged or incomplete image: %1").arg(name);
    case Failure::WriteFailed:
        return _zh ? QStringLiteral("无法写入结果：%1").arg(name)
                   : QStringLiteral("Cannot write the result for %1").arg(name);
    case Failure::BadRegion:
        return _zh ? QStringLiteral("裁剪区域超出图片：%1").arg(name)
                   : QStringLiteral("The crop area lies outside %1").arg(name);
    }
    // Reached only by a value outside the listed cases, such as an integer cast into the enum;
    // like Failure::None, it yields an empty line.
    return {};
}

} // namespace ks
