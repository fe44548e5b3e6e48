/*
 * Loads a PDF through Poppler and refuses files that fail to load or are locked. It then joins
 * each page's trimmed text with a blank line, capped at kMaxDocumentChars.
 */
#include "app/core/documents/pdf_text.h"

#include "app/core/documents/document_limits.h"

#include <QRectF>
#include <memory>
#include <poppler-qt6.h>

namespace ks::documents {

bool readPdfText(const QString& path, QString* text, int* pages, QString* error) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc) {
        *error = QStringLiteral("不是有效的 PDF 文件");
        return false;
    }
    if (doc->isLocked()) {
        *error = QStringLiteral("PDF 有密码保护");
        return false;
    }
    *pages = doc->numPages();
    QString out;
    for (int i = 0; i < *pages && out.size() < kMaxDocumentChars; ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        // A page Poppler cannot return is skipped, and no separator is added for it.
        if (!page)
            continue;
        if (!out.isEmpty())
            out += QStringLiteral("\n\n");
        // An empty QRectF asks Poppler for the text of the whole page.
        out += page->text(QRectF()).trimmed();
    }
    *text = out.left(kMaxDocumentChars);
    return true;
}

} // namespace ks::documents
