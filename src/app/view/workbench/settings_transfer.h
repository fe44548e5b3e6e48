#pragma once

#include "app/model/chat_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace ks {

// The export file of the settings page and reading it back. The file holds the conversation
// and the preferences a user would carry to another machine; never a key or another secret,
// whatever the caller hands in and whatever a file to import says.
class SettingsTransfer {
public:
    struct Snapshot {
        QList<ChatMessage> messages;
        // Only the keys of transferableKeys(), each of its expected type.
        QVariantMap preferences;
    };

    // The backend-side preferences, the model service address and name, and the confirmation
    // time-out: what an export carries and an import may change.
    static const QStringList& transferableKeys();

    // "kestrova_export_‹ms›.json".
    static QString fileName(qint64 msSinceEpoch);
    // Compact UTF-8 JSON: {"messages": [{role, content, status}...], "exportTime": local ISO
    // time with milliseconds, "preferences": {...}}.
    static QByteArray exportJson(const QList<ChatMessage>& messages, const QVariantMap& preferences,
                                 const QDateTime& now);
    // Writes the export into `folder` (atomically); the path, or nothing with `error` set.
    static std::optional<QString> writeExport(const QString& folder, const QByteArray& json,
                                              qint64 msSinceEpoch, QString* error);
    // A file made by exportJson (or by hand): messages with an unknown role or status and
    // preferences of another type or key are left out. Nothing, with `error`, when the file is
    // not such an object at all.
    static std::optional<Snapshot> parse(const QByteArray& bytes, QString* error);
    // Reads and parses the file at `path`, refusing files above 16 MB.
    static std::optional<Snapshot> readFile(const QString& path, QString* error);
};

} // namespace ks
