#include "app/core/files/file_index_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace ks {

namespace {

// The index is written on every build and may hold 400,000 entries; writing the fixed shape
// directly is several times faster than building a document tree first. Reading goes through
// QJsonDocument, which also accepts any other valid spelling of the same array.
const char kHex[] = "0123456789abcdef";

void appendEscapedUtf8(QByteArray& out, const QByteArray& utf8) {
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    // Copy clean stretches whole; only quotes, backslashes and control bytes are rewritten.
    for (const char* p = run; p != end; ++p) {
        const auto u = static_cast<uchar>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (u) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\b':
            out.append("\\b", 2);
            break;
        case '\f':
            out.append("\\f", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 0xF]};
            out.append(escaped, 6);
        }
        }
    }
    out.append(run, end - run);
}

void appendString(QByteArray& out, const QString& text) {
    out.append('"');
    if (text.isValidUtf16()) {
        appendEscapedUtf8(out, text.toUtf8());
        out.append('"');
        return;
    }
    // A broken surrogate half (a Windows file name may hold one) has no UTF-8 form; written as
    // a \u escape it reads back as the same half, where UTF-8 would turn it into U+FFFD.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        appendEscapedUtf8(out, QStringView(text).mid(run, i - run).toUtf8());
        const char16_t u = c.unicode();
        const char escaped[] = {
            '\\', 'u', kHex[u >> 12], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF], kHex[u & 0xF]};
        out.append(escaped, 6);
        run = i + 1;
    }
    appendEscapedUtf8(out, QStringView(text).mid(run).toUtf8());
    out.append('"');
}

} // namespace

QByteArray FileIndexCodec::encode(const FileNameTable& table) {
    QByteArray out;
    out.reserve(table.size() * 96 + 2);
    out.append('[');
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append("{\"n\":");
        appendString(out, table.nameAt(i));
        out.append(",\"p\":");
        appendString(out, table.pathAt(i));
        out.append('}');
    }
    out.append(']');
    return out;
}

bool FileIndexCodec::decode(const QByteArray& bytes, FileNameTable* table, QString* error) {
    table->clear();
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON: %1 at %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    if (!document.isArray()) {
        *error = QStringLiteral("not a JSON array");
        return false;
    }
    const QJsonArray items = document.array();
    FileNameTable loaded;
    loaded.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        const QJsonValue name = item.toObject().value(QLatin1String("n"));
        const QJsonValue path = item.toObject().value(QLatin1String("p"));
        if (!item.isObject() || !name.isString() || !path.isString()) {
            *error = QStringLiteral("entry %1 is not an object with string members n and p").arg(i);
            return false;
        }
        loaded.append(name.toString(), path.toString());
    }
    *table = std::move(loaded);
    return true;
}

} // namespace ks
