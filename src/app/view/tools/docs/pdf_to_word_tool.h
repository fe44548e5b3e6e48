#pragma once

#include "app/core/convert/pdf_word_converter.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ks {

// "PDF转Word": one chosen (or dropped) PDF, converted beside itself to a .docx by pdf2docx or
// LibreOffice; the footer names what was found on this machine.
class PdfToWordTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString pdfPath READ pdfPath NOTIFY changed)
    Q_PROPERTY(QString pdfName READ pdfName NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString outputPath READ outputPath NOTIFY changed)
    Q_PROPERTY(QString outputName READ outputName NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
public:
    PdfToWordTool(const ToolScreenContext& context, QObject* parent = nullptr);

    QVariantMap labels() const;
    QString title() const { return _context.title; }
    QString pdfPath() const { return _pdf; }
    QString pdfName() const;
    // The size in KB, as the screen shows it under the name.
    QString sizeText() const;
    bool busy() const { return _converter.busy(); }
    QString outputPath() const { return _output; }
    QString outputName() const;
    QString errorText() const { return _error; }
    QString footer() const { return _footer; }

    PdfWordConverter& converter() { return _converter; }

    // A chosen file (path or file URL); anything but a .pdf is refused with a notice.
    Q_INVOKABLE void choose(const QString& path);
    // The dialog's answer: a list of PickedFile maps.
    Q_INVOKABLE void choosePicked(const QVariantList& files);
    Q_INVOKABLE void chooseDropped(const QVariantList& urls);
    Q_INVOKABLE void convert();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void openResult();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void leave();

signals:
    void changed();

private:
    void _onFinished(const PdfWordConverter::Result& result);
    void _updateFooter(bool pdf2docx);

    ToolScreenContext _context;
    PdfWordConverter _converter;
    QString _pdf;
    qint64 _size = 0;
    QString _output;
    QString _error;
    QString _footer;
};

} // namespace ks
