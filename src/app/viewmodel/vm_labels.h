#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ks {

// Every text the chat view model produces. The main window installs a translator once it
// has drawn its first frame; until then, or when the translator has nothing for a key, the
// Chinese text is used.
class VmLabels {
public:
    // Maps a label key and its arguments to a text; an empty result means "no text".
    using Translator = std::function<QString(const QString& key, const QStringList& args)>;

    static void setTranslator(Translator translator);
    static QString text(const QString& key, const QStringList& args = {});
    // The catalogue's own texts, for a translator that only needs to pick the language.
    static QString chinese(const QString& key, const QStringList& args = {});
    static QString english(const QString& key, const QStringList& args = {});

    static QString vmDone() { return text(QStringLiteral("vmDone")); }
    static QString vmRequestFailed() { return text(QStringLiteral("vmRequestFailed")); }
    static QString vmConnectionFailed() { return text(QStringLiteral("vmConnectionFailed")); }
    static QString vmConnectionFailedWithError(const QString& error) {
        return text(QStringLiteral("vmConnectionFailedWithError"), {error});
    }
    static QString vmToolOpened() { return text(QStringLiteral("vmToolOpened")); }
};

} // namespace ks
