#pragma once

#include <QString>
#include <QStringList>

namespace ks {

class LabelTranslator;
class S;

// Every text the chat view model produces: the translator's text for the label key when it
// gives one, else the default from the catalogue it is given (the Chinese one: the locale is
// fixed to Chinese).
class VmLabels {
public:
    explicit VmLabels(const S& texts, const LabelTranslator* translator = nullptr)
        : _texts(&texts), _translator(translator) {}

    QString vmDone() const;
    QString vmRequestFailed() const;
    QString vmConnectionFailed() const;
    QString vmConnectionFailedWithError(const QString& error) const;
    QString vmToolOpened() const;

private:
    QString _pick(const char* key, const QString& fallback, const QStringList& args = {}) const;

    const S* _texts;
    const LabelTranslator* _translator;
};

} // namespace ks
