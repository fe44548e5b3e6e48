/*
 * Turns raw file bytes into a QString by trying, in order, a UTF-8 or UTF-16 byte-order mark, a
 * strict UTF-8 check, and then a GB18030 decoder. The optional encoding pointer reports which one
 * was chosen.
 */
#include "app/core/documents/text_decoding.h"

#include <QStringDecoder>

namespace ks::documents {

namespace {

bool isValidUtf8(const QByteArray& bytes) {
    // Decoding the whole buffer in one stateless pass makes any invalid or truncated sequence set
    // hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

QString decodeText(const QByteArray& bytes, QString* encoding) {
    auto named = [encoding](const char* name) {
        if (encoding)
            *encoding = QString::fromLatin1(name);
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        named("UTF-8");
        // The three mark bytes are dropped so the text does not begin with a U+FEFF character.
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        named("UTF-16");
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16.decode(bytes);
    }
    if (isValidUtf8(bytes)) {
        named("UTF-8");
        return QString::fromUtf8(bytes);
    }
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) {
        named("GBK");
        return gbk.decode(bytes);
    }
    // Without a GBK decoder in this Qt the replacement characters at least keep the rest.
    named("UTF-8");
    // Here the encoding is reported as UTF-8 even though the bytes failed the UTF-8 check.
    return QString::fromUtf8(bytes);
}

} // namespace ks::documents
