/*
 * Each text of the image tools is written once, as a Chinese/English pair in the KS_IMAGE_TEXTS
 * list. The list is expanded twice: into one getter per key in ImageTexts, and into the map that
 * ImageTexts::all builds. An ImageTexts is fixed to one language at construction, and each getter
 * returns that language's literal decoded as UTF-8. Texts that take values are separate methods
 * outside the list. The imagetone constants give the screens shared outcome colours.
 */
#pragma once

#include "app/core/images/image_io.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

namespace ks {

// The texts of the image tools as Chinese/English pairs: X(key, zh, en).
#define KS_IMAGE_TEXTS(X)                                                                          \
    X(compressTitle, "图片压缩", "Image compression")                                              \
    X(compressSubtitle, "压缩图片体积", "Make images smaller")                                     \
    X(compressEmpty, "选择图片后开始压缩", "Select images to compress")                            \
    X(statusCompressing, "压缩中...", "Compressing...")                                            \
    X(statusWaiting, "等待中...", "Waiting...")                                                    \
    X(alreadyOptimal, "已是最优", "Already optimal")                                               \
    X(open, "打开", "Open")                                                                        \
    X(folder, "文件夹", "Folder")                                                                  \
    X(retry, "重试", "Retry")                                                                      \
    X(stop, "停止", "Stop")                                                                        \
    X(outputFormat, "输出格式", "Output format")                                                   \
    X(webpNote, "WebP暂不支持（System.Drawing限制）",                                              \
      "WebP not supported (System.Drawing limitation)")                                            \
    X(webpUnsupported, "暂不支持", "Not supported")                                                \
    X(qualitySection, "压缩质量", "Compression quality")                                           \
    X(qualityLabel, "质量", "Quality")                                                             \
    X(hintHigh, "高质量：体积略减，画质接近原始", "High quality: slightly smaller, near-original") \
    X(hintSmall, "高压缩：体积最小，画质有损失", "High compression: smallest size, quality loss")  \
    X(hintBalanced, "均衡：体积明显减小，画质可接受",                                              \
      "Balanced: noticeably smaller, acceptable quality")                                          \
    X(outputTo, "输出到", "Output to")                                                             \
    X(tempDirectory, "临时目录", "Temp directory")                                                 \
    X(select, "选择", "Select")                                                                    \
    X(selectOutputDir, "选择输出目录", "Select output directory")                                  \
    X(imagesSection, "图片", "Images")                                                             \
    X(cropTitle, "图片裁剪", "Image crop")                                                         \
    X(cropSubtitle, "裁剪图片尺寸", "Crop images")                                                 \
    X(cropSave, "裁剪并保存", "Crop and save")                                                     \
    X(cropBusy, "裁剪中...", "Cropping...")                                                        \
    X(cropWidth, "宽度", "Width")                                                                  \
    X(cropHeight, "高度", "Height")                                                                \
    X(cropLeft, "起始X", "Start X")                                                                \
    X(cropTop, "起始Y", "Start Y")                                                                 \
    X(aspectFree, "自由", "Free")                                                                  \
    X(aspectSection, "比例", "Aspect ratio")                                                       \
    X(rotateSection, "旋转", "Rotate")                                                             \
    X(sizeSection, "尺寸", "Size")                                                                 \
    X(cropResult, "裁剪结果", "Crop result")                                                       \
    X(saved, "已保存", "Saved")                                                                    \
    X(cropFailedTitle, "裁剪失败", "Crop failed")                                                  \
    X(chooseAgain, "重新选择", "Choose again")                                                     \
    X(watermarkTitle, "加水印", "Watermark")                                                       \
    X(watermarkSubtitle, "批量添加水印", "Watermark many images")                                  \
    X(watermarkText, "水印文字", "Watermark Text")                                                 \
    X(watermarkKind, "水印类型", "Watermark type")                                                 \
    X(kindText, "文字", "Text")                                                                    \
    X(kindImage, "图片", "Image")                                                                  \
    X(markImagePick, "选择水印图片", "Choose watermark image")                                     \
    X(markImageSize, "大小", "Size")                                                               \
    X(position, "位置", "Position")                                                                \
    X(posTopLeft, "左上", "Top Left")                                                              \
    X(posTop, "上中", "Top")                                                                       \
    X(posTopRight, "右上", "Top Right")                                                            \
    X(posLeft, "左中", "Left")                                                                     \
    X(posCenter, "居中", "Center")                                                                 \
    X(posRight, "右中", "Right")                                                                   \
    X(posBottomLeft, "左下", "Bottom Left")                                                        \
    X(posBottom, "下中", "Bottom")                                                                 \
    X(posBottomRight, "右下", "Bottom Right")                                                      \
    X(tiled, "平铺", "Tiled")                                                                      \
    X(watermarkColor, "水印颜色", "Watermark color")                                               \
    X(colorWhite, "白色", "White")                                                                 \
    X(colorBlack, "黑色", "Black")                                                                 \
    X(colorGrey, "灰色", "Gray")                                                                   \
    X(colorBlue, "蓝色", "Blue")                                                                   \
    X(font, "字体", "Font")                                                                        \
    X(fontSize, "字号", "Font Size")                                                               \
    X(opacity, "透明度", "Opacity")                                                                \
    X(preview, "水印预览", "Watermark preview")                                                    \
    X(results, "结果", "Results")                                                                  \
    X(watermarkAdded, "已添加水印", "Watermark added")                                             \
    X(completed, "已完成", "Completed")                                                            \
    X(failed, "失败", "Failed")                                                                    \
    X(watermarkFailed, "水印失败", "Watermark failed")

// The image tools' texts in one language, plus the texts with inserted values.
class ImageTexts {
public:
    // The language is chosen only here; nothing changes _zh later, so a different language needs a
    // new ImageTexts. The watermark tool builds its own from S::of(parent).isZh().
    explicit ImageTexts(bool zh) : _zh(zh) {}
    bool zh() const { return _zh; }

// In the body, zh and en are the macro's parameters, so they are replaced by the entry's two
// literals; they do not refer to the member _zh or the zh() getter. Each key becomes a const
// method named after it, e.g. cropSave() returning "裁剪并保存" or "Crop and save".
#define KS_IMAGE_TEXT_GETTER(key, zh, en)                                                          \
    QString key() const {                                                                          \
        return _pick(zh, en);                                                                      \
    }
    // Every key must be a unique, valid identifier because each becomes a member function name. A
    // duplicate key fails to compile here instead of quietly overwriting a map entry in all().
    KS_IMAGE_TEXTS(KS_IMAGE_TEXT_GETTER)
#undef KS_IMAGE_TEXT_GETTER

