#pragma once

#include "app/core/ocr/ocr_job.h"
#include "tool_screen_context.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace ks::platform {
class ScreenCapture;
}

namespace ks {

// "OCR 识字": text from the whole screen (three seconds after the click, so the user can arrange
// it), from a region dragged over a frozen screenshot, or from an image file (chosen or dropped).
// Recognition runs on a worker; the text keeps its line breaks and can be copied or handed to
// the translator.
class OcrTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed)
    Q_PROPERTY(QString screenshotPath READ screenshotPath NOTIFY changed)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
    Q_PROPERTY(QUrl frozenShot READ frozenShot NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
public:
    // The wait before the whole-screen capture.
    static constexpr int kCaptureDelayMs = 3000;
    // How long "已复制到剪贴板" stays.
    static constexpr int kCopiedMs = 2000;
    // The catalogue key of the translator that "发送到翻译" opens.
    static constexpr const char* kTranslateKey = "toolAiTranslate";

    OcrTool(const ToolScreenContext& context, QObject* parent = nullptr);
    // Tests hand in their own capture (the program's is made from the platform).
    OcrTool(const ToolScreenContext& context, platform::ScreenCapture& capture,
            QObject* parent = nullptr);
    ~OcrTool() override;

    QVariantMap labels() const;
    QString title() const { return _context.title; }
    QString resultText() const { return _result; }
    bool hasResult() const { return _hasResult; }
    bool busy() const { return _busy; }
    QString errorText() const { return _error; }
    QString status() const { return _status; }
    QString sourceLabel() const { return _source; }
    QString screenshotPath() const { return _screenshotPath; }
    bool selecting() const { return _selecting; }
    QUrl frozenShot() const { return _frozenUrl; }
    bool copied() const { return _copied; }

    // Where the screenshots go: ks_ocr_capture.png in the temporary folder.
    static QString captureFile();
    // Where the language data is looked for (tests point it at a folder of their own).
    void setDataPath(const QString& path) { _dataPath = path; }

    // The whole primary screen, after the wait.
    Q_INVOKABLE void captureScreen();
    // Freezes the screen now and asks the view for the selection overlay (`selecting`).
    Q_INVOKABLE void startRegion();
    // The rectangle dragged on an overlay of overlayWidth × overlayHeight (logical pixels).
    Q_INVOKABLE void finishRegion(double x, double y, double width, double height,
                                  double overlayWidth, double overlayHeight);
    // Escape on the overlay, or a click without a drag.
    Q_INVOKABLE void cancelRegion();
    // An image file; the first readable image of `paths` (local paths or file URLs).
    Q_INVOKABLE void recognizeFile(const QString& path);
    Q_INVOKABLE void recognizeDropped(const QVariantList& urls);
    Q_INVOKABLE void copyResult();
    Q_INVOKABLE void sendToTranslator();
    // Stops the countdown or the recognition.
    Q_INVOKABLE void cancel();
    // The launcher stops showing the screen.
    Q_INVOKABLE void leave();

signals:
    void changed();
    // The selection overlay has come up over the launcher (true) or gone again (false).
    void launcherHidden(bool hidden);

private:
    void _startAsAsked();
    void _begin(const QString& source, const QString& status);
    void _recognize(const QImage& image);
    void _onOutcome(const OcrOutcome& outcome);
    void _fail(const QString& error);
    std::optional<QImage> _grab();
    void _holdLauncher(bool hold);

    ToolScreenContext _context;
    std::unique_ptr<platform::ScreenCapture> _ownCapture;
    platform::ScreenCapture& _capture;
    OcrJob _job;
    QString _dataPath;
    QString _result;
    bool _hasResult = false;
    bool _busy = false;
    QString _error;
    QString _status;
    QString _source;
    QString _screenshotPath;
    bool _selecting = false;
    QImage _frozen;
    QUrl _frozenUrl;
    bool _copied = false;
    int _countdown = 0; // which countdown a pending capture belongs to
    int _copies = 0;
    bool _launcherHeld = false;
};

} // namespace ks
