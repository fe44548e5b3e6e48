#pragma once

#include <QByteArray>
#include <QString>

namespace ks::downloads {

// The name an address offers: the part after the last "/" and before the first "?" (and "#"),
// percent-decoded and made a plain file name; empty when the address ends in "/".
QString nameFromUrl(const QString& url);

// The file name a Content-Disposition header offers ("filename*=UTF-8''…" before
// "filename=…"), made a plain file name; empty when it offers none.
QString nameFromContentDisposition(const QByteArray& header);

// A name that can only ever mean a file directly inside the target folder: path separators,
// control characters and the names "." and ".." become "_". Empty stays empty.
QString plainFileName(const QString& name);

// `name` when neither it nor its partial file exists in `folder`, else the first free
// "stem (1).ext", "stem (2).ext" … Partial files count as taken so that two downloads of
// the same name never share one.
QString freeName(const QString& folder, const QString& name);

// The partial file a download writes before it is complete.
QString partPath(const QString& folder, const QString& name);

} // namespace ks::downloads
