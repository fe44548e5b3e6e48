#pragma once

#include "app/core/images/image_compressor.h"
#include "image_texts.h"
#include "picked_file.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QVariantList>
#include <optional>

namespace ks {

// The image compressor: the picked images, the format and quality, the output folder, and the
// run that compresses them one at a time off the UI thread. Stopping (or leaving the tab, which
// destroys this) ends the run after the image in hand.
class ImageCompressTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    // {path, name, sizeText, state ("idle", "waiting", "running", "done", "failed"),
    //  statusText, statusColor, thumb, sizeLine, hasResult}
    Q_PROPERTY(QVariantList images READ images NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY changed)
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY changed)
    Q_PROPERTY(bool webpEnabled READ webpEnabled CONSTANT)
    Q_PROPERTY(QString qualityHint READ qualityHint NOTIFY changed)
    Q_PROPERTY(QString outputFolder READ outputFolder WRITE setOutputFolder NOTIFY changed)
    Q_PROPERTY(QString outputFolderText READ outputFolderText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
public:
    ImageCompressTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantMap texts() const { return _t.all(); }
    QVariantList images() const;
    int count() const { return int(_entries.size()); }
    int quality() const { return _quality; }
    void setQuality(int quality);
    QString format() const { return _format; }
    void setFormat(const QString& format);
    bool webpEnabled() const;
    QString qualityHint() const;
    QString outputFolder() const { return _outputFolder; }
    void setOutputFolder(const QString& folder);
    QString outputFolderText() const;
    bool busy() const { return _busy; }
    int current() const { return _current; }
    QString buttonText() const;
    bool canStart() const { return !_busy && !_entries.isEmpty(); }

    // Where the results go: the chosen folder or the working folder.
    QString targetFolder() const;
    // The result of image `index` when it has one.
    std::optional<images::CompressResult> result(int index) const;

    Q_INVOKABLE void addImages(const QVariantList& files);
    Q_INVOKABLE void removeImage(int index);
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openResult(int index);
    Q_INVOKABLE void revealResult(int index);
    Q_INVOKABLE void chooseOutputFolder();

signals:
    void changed();
    // The run ended (all done or stopped).
    void finished();

private:
    struct Entry {
        PickedFile file;
        std::optional<images::CompressResult> result;
        QString failure; // one line when the image could not be compressed
    };
    QVariantMap _row(int index) const;
    void _next();
    void _finish();

    ToolScreenContext _context;
    ImageTexts _t;
    QList<Entry> _entries;
    int _quality = 80;
    QString _format = QStringLiteral("jpg");
    QString _outputFolder;
    bool _busy = false;
    bool _stopRequested = false;
    int _current = -1;
    QString _ffmpeg;
};

} // namespace ks