    // Every plain text by key, for the screen to read.
    QVariantMap all() const;

    // These take values and so cannot live in the list. Each builds its sentence around the
    // inserted numbers with QString::arg.
    QString compressStart(int n) const;
    // i is shown as given, so callers pass a one-based position; the watermark tool passes its
    // zero-based index plus one, so the third of five reads 3/5.
    QString compressRunning(int i, int n) const;
    QString savedPercent(int percent) const;     // "节省 -35%"
    // As with savedPercent, the sign is added here, and percent is expected without one: 12 gives
    // "Increased +12%".
    QString increasedPercent(int percent) const; // "体积增大 +12%"
    QString watermarkButton(int n) const;
    QString watermarkRunning(int i, int n) const;
    // The reason is appended exactly as given; why is not translated here.
    QString cropFailed(const QString& why) const;
    // One line for a file that could not be processed.
    QString failureLine(images::Failure failure, const QString& fileName) const;

private:
    // Takes the raw literals from the list. Decoding them as UTF-8 keeps the Chinese characters
    // intact.
    QString _pick(const char* zh, const char* en) const {
        return QString::fromUtf8(_zh ? zh : en);
    }
    // Set only by the constructor and read by every text method.
    bool _zh;
};

// The outcome colours of the tool screens: success, warning, danger.
namespace imagetone {
// These are inline constants, so there is one object per colour, shared by every translation unit
// that includes this header. The crop tool's statusColor returns kSuccess while no error is set
// and kDanger otherwise. The watermark tool's results use the same pair for each entry.
inline const QColor kSuccess{0x67, 0xC2, 0x3A};
inline const QColor kWarning{0xE6, 0xA2, 0x3C};
inline const QColor kDanger{0xF5, 0x6C, 0x6C};
inline const QColor kBusy{0x4A, 0x90, 0xD9};
} // namespace imagetone

} // namespace ks
