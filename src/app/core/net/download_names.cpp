/*
 * Derives download file names that stay inside the target folder: from the address path, from a
 * Content-Disposition header, and as a free name next to existing files. plainFileName is the last
 * step of each source, and taken treats a name's .part file as occupying the name, the same suffix
 * partPath uses.
 */
#include "app/core/net/download_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ks::downloads {

namespace {

const QLatin1String kPartSuffix(".part");

bool taken(const QDir& dir, const QString& name) {
    return QFileInfo::exists(dir.filePath(name)) ||
           QFileInfo::exists(dir.filePath(name + kPartSuffix));
}

} // namespace

QString plainFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    // Each separator and control character becomes "_"; "a/b\c" becomes "a_b_c".
    for (const QChar c : name)
        out += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u'_')
                                                                                      : c;
    // These two names would refer to the folder itself or to its parent.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

QString nameFromUrl(const QString& url) {
    QString path = url;
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    const QString raw = path.mid(path.lastIndexOf(u'/') + 1);
    return plainFileName(QUrl::fromPercentEncoding(raw.toUtf8()));
}

QString nameFromContentDisposition(const QByteArray& header) {
    const QString text = QString::fromLatin1(header);
    // RFC 6266: the extended form names the charset and wins over the plain one.
    static const QRegularExpression extended(
        QStringLiteral("(?i)filename\\*\\s*=\\s*([A-Za-z0-9_-]+)'[^']*'([^;\\s]+)"));
    const auto ext = extended.match(text);
    if (ext.hasMatch()) {
        // The value is percent-decoded, then read as UTF-8 or Latin-1 according to the declared
        // charset; an empty result falls back to the plain forms.
        const QByteArray bytes = QByteArray::fromPercentEncoding(ext.captured(2).toLatin1());
        const QString decoded =
            ext.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
                ? QString::fromUtf8(bytes)
                : QString::fromLatin1(bytes);
        const QString plain = plainFileName(decoded.trimmed());
        if (!plain.isEmpty())
            return plain;
    }
    static const QRegularExpression quoted(
        QStringLiteral("(?i)filename\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression bare(QStringLiteral("(?i)filename\\s*=\\s*([^;\\s]+)"));
    QString name;
    // Backslash pairs in the quoted form are unescaped, so \" becomes ".
    if (const auto q = quoted.match(text); q.hasMatch())
        name = q.captured(1).replace(QRegularExpression(QStringLiteral("\\\\(.)")),
                                     QStringLiteral("\\1"));
    else if (const auto b = bare.match(text); b.hasMatch())
        name = b.captured(1);
    // Servers commonly send UTF-8 bytes in the plain form.
    const QString utf8 = QString::fromUtf8(name.toLatin1());
    if (!utf8.contains(QChar::ReplacementCharacter))
        name = utf8;
    return plainFileName(name.trimmed());
}

QString freeName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!taken(dir, name))
        return name;
    // "report.pdf" numbers as "report (1).pdf", "archive.tar.gz" as "archive (1).tar.gz"; a
    // leading dot is not an extension.
    qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        dot = name.size();
    const qsizetype tar = name.lastIndexOf(QLatin1String(".tar."), -1, Qt::CaseInsensitive);
    if (tar > 0 && tar < dot)
        dot = tar;
    const QString stem = name.left(dot);
    const QString ext = name.mid(dot);
    // The counter has no upper bound; the loop ends at the first candidate for which neither the
    // name nor its .part file exists.
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(ext);
        if (!taken(dir, candidate))
            return candidate;
    }
}

QString partPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + kPartSuffix);
}

} // namespace ks::downloads
