#pragma once

#include <QString>
#include <QtGlobal>

namespace ks {

// One copied text and when it was seen (milliseconds since 1970-01-01 UTC).
struct ClipEntry {
    QString text;
    qint64 ms = 0;
    bool operator==(const ClipEntry&) const = default;
};

// What an entry looks like it holds: a web address, code, or both, or plain text.
struct ClipKind {
    bool url = false;
    bool code = false;
    // "url", "code" or "text": the icon of the entry.
    QString icon() const;
};

ClipKind clipKindOf(const QString& text);

} // namespace ks
