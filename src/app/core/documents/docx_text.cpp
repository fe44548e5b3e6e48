/*
 * Pulls the plain text out of a .docx by opening it as a ZIP archive, locating its
 * word/document.xml part and streaming that XML. Text runs are copied as they are, while tab,
 * break and paragraph-end elements become tab and newline characters. Each failure stage (not a
 * ZIP, no body part, part not decompressible, malformed XML) sets its own message and returns
 * false.
 */
#include "app/core/documents/docx_text.h"

#include "app/core/documents/document_limits.h"

#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

namespace ks::documents {

bool readDocxText(const QString& path, QString* text, QString* error) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("不是有效的 Word 文档（无法按 ZIP 打开）");
        return false;
    }
    if (!zip.setCurrentFile(QStringLiteral("word/document.xml"))) {
        *error = QStringLiteral("文件里没有 Word 正文（word/document.xml）");
        return false;
    }
    QuaZipFile part(&zip);
    if (!part.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Word 正文无法解压");
        return false;
    }
    QXmlStreamReader xml(&part);
    QString out;
    bool inText = false;
    // The size check lets reading stop early once kMaxDocumentChars is reached. The last append
    // can overshoot that limit, which is why the result is cut with left() below.
    while (!xml.atEnd() && out.size() < kMaxDocumentChars) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            // Inside the body, only character data between t start and end tags is kept.
            if (name == u"t")
                inText = true;
            else if (name == u"tab")
                out += u'\t';
            else if (name == u"br" || name == u"cr")
                out += u'\n';
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"t")
                inText = false;
            else if (name == u"p")
                out += u'\n';
        } else if (token == QXmlStreamReader::Characters && inText) {
            out += xml.text();
        }
    }
    // Stopping early at the character limit leaves no error here. Only malformed XML in the part
    // read so far fails the call.
    if (xml.hasError()) {
        *error = QStringLiteral("Word 正文已损坏（%1）").arg(xml.errorString());
        return false;
    }
    *text = out.left(kMaxDocumentChars);
    return true;
}

} // namespace ks::documents
