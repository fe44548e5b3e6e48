#pragma once

#include <QString>
#include <QStringList>

namespace ks {

// Maps a label key of the chat view model, with its arguments, to the text of the screen
// that shows the conversation's outcome. An empty answer means "no text of mine": the view
// model then uses its Chinese default.
class LabelTranslator {
public:
    virtual ~LabelTranslator() = default;
    virtual QString translate(const QString& key, const QStringList& args) const = 0;
};

} // namespace ks
